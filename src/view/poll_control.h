// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

namespace kve {

// The measured value page's cyclic poll, as the other pages see it: they stop
// it before an exchange of their own, so its reads do not interleave with
// their sequences.
class PollControl
{
public:
    virtual ~PollControl() = default;
    virtual bool CyclicPollActive() const = 0;
    // Ends the poll and returns the page's reading buttons to idle.
    virtual void StopCyclicPoll() = 0;
};

// Every cyclic poll of the window as one: a page that stops "the poll"
// before its exchanges stops each of them.
class PollGroup final : public PollControl
{
public:
    void add(PollControl& poll) { m_polls.push_back(&poll); }
    bool CyclicPollActive() const override
    {
        for (const PollControl* poll : m_polls)
            if (poll->CyclicPollActive())
                return true;
        return false;
    }
    void StopCyclicPoll() override
    {
        for (PollControl* poll : m_polls)
            poll->StopCyclicPoll();
    }

private:
    std::vector<PollControl*> m_polls;
};

} // namespace kve
