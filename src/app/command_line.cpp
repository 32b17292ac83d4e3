// SPDX-License-Identifier: MIT
#include "app/command_line.h"

#include "view/page_index.h"

#include <charconv>
#include <cstdlib>
#include <string>

namespace kve {

namespace {

// Options the application object takes itself; those with a value take the
// next argument too.
bool isQtOption(const std::string& arg, bool& withValue)
{
    static const char* const kWithValue[] = {"-platform",        "-platformpluginpath",
                                             "-platformtheme",   "-plugin",
                                             "-qwindowgeometry", "-qwindowicon",
                                             "-qwindowtitle",    "-style",
                                             "-stylesheet",      "-display",
                                             "-geometry",        "-session"};
    static const char* const kAlone[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
    for (const char* name : kWithValue)
        if (arg == name || arg.rfind(std::string(name) + "=", 0) == 0) {
            withValue = arg == name;
            return true;
        }
    for (const char* name : kAlone)
        if (arg == name) {
            withValue = false;
            return true;
        }
    return false;
}

std::optional<int> pageNumber(const std::string& text)
{
    int page = -1;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), page);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || page < 0 || page >= kPageCount)
        return std::nullopt;
    return page;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool withValue = false;
        if (arg == "--help" || arg == "-h") {
            line.help = true;
        } else if (arg == "--page" || arg.rfind("--page=", 0) == 0) {
            const bool inline_ = arg != "--page";
            if (!inline_ && i + 1 >= args.size()) {
                line.error = "kveconf: --page needs a page number 0.." + std::to_string(kPageCount - 1);
                return line;
            }
            const std::string value = inline_ ? arg.substr(7) : args[++i];
            line.page = pageNumber(value);
            if (!line.page) {
                line.error = "kveconf: --page: no page " + value + " (pages are 0.." + std::to_string(kPageCount - 1)
                             + ")";
                return line;
            }
        } else if (arg == "--dir" || arg.rfind("--dir=", 0) == 0) {
            const bool inline_ = arg != "--dir";
            if (!inline_ && i + 1 >= args.size()) {
                line.error = "kveconf: --dir needs a folder";
                return line;
            }
            line.folder = inline_ ? arg.substr(6) : args[++i];
            if (line.folder.empty()) {
                line.error = "kveconf: --dir needs a folder";
                return line;
            }
        } else if (arg == "--user-dir") {
            line.folder = UserDataFolder();
            if (line.folder.empty()) {
                line.error = "kveconf: --user-dir: neither XDG_DATA_HOME nor HOME is set";
                return line;
            }
        } else if (isQtOption(arg, withValue)) {
            if (withValue)
                ++i;
        } else {
            line.error = "kveconf: unknown option " + arg;
            return line;
        }
    }
    return line;
}

std::string UserDataFolder()
{
    // An XDG variable that is set but not absolute is to be ignored.
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/kveconf";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/kveconf";
    return {};
}

std::string CommandLineHelp()
{
    return "Usage: kveconf [--page N] [--dir FOLDER | --user-dir]\n"
           "\n"
           "The service and configuration window for KVE 20 MB / Varnek100 pressure\n"
           "transmitters. It works in the current folder: dev.dat, to.dat, ports.dat,\n"
           "guard.dat, recent.prf and the other files of the tool are kept there.\n"
           "\n"
           "  --page N      start on the page with index N, also one without a tab:\n"
           "                  0 Измеренное значение      6 Отладка измерения\n"
           "                  1 Настройки датчика        7 Поиск\n"
           "                  2 АЦП                      8 Целостность кода\n"
           "                  3 Градуировки              9 Совместимость с Метраном\n"
           "                  4 Параметры обмена        10 Пользовательские регистры\n"
           "                  5 Отладка АЦП             11 Опрос линии\n"
           "                                            12 Поверка\n"
           "                Without it the window opens on the page the settings profile\n"
           "                (recent.prf, TAB/ActivePageIndex) names.\n"
           "  --dir FOLDER  work in FOLDER instead of the current folder (made when\n"
           "                missing)\n"
           "  --user-dir    work in the user's own folder, $XDG_DATA_HOME/kveconf or\n"
           "                ~/.local/share/kveconf: the desktop menu starts it so\n"
           "  --help        this text\n"
           "\n"
           "Qt's own options (-platform, -style, …) are accepted too.\n"
           "Exit status: 0, 1 when the working folder cannot be used, or 2 for a bad\n"
           "command line.\n";
}

} // namespace kve
