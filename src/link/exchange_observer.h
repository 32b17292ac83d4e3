// SPDX-License-Identifier: MIT
#pragma once

#include "link/transport.h"

#include <cstddef>
#include <cstdint>

namespace kve {

// Sees every frame the master sends and every answer it takes, attempt by
// attempt, whether or not the exchange log is on. The traffic monitor is one.
// It is called on the exchange's own path, so it must only note the bytes.
class ExchangeObserver
{
public:
    virtual ~ExchangeObserver() = default;
    virtual void frameSent(const uint8_t* bytes, size_t count) = 0;
    // The answer of one attempt (count 0: nothing came) and that attempt's
    // outcome, the retried bit included from the second attempt on.
    virtual void answerTaken(const uint8_t* bytes, size_t count, ExchangeStatus status, uint16_t exception) = 0;
};

} // namespace kve
