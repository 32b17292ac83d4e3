// SPDX-License-Identifier: MIT
#pragma once

// What kvectl scan and kvectl inventory share: the search options, the port
// that follows the combination tried, and the stop on SIGINT and SIGTERM.

#include "cli/command.h"
#include "view/bus_search.h"
#include "view/link_control.h"

#include <csignal>
#include <string>
#include <vector>

namespace kve::cli {

struct SearchArgs
{
    SearchSettings settings;
    bool fast = false;
};

// Takes the search option at args[i] (--bauds LIST, --parities LIST, --from N,
// --to N, --fast) and moves i past its value. Returns false when args[i] is
// none of them; error is set when it is one but its value is wrong (the
// message led by "command: ").
bool TakeSearchOption(const std::vector<std::string>& args, size_t& i, SearchArgs& search, std::string& error,
                      const char* command);
// The settings a search starts from: addresses 1..247, the rates and parities
// of a new profile.
SearchArgs DefaultSearchArgs();

// The port follows the combination tried; only the first failure to open it
// is told.
class CliLinkControl final : public LinkControl
{
public:
    explicit CliLinkControl(CommandContext& c) : m_c(c) {}
    bool ReopenPort(bool report) override;
    PortKind portKind() const override;

private:
    CommandContext& m_c;
};

// SIGINT and SIGTERM end the search after the probe under way, for the life
// of the object.
class StopOnSignals
{
public:
    StopOnSignals();
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

    static bool requested();

private:
    struct sigaction m_oldInt
    {
    };
    struct sigaction m_oldTerm
    {
    };
};

} // namespace kve::cli
