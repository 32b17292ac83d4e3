// SPDX-License-Identifier: MIT
// "Вид" → "Язык": the window's language, as the system's locale gives it or
// as the user chose. The choice is kept in the settings profile at once and
// takes effect at the next start, when every text is made in it.
#include "app/form1.h"

#include "app/language.h"
#include "view/dialogs.h"
#include "view/profile.h"

#include <QActionGroup>
#include <QMenu>

#include <array>

namespace kve {

void TForm1::makeLanguageMenu(QMenu& view)
{
    struct Item
    {
        LanguageChoice choice;
        const char* objectName;
        const char* text;
    };
    static constexpr std::array<Item, 3> kItems = {{
        {LanguageChoice::System, "ActionLanguageSystem", QT_TR_NOOP("Как в системе")},
        {LanguageChoice::Russian, "ActionLanguageRussian", QT_TR_NOOP("Русский")},
        {LanguageChoice::English, "ActionLanguageEnglish", QT_TR_NOOP("English")},
    }};
    QMenu* menu = view.addMenu(tr("Язык"));
    menu->setObjectName(QStringLiteral("MenuLanguage"));
    auto* group = new QActionGroup(menu);
    const LanguageChoice kept = ReadLanguageChoice(kRecentProfile);
    for (const Item& item : kItems) {
        QAction* action = menu->addAction(tr(item.text));
        action->setObjectName(QString::fromLatin1(item.objectName));
        action->setCheckable(true);
        action->setChecked(item.choice == kept);
        group->addAction(action);
        const LanguageChoice choice = item.choice;
        connect(action, &QAction::triggered, this, [this, choice] {
            const FileResult written = WriteLanguageChoice(kRecentProfile, choice);
            if (!written) {
                reportFileResult(written);
                return;
            }
            if (LanguageFor(choice, SystemLanguageLocale()) != InstalledLanguage())
                m_dialogs->result(tr("Язык окна сменится при следующем запуске программы."));
        });
    }
}

} // namespace kve
