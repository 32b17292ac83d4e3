// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kve {

// What kveconf was asked on its command line. Qt's own options (-platform,
// -style, …) are left for the application object.
struct CommandLine
{
    bool help = false;
    std::optional<int> page; // --page N: start on the page with index N (0..12)
    // --dir FOLDER, or --user-dir for the user's own data folder: the working
    // folder, made when missing; empty: the current folder.
    std::string folder;
    std::string error; // for stderr; the program then ends with status 2
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The folder --user-dir names: $XDG_DATA_HOME/kveconf, or ~/.local/share/kveconf.
std::string UserDataFolder();

// The text of --help.
std::string CommandLineHelp();

} // namespace kve
