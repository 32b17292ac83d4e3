// SPDX-License-Identifier: MIT
#pragma once

// The whole window against kvesim, as a window test's base: a working folder
// of its own, a kvesim on its own pseudo-terminal mapped to COM1 in
// ports.dat, and the window started there, answering boxes from a script.
// startWindow() in init(), stopWindow() in cleanup(). The test's target
// defines KVESIM_PATH, the kvesim it starts.

#include "app/form1.h"
#include "support/kvesim_process.h"
#include "support/scripted_dialogs.h"
#include "support/working_folder.h"
#include "ui_form1.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <bit>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kve::test {

class KvesimWindow
{
public:
    struct Start
    {
        // kvesim's options after its own "--pty --noise 0 --control SOCK".
        std::vector<std::string> kvesim = {};
        // Files the window finds in its working folder at start-up, besides
        // ports.dat (dev.dat, to.dat): name and contents.
        std::vector<std::pair<QString, QByteArray>> files = {};
    };

    std::optional<WorkingFolder> m_workingFolder;
    std::unique_ptr<KvesimProcess> m_sim;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<TForm1> m_form;

    // False, with the reason in why, when the window did not come up on its
    // port without a word: kvesim missing, a file not written, the port not
    // open, or a box at start-up.
    bool startWindow(QString& why) { return startWindow(why, Start{}); }
    bool startWindow(QString& why, const Start& start)
    {
        m_workingFolder.emplace();
        if (!m_workingFolder->isValid())
            return fail(why, QStringLiteral("no working folder"));
        m_sim = std::make_unique<KvesimProcess>(KVESIM_PATH, start.kvesim);
        if (!m_sim->ready())
            return fail(why, QString::fromStdString("kvesim did not start: " + m_sim->pty()));
        std::vector<std::pair<QString, QByteArray>> files = start.files;
        files.emplace_back(QStringLiteral("ports.dat"),
                           "[PORTS]\r\nCOM1=" + QByteArray::fromStdString(m_sim->pty()) + "\r\n");
        for (const auto& [name, text] : files) {
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
                return fail(why, QStringLiteral("cannot write ") + name);
        }
        m_dialogs = ScriptedDialogs{};
        m_form = std::make_unique<TForm1>(&m_dialogs);
        m_form->Timer10Timer(); // the splash hidden
        if (!m_form->port().isOpen())
            return fail(why, QStringLiteral("the port did not open"));
        if (!m_dialogs.shown.isEmpty())
            return fail(why, QStringLiteral("boxes at start-up: ") + boxes().join(QLatin1Char('|')));
        return true;
    }

    void stopWindow()
    {
        m_form.reset();
        m_sim.reset();
        m_workingFolder.reset();
    }

    TForm1& form() { return *m_form; }
    KvesimProcess& sim() { return *m_sim; }
    QStringList boxes() const { return m_dialogs.texts(); }

    // One command of kvesim's control channel and its answer.
    std::string control(const std::string& command) { return m_sim->control(command); }

    // One figure of kvesim's "stats" answer, such as "received" or "write".
    long stat(const std::string& name)
    {
        std::istringstream answer(control("stats"));
        std::string word;
        while (answer >> word)
            if (word.rfind(name + "=", 0) == 0)
                return std::stol(word.substr(name.size() + 1));
        return -1;
    }

    std::vector<uint16_t> words(uint16_t address, int count)
    {
        std::istringstream answer(control("get " + std::to_string(address) + " " + std::to_string(count)));
        std::string ok;
        answer >> ok;
        std::vector<uint16_t> out;
        unsigned v = 0;
        while (answer >> v)
            out.push_back(static_cast<uint16_t>(v));
        return out;
    }

    float floatAt(uint16_t address)
    {
        const std::vector<uint16_t> w = words(address, 2);
        return w.size() == 2 ? std::bit_cast<float>(uint32_t(w[0]) << 16 | w[1]) : -1e30f;
    }

    // A write to the unit register without unlocking first: the exception
    // code it gets (3 when the write protection is on).
    uint16_t probeProtectedWrite()
    {
        uint16_t exception = 0;
        const uint16_t unit = words(1280, 1).at(0);
        m_form->transport().WriteRegisters(1280, 1, &unit, exception, u"probe");
        return exception;
    }

private:
    static bool fail(QString& why, const QString& reason)
    {
        why = reason;
        return false;
    }
};

} // namespace kve::test
