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
    std::optional<int> page; // --page N: start on the page with index N (0..10)
    std::string error;       // for stderr; the program then ends with status 2
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help.
std::string CommandLineHelp();

} // namespace kve
