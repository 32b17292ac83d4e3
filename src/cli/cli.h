// SPDX-License-Identifier: MIT
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace kve::cli {

// Exit codes of kvectl.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;   // port or exchange failure
inline constexpr int kExitBadUsage = 2; // bad arguments

// Runs kvectl with its arguments (without the program name).
int runKvectl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same with the standard input given (kvectl check reads its references there).
int runKvectl(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

} // namespace kve::cli
