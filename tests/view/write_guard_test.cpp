// SPDX-License-Identifier: MIT
// The questions before a write: the identity check and the once-a-run question.
#include "support/fake_bus.h"
#include "support/scripted_dialogs.h"
#include "view/write_guard.h"

#include <gtest/gtest.h>

namespace kve {
namespace {

// Tests the questions asked before a write, using a FakeBus and dialogs answered from a script.
// ConfirmDeviceIdentity reads three words at address 1152. It asks the user only when the words
// differ from the expected ones or the exchange status carries a flag. It returns true when
// nothing was asked or the user agreed. When no answer comes back at all, it shows a plain message
// instead and returns false. ConfirmUnreadOnce and ConfirmNeverRead ask whether to write data that
// was never read, and each kind of data has its own wording.
TEST(WriteGuard, IdentityQuestionOnlyWhenTheDeviceIsNotConfirmed)
{
    struct Row
    {
        const char* what;
        std::array<uint16_t, 3> words;
        ExchangeStatus status;
        bool asked;
    };
    const Row rows[] = {
        {"expected words", {0x4B56, 0x4532, 0x0014}, 0, false},
        {"another device", {0x4B56, 0x4532, 0x0015}, 0, true},
        {"corrupted answer", {0x4B56, 0x4532, 0x0014}, 0x0020, true},
        {"answer only on a retry", {0x4B56, 0x4532, 0x0014}, 0x8000, true},
    };
    for (const Row& row : rows) {
        // Each row is run with both scripted answers, so that when the question is asked, the
        // result follows the answer.
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(row.what);
            test::FakeBus bus;
            bus.set(1152, {row.words[0], row.words[1], row.words[2]});
            // Flags in the first exchange's status force the question even when the words match:
            // 0x0020 and 0x8000 do this, and 0 does not.
            bus.outcomes[0] = {row.status, 0};
            DeviceParams params;
            DeviceContext device{bus, bus, params, kDefaultGuard};
            test::ScriptedDialogs dialogs;
            dialogs.answers = {yes};
            EXPECT_EQ(ConfirmDeviceIdentity(device, dialogs), !row.asked || yes);
            ASSERT_EQ(dialogs.shown.size(), row.asked ? 1u : 0u);
            if (row.asked) {
                EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Подтвердите действие"));
                EXPECT_EQ(dialogs.shown[0].text,
                          QStringLiteral("При проверке возможности смены параметров не удалось получить "
                                         "подтверждение что мы обращаемся к прибору КВЕ 10/20 MB/Варнек100.  "
                                         "Продолжить все равно?"));
                EXPECT_EQ(dialogs.shown[0].icon, DialogIcon::Warning);
            }
            // Every case makes the same two bus events, so the read happens whether or not a
            // question follows.
            EXPECT_EQ(bus.events, (test::Events{"r100", "R 1152x3"}));
        }
    }
}

// Nothing came back: the exchange failure is said at once, nothing is asked,
// and the write does not go on.
TEST(WriteGuard, NoAnswerIsReportedWithoutTheQuestion)
{
    struct Row
    {
        const char* what;
        ExchangeStatus status;
        const char* message;
    };
    const Row rows[] = {
        {"silent device", 0x0040 | 0x0020 | 0x0008 | 0x0004 | 0x0002, "Ответа не было."},
        {"port gone", 0x0080 | 0x0040, "Последовательный порт COM3 недоступен: адаптер отключен или порт закрыт."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        test::FakeBus bus;
        bus.outcomes[0] = {row.status, 0};
        DeviceParams params;
        DeviceContext device{bus, bus, params, kDefaultGuard};
        test::ScriptedDialogs dialogs;
        // The port name given in PortIdentity appears in the port-gone text.
        EXPECT_FALSE(ConfirmDeviceIdentity(device, dialogs, PortIdentity{QStringLiteral("COM3"), {}, {}}));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        // The box is a message, not a question, so there is no answer to consume.
        EXPECT_FALSE(dialogs.shown[0].question);
        EXPECT_EQ(dialogs.shown[0].text, QString::fromUtf8(row.message));
        EXPECT_EQ(bus.events, (test::Events{"r100", "R 1152x3"}));
    }
}

TEST(WriteGuard, NeverReadQuestionAskedOnceARun)
{
    test::ScriptedDialogs dialogs;
    dialogs.answers = {false};
    // The first call clears the flag even though the answer is no. The second call then returns
    // true without asking, which is why only one text is recorded.
    bool unread = true;
    EXPECT_FALSE(ConfirmUnreadOnce(unread, dialogs, NeverRead::Polynomials));
    EXPECT_FALSE(unread);
    EXPECT_TRUE(ConfirmUnreadOnce(unread, dialogs, NeverRead::Polynomials));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Данные полинома еще ни разу не считывались, продолжить?")});
}

// Asked only while unread, each write in its own words.
TEST(WriteGuard, NeverReadQuestionOnlyWhileUnread)
{
    test::ScriptedDialogs dialogs;
    dialogs.answers = {false, true};
    // A false flag returns true without asking. The two answers are used in order by the next two
    // calls.
    EXPECT_TRUE(ConfirmNeverRead(false, dialogs));
    EXPECT_FALSE(ConfirmNeverRead(true, dialogs));
    EXPECT_TRUE(ConfirmNeverRead(true, dialogs, NeverRead::Configuration));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Данные настроек еще ни разу не считывались, продолжить?"),
                           QStringLiteral("Данные конфигурации ни разу не считывались из модуля. Вы просто запишите "
                                          "новые?.")}));
}

} // namespace
} // namespace kve
