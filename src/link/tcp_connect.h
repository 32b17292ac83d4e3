// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace kve {

// How a connection attempt ended.
struct TcpConnectOutcome
{
    enum class Failure
    {
        None,
        Resolve,     // the name did not resolve: `error` is a getaddrinfo code
        ResolveTime, // the name did not resolve in time
        Connect,     // every address failed: `error` is the errno of the last one
        ConnectTime, // no address answered in time
        Abandoned,   // the pump closed or reopened the port meanwhile
    };
    int fd = -1; // non-blocking, close-on-exec; -1 on failure
    Failure failure = Failure::None;
    int error = 0;
};

// Connects to host:port within `timeout`, trying each address the host
// resolves to. Nothing blocks: a numeric address is taken at once, a name is
// resolved on a helper thread, and the connect itself is non-blocking; the
// pump runs at least every few milliseconds all the while. The pump returns
// false to give up (the port it belongs to was closed or reopened from inside
// it).
TcpConnectOutcome connectTcp(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
                             const std::function<bool()>& pump);

} // namespace kve
