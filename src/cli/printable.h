// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace kve::cli {

// A text from a device or a file as kvectl prints it: every control
// character written out ("\x1b", "\x0a"; "\u009b" for the C1 range), so a
// transmitter's user text or a value in a file can neither drive the user's
// terminal nor forge a line of the output. Other text, backslashes included,
// stays as it is. UTF-8 in and out; a byte that is no UTF-8 is written out
// as "\xHH" too.
std::string Printable(std::string_view text);
// The same for a message of several lines that names what a file holds (a
// port of ports.dat): its line breaks are its own and stay.
std::string PrintableLines(std::string_view text);

} // namespace kve::cli
