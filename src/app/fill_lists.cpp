#include "fill_lists.h"

#include "form1.h"
#include "hints.h"
#include "link/link_bar.h"
#include "user_registers_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QTableWidget>

#include <initializer_list>

namespace kve {
namespace {

// "%3u": right-aligned in three characters, blank-filled.
QString threeDigits(int number)
{
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char(' '));
}

QStringList numbers(int first, int last, bool threeWide = false)
{
    QStringList entries;
    for (int n = first; n <= last; ++n)
        entries << (threeWide ? threeDigits(n) : QString::number(n));
    return entries;
}

QStringList texts(std::initializer_list<const char*> entries)
{
    QStringList list;
    for (const char* entry : entries)
        list << QString::fromUtf8(entry);
    return list;
}

// Only the day, month and year lists are choice-only; in the others the user
// may type a text, which is taken as typed and never added as an entry.
bool choiceOnly(const QString& name)
{
    return name == QLatin1String("ComboBox17") || name == QLatin1String("ComboBox18") ||
           name == QLatin1String("ComboBox19");
}

// No entries, no selection, no text.
QComboBox* emptied(QMainWindow& form, const char* name)
{
    const QString objectName = QString::fromLatin1(name);
    auto* box = form.findChild<QComboBox*>(objectName);
    if (!box)
        return nullptr;
    box->setEditable(!choiceOnly(objectName));
    if (box->isEditable())
        box->setInsertPolicy(QComboBox::NoInsert);
    box->clear();
    if (box->isEditable())
        box->clearEditText();
    return box;
}

// Entries are added without selecting one: the pages' show routines select
// from the values held, and a list left without selection means "no value".
void settle(QComboBox* box)
{
    box->setCurrentIndex(-1);
    if (box->isEditable())
        box->clearEditText();
}

void fill(QMainWindow& form, const char* name, const QStringList& entries)
{
    if (QComboBox* box = emptied(form, name)) {
        box->addItems(entries);
        settle(box);
    }
}

} // namespace

void fillHintsAndLists(QMainWindow& form, const DesignListsView& design)
{
    form.setWindowTitle(QStringLiteral("VELT КВЕ 20 MB/ VR100   ") + QString::fromLatin1(kVersionText));

    const QStringList rates = texts({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"});
    fill(form, "ComboBox2", rates);
    fill(form, "ComboBox14", rates);
    fill(form, "ComboBox17", numbers(1, 31));
    fill(form, "ComboBox18", numbers(1, 12));
    fill(form, "ComboBox19", numbers(2000, 2025));

    // The four address lists grow together, one number into all four at a time.
    QList<QComboBox*> addressLists;
    for (const char* name : {"ComboBox3", "ComboBox15", "ComboBox22", "ComboBox23"})
        if (QComboBox* box = emptied(form, name))
            addressLists << box;
    for (int n = 0; n < kAddressEntries; ++n)
        for (QComboBox* box : addressLists)
            box->addItem(threeDigits(n));
    for (QComboBox* box : addressLists)
        settle(box);

    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"})
        if (auto* edit = form.findChild<QLineEdit*>(QString::fromLatin1(name)))
            edit->clear();

    fill(form, "ComboBox7",
         texts({"%", "МПа", "кПа", "Па", "кгс/см2 (атм тех)", "кгс/м2", "бар", "атм физ", "мм вод ст",
                "мм ртутн ст", "psi", "миллибар"}));
    fill(form, "ComboBox8", numbers(0, 100, true));
    fill(form, "ComboBox10",
         texts({"?", "4 ms", "8 ms", "16 ms", "32 ms", "40 ms", "48 ms", "60 ms", "101 ms 90dB(60 Hz)",
                "120 ms 80dB(50 Hz)", "120 ms 65dB(50 Hz)", "160 ms 66dB(50 Hz)", "200 ms 69dB(50 Hz)",
                "240 ms 70dB(50 Hz)", "320 ms 72dB(50 Hz)", "480 ms 74dB(50 Hz)"}));
    const QStringList gains = texts({"1", "2", "4", "8", "16", "32", "64", "128"});
    fill(form, "ComboBox11", gains);
    fill(form, "ComboBox12", gains);
    fill(form, "ComboBox13", numbers(1, 8));
    fill(form, "ComboBox16", texts({"0 1 2 3", "2 3 0 1", "1 0 3 2", "3 2 1 0"}));
    fill(form, "ComboBox4", design.designTypes);
    fill(form, "ComboBox5", design.pressures);
    fill(form, "ComboBox6", design.units);
    const QStringList gaps = texts({"0", "10", "50", "100"});
    fill(form, "ComboBox20", gaps);
    fill(form, "ComboBox21", gaps);
    fill(form, "ComboBox24", texts({"Обычное", "Кислородное"}));
    // Cyrillic letters with ASCII digits.
    fill(form, "ComboBox25", texts({"У2", "УХЛ 3.1", "Т3", "ТС", "У1"}));
    // "Ex" is Latin; "Bн" is a Latin B and a Cyrillic н; "АС" is Cyrillic.
    fill(form, "ComboBox26", texts({"Общепромышленное", "Ex", "B\u043d", "\u0410\u0421"}));
    fill(form, "ComboBox9", texts({"0", "1", "2", "3"}));

    SetHints(form);

    if (auto* grid = form.findChild<QTableWidget*>(QStringLiteral("StringGrid1")))
        layOutUserRegisterGrid(*grid);
}

} // namespace kve
