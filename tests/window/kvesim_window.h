#pragma once

// The whole window in a fresh working folder, started with COM1 mapped to a
// kvesim on its own pseudo-terminal, answering boxes from a script.

#include "app/form1.h"
#include "support/kvesim_process.h"
#include "support/scripted_dialogs.h"
#include "ui_form1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <bit>
#include <memory>
#include <sstream>

namespace kve::test {

struct KvesimWindow
{
    std::unique_ptr<QTemporaryDir> dir;
    QString oldDir;
    std::unique_ptr<KvesimProcess> sim;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

    // False (with a message in why) when the window could not be brought up.
    bool start(const char* kvesimPath, QString& why)
    {
        dir = std::make_unique<QTemporaryDir>();
        oldDir = QDir::currentPath();
        QDir::setCurrent(dir->path());
        sim = std::make_unique<KvesimProcess>(kvesimPath);
        if (!sim->ready()) {
            why = QString::fromStdString("kvesim did not start: " + sim->pty());
            return false;
        }
        QFile map(QStringLiteral("ports.dat"));
        if (!map.open(QIODevice::WriteOnly))
            return false;
        map.write("[PORTS]\r\nCOM1=" + QByteArray::fromStdString(sim->pty()) + "\r\n");
        map.close();
        dialogs = ScriptedDialogs{};
        form = std::make_unique<TForm1>(&dialogs);
        form->Timer10Timer();
        return form->port().isOpen();
    }

    void stop()
    {
        form.reset();
        sim.reset();
        QDir::setCurrent(oldDir);
        dir.reset();
    }

    std::string control(const std::string& command) { return sim->control(command); }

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
        form->transport().WriteRegisters(1280, 1, &unit, exception, u"probe");
        return exception;
    }

    QStringList boxes() const { return dialogs.texts(); }
};

} // namespace kve::test
