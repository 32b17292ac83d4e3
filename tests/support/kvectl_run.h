#pragma once

// kvectl run in-process, with its exit code and both output streams.

#include "cli/cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace kve::test {

struct CliRun
{
    int code;
    std::string out;
    std::string err;
};

inline CliRun kvectl(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::runKvectl(args, out, err);
    return {code, out.str(), err.str()};
}

} // namespace kve::test
