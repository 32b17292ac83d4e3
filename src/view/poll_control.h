#pragma once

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

} // namespace kve
