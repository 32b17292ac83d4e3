// SPDX-License-Identifier: MIT
// The window in Russian and in English: which language the locale and the
// profile choose, what the window shows in each, the menu that changes it,
// and the files, which are the same whichever language wrote them.
#include "app/form1.h"
#include "app/language.h"
#include "support/scripted_dialogs.h"
#include "support/working_folder.h"
#include "ui_form1.h"
#include "view/profile.h"
#include "view/traffic.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <optional>

using namespace kve;

namespace {

QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every file in the working folder, by name.
QMap<QString, QByteArray> folderFiles()
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir::current().entryList(QDir::Files))
        files.insert(name, readFile(name));
    return files;
}

// The text of a tab, widget, hint, list item or menu the table names.
QString shownText(TForm1& form, const QString& where)
{
    const QStringList part = where.split(QLatin1Char(':'));
    if (part[0] == QLatin1String("tab"))
        return form.ui().PageControl1->tabText(part[1].toInt());
    if (part[0] == QLatin1String("hint"))
        return form.findChild<QWidget*>(part[1])->toolTip();
    if (part[0] == QLatin1String("item"))
        return form.findChild<QComboBox*>(part[1])->itemText(part[2].toInt());
    if (part[0] == QLatin1String("menu"))
        return form.findChild<QMenu*>(part[1])->title();
    if (part[0] == QLatin1String("action"))
        return form.findChild<QAction*>(part[1])->text();
    if (auto* button = form.findChild<QAbstractButton*>(part[0]))
        return button->text();
    return QStringLiteral("(no %1)").arg(where);
}

} // namespace

class LanguageTest : public QObject
{
    Q_OBJECT
private:
    std::optional<test::WorkingFolder> m_workingFolder;

private Q_SLOTS:
    void init()
    {
        m_workingFolder.emplace();
        QVERIFY(m_workingFolder->isValid());
    }
    void cleanup()
    {
        InstallLanguage(Language::Russian);
        m_workingFolder.reset();
    }

    void languageFollowsLocaleUnlessChosen()
    {
        struct Row
        {
            LanguageChoice choice;
            const char* locale;
            Language expected;
        };
        const Row rows[] = {
            {LanguageChoice::System, "ru_RU", Language::Russian},
            {LanguageChoice::System, "ru_UA", Language::Russian},
            {LanguageChoice::System, "en_US", Language::English},
            {LanguageChoice::System, "de_DE", Language::English},
            {LanguageChoice::System, "C", Language::English},
            {LanguageChoice::Russian, "en_US", Language::Russian},
            {LanguageChoice::English, "ru_RU", Language::English},
        };
        for (const Row& row : rows)
            QVERIFY2(LanguageFor(row.choice, QLocale(QString::fromLatin1(row.locale))) == row.expected, row.locale);
    }

    // The choice goes into a section of its own at the end of the profile;
    // every other byte stays as it was, and an unknown name follows the system.
    void choiceKeptInItsOwnSection()
    {
        const QByteArray before = "[Definition]\r\nActivePage=4\r\n[IZM]\r\nlog_izm=1\r\n";
        QVERIFY(writeFile(kRecentProfile, before));
        QCOMPARE(ReadLanguageChoice(kRecentProfile), LanguageChoice::System);
        QVERIFY(WriteLanguageChoice(kRecentProfile, LanguageChoice::English));
        QCOMPARE(readFile(kRecentProfile), before + "[LANGUAGE]\r\nName=en\r\n");
        QCOMPARE(ReadLanguageChoice(kRecentProfile), LanguageChoice::English);
        QVERIFY(WriteLanguageChoice(kRecentProfile, LanguageChoice::Russian));
        QCOMPARE(readFile(kRecentProfile), before + "[LANGUAGE]\r\nName=ru\r\n");
        QCOMPARE(ReadLanguageChoice(kRecentProfile), LanguageChoice::Russian);
        QVERIFY(writeFile(kRecentProfile, before + "[language]\r\nname=EN\r\n"));
        QCOMPARE(ReadLanguageChoice(kRecentProfile), LanguageChoice::English);
        QVERIFY(writeFile(kRecentProfile, before + "[LANGUAGE]\r\nName=de\r\n"));
        QCOMPARE(ReadLanguageChoice(kRecentProfile), LanguageChoice::System);
        QCOMPARE(ReadLanguageChoice(QStringLiteral("missing.prf")), LanguageChoice::System);
    }

    // A few texts of every page, the link bar, the menus, hints and lists:
    // the Russian ones exactly as written, and their English translation.
    void windowInEachLanguage()
    {
        struct Row
        {
            const char* where;
            const char* russian;
            const char* english;
        };
        const Row rows[] = {
            {"tab:0", "Измеренное значение", "Measured value"},
            {"tab:1", "Настройки датчика", "Sensor settings"},
            {"tab:2", "АЦП", "ADC"},
            {"tab:3", "Градуировки", "Calibration"},
            {"tab:4", "Параметры обмена", "Exchange parameters"},
            {"tab:5", "Отладка АЦП", "ADC debugging"},
            {"tab:6", "Отладка измерения", "Measurement debugging"},
            {"tab:7", "Поиск", "Search"},
            {"tab:8", "Целостность кода", "Code integrity"},
            {"tab:9", "Совместимость с Метраном", "Metran compatibility"},
            {"tab:10", "Пользовательские регистры", "User registers"},
            {"tab:11", "Опрос линии", "Line poll"},
            {"tab:12", "Поверка", "Verification"},
            {"Button3", "Прочитать однократно", "Read once"},
            {"Button9", "Прочитать", "Read"},
            {"Button13", "Автонастройка", "Auto-adjustment"},
            {"Button32", "Прочитать все на закладке", "Read all on this page"},
            {"Button41", "Начать поиск", "Start search"},
            {"CheckBox31", "нет", "none"},
            {"LineStartButton", "Запустить опрос", "Start polling"},
            {"ButtonCheckFound", "Поверка до настройки", "As-found check"},
            {"CheckBox3", "Запись обмена в файл", "Log exchange to file"},
            {"TrendPause", "Пауза", "Pause"},
            {"hint:Button3", "Прочитать текущее измеренное значение", "Read the current measured value"},
            {"hint:ComboBox14", "Новая скорость обмена", "New baud rate"},
            {"item:ComboBox24:1", "Кислородное", "Oxygen"},
            {"item:ComboBox26:0", "Общепромышленное", "General industrial"},
            {"menu:MenuView", "Вид", "View"},
            {"menu:MenuServicePages", "Служебные страницы", "Service pages"},
            {"menu:MenuLanguage", "Язык", "Language"},
            {"action:ActionLanguageSystem", "Как в системе", "As in the system"},
            {"action:N2", "Прочитать профиль настроек из файла", "Load settings profile from file"},
        };
        for (const Language language : {Language::Russian, Language::English}) {
            InstallLanguage(language);
            test::ScriptedDialogs dialogs;
            TForm1 form(&dialogs);
            form.pages().buildAll(); // the texts of every page
            for (const Row& row : rows) {
                const char* expected = language == Language::Russian ? row.russian : row.english;
                QCOMPARE(shownText(form, QString::fromLatin1(row.where)), QString::fromUtf8(expected));
            }
            // A message from the Widgets-free layer, in its box.
            form.findChild<QLineEdit*>(QStringLiteral("LineAddressEdit"))->setText(QStringLiteral("7-3"));
            form.findChild<QPushButton*>(QStringLiteral("LineAddButton"))->click();
            QCOMPARE(dialogs.shown.size(), 1);
            QCOMPARE(dialogs.shown[0].title,
                     language == Language::Russian ? QStringLiteral("Ошибка") : QStringLiteral("Error"));
            QCOMPARE(dialogs.shown[0].text,
                     language == Language::Russian
                         ? QStringLiteral("Диапазон «7-3» задан от большего адреса к меньшему.")
                         : QStringLiteral("Range «7-3» runs from the higher address to the lower."));
        }
    }

    // The menu keeps the choice in the profile at once and says that it
    // counts from the next start; the profile's shut-down save keeps it.
    void menuChoiceKeptInProfile()
    {
        test::ScriptedDialogs dialogs;
        {
            TForm1 form(&dialogs);
            form.pages().buildAll(); // the texts of every page
            QVERIFY(form.findChild<QAction*>(QStringLiteral("ActionLanguageSystem"))->isChecked());
            form.findChild<QAction*>(QStringLiteral("ActionLanguageEnglish"))->trigger();
            QCOMPARE(ReadLanguageChoice(kRecentProfile), LanguageChoice::English);
            QCOMPARE(dialogs.texts(),
                     QStringList{QStringLiteral("Язык окна сменится при следующем запуске программы.")});
            // Russian is the language shown: choosing it again says nothing.
            form.findChild<QAction*>(QStringLiteral("ActionLanguageRussian"))->trigger();
            QCOMPARE(ReadLanguageChoice(kRecentProfile), LanguageChoice::Russian);
            QCOMPARE(dialogs.shown.size(), 1);
            form.findChild<QAction*>(QStringLiteral("ActionLanguageEnglish"))->trigger();
            form.close();
        }
        QVERIFY(readFile(kRecentProfile).contains("\r\n[LANGUAGE]\r\nName=en\r\n"));
        QCOMPARE(ReadLanguageChoice(kRecentProfile), LanguageChoice::English);
        TForm1 again(&dialogs);
        QVERIFY(again.findChild<QAction*>(QStringLiteral("ActionLanguageEnglish"))->isChecked());
    }

    // The line traffic the monitor saves keeps its failures in Russian; the
    // monitor and its copy show them in English.
    void savedTrafficInRussian()
    {
        InstallLanguage(Language::English);
        TrafficHistory history;
        history.add({0, true, QByteArray::fromHex("010301000001 85F6"), 0, 0});
        history.add({1, false, {}, kNothingReceived, 0});
        const QStringList filed = history.text().split(u'\n');
        QVERIFY2(filed[0].endsWith(QStringLiteral("  чтение 256 ×1")), qPrintable(filed[0]));
        QVERIFY2(filed[1].endsWith(QStringLiteral("  нет ответа  — Ответа не было.")), qPrintable(filed[1]));
        // What the monitor shows and copies is in the window's language.
        const QStringList shown = history.text(Wording::Shown).split(u'\n');
        QVERIFY2(shown[0].endsWith(QStringLiteral("  read 256 ×1")), qPrintable(shown[0]));
        QVERIFY2(shown[1].endsWith(QStringLiteral("  no answer  — No answer.")), qPrintable(shown[1]));
    }

    // The files the window writes at start-up, from the menu (a profile, a
    // polynomial file) and at shut-down are the same bytes in both languages.
    void filesSameInBothLanguages()
    {
        QMap<QString, QByteArray> written[2];
        for (const Language language : {Language::Russian, Language::English}) {
            const test::WorkingFolder folder;
            QVERIFY(folder.isValid());
            InstallLanguage(language);
            test::ScriptedDialogs dialogs;
            {
                TForm1 form(&dialogs);
                form.pages().buildAll(); // the texts of every page
                dialogs.fileNames = {folder.filePath(QStringLiteral("saved")),
                                     folder.filePath(QStringLiteral("set.pol"))};
                form.ui().N3->trigger();
                form.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
                form.close();
            }
            QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('|'))));
            written[language == Language::English] = folderFiles();
        }
        for (const char* name : {"recent.prf", "saved.prf", "set.pol", "poly_res.pol", "dev.dat", "corr.txt"})
            QVERIFY2(written[0].contains(QString::fromLatin1(name)), name);
        QCOMPARE(written[1].keys(), written[0].keys());
        for (auto file = written[0].cbegin(); file != written[0].cend(); ++file)
            QVERIFY2(written[1].value(file.key()) == file.value(), qPrintable(file.key()));
    }
};

QTEST_MAIN(LanguageTest)
#include "test_language.moc"
