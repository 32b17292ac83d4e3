// SPDX-License-Identifier: MIT
#include "link/tcp_connect.h"

#include "link/timed_receive.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kve {

namespace {

using Clock = std::chrono::steady_clock;
using Failure = TcpConnectOutcome::Failure;

// One resolved endpoint, copied out of getaddrinfo's list so it outlives freeaddrinfo; the family
// is kept for the later socket() call.
struct Address
{
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = 0;
};

// Copies the entries in the resolver's order, which is the order connectTcp tries them; a null
// list gives an empty vector.
std::vector<Address> addressesOf(const addrinfo* list)
{
    std::vector<Address> out;
    for (const addrinfo* a = list; a; a = a->ai_next) {
        Address address;
        std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
        address.length = a->ai_addrlen;
        address.family = a->ai_family;
        out.push_back(address);
    }
    return out;
}

// AI_NUMERICSERV is always added because the service is the decimal port string, so no service
// lookup can happen.
addrinfo hintsFor(int flags)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags | AI_NUMERICSERV;
    return hints;
}

// A name lookup on its own thread. getaddrinfo cannot be interrupted, so a
// lookup that outlives its wait is left to finish by itself; it owns its
// state and touches nothing else.
struct Lookup
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int result = 0;
    std::vector<Address> addresses;
};

// Resolves the host: a numeric address at once, a name on a helper thread
// with the pump running. Fills `addresses` or says why not.
Failure resolve(const std::string& host, uint16_t port, Clock::time_point deadline, const std::function<bool()>& pump,
                std::vector<Address>& addresses, int& error)
{
    const std::string service = std::to_string(port);
    const addrinfo numericHints = hintsFor(AI_NUMERICHOST);
    addrinfo* list = nullptr;
    // A literal address resolves here without any network lookup; a name fails this numeric-only
    // call and goes to the helper thread.
    const int numeric = ::getaddrinfo(host.c_str(), service.c_str(), &numericHints, &list);
    if (numeric == 0) {
        addresses = addressesOf(list);
        ::freeaddrinfo(list);
        return Failure::None;
    }

    // Shared between this function and the thread, so a detached lookup that outlives a timed-out
    // or abandoned wait still owns live state.
    auto lookup = std::make_shared<Lookup>();
    // Host and service are captured by value because the caller's strings may be gone before a
    // detached lookup ends.
    std::thread([lookup, host, service] {
        const addrinfo hints = hintsFor(AI_ADDRCONFIG);
        addrinfo* found = nullptr;
        const int result = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
        std::vector<Address> resolved = result == 0 ? addressesOf(found) : std::vector<Address>{};
        if (found)
            ::freeaddrinfo(found);
        const std::lock_guard lock(lookup->mutex);
        lookup->result = result;
        lookup->addresses = std::move(resolved);
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();

    for (;;) {
        {
            std::unique_lock lock(lookup->mutex);
            // The predicate is checked under the lock, so a notify that came before the wait is
            // not missed; the wait lasts at most one pump slice.
            lookup->done.wait_for(lock, kPumpSlice, [&] { return lookup->finished; });
            if (lookup->finished) {
                error = lookup->result;
                if (lookup->result != 0)
                    return Failure::Resolve;
                addresses = std::move(lookup->addresses);
                return Failure::None;
            }
        }
        // The deadline is checked only between slices, so a failure can come up to one slice late.
        if (Clock::now() >= deadline)
            return Failure::ResolveTime;
        if (!pump())
            return Failure::Abandoned;
    }
}

} // namespace

TcpConnectOutcome connectTcp(const std::string& host, uint16_t port, std::chrono::milliseconds timeout,
                             const std::function<bool()>& pump)
{
    // One deadline covers resolving and every connect attempt, so a slow lookup shortens the time
    // left for connecting.
    const Clock::time_point deadline = Clock::now() + timeout;
    TcpConnectOutcome outcome;
    std::vector<Address> addresses;
    outcome.failure = resolve(host, port, deadline, pump, addresses, outcome.error);
    if (outcome.failure != Failure::None)
        return outcome;

    // Stands when no address connects; EADDRNOTAVAIL survives only when the address list is empty,
    // since each tried address overwrites the error.
    outcome.failure = Failure::Connect;
    outcome.error = EADDRNOTAVAIL;
    for (const Address& address : addresses) {
        const int fd = ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            outcome.error = errno;
            continue;
        }
        int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length);
        int error = result == 0 ? 0 : errno;
        // On a non-blocking socket, connect usually reports EINPROGRESS; an immediate success or
        // any other errno skips the wait.
        if (result != 0 && error == EINPROGRESS) {
            // The connection is made in the background; wait for it in slices.
            for (;;) {
                pollfd pfd{fd, POLLOUT, 0};
                // POLLOUT marks the end of the connect, whether it succeeded or failed; the short
                // poll timeout lets the pump run between slices.
                const int ready = ::poll(&pfd, 1, int(kPumpSlice.count()));
                if (ready > 0) {
                    socklen_t length = sizeof error;
                    // SO_ERROR holds the connect's result: 0 on success, otherwise its errno, such
                    // as ECONNREFUSED.
                    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                        error = errno;
                    break;
                }
                if (ready < 0 && errno != EINTR) {
                    error = errno;
                    break;
                }
                // A timeout ends the whole attempt instead of moving on, since any further address
                // would share the same spent deadline.
                if (Clock::now() >= deadline) {
                    ::close(fd);
                    return {-1, Failure::ConnectTime, ETIMEDOUT};
                }
                if (!pump()) {
                    ::close(fd);
                    return {-1, Failure::Abandoned, 0};
                }
            }
        }
        // The descriptor goes back open and non-blocking; from here the caller owns it and must
        // close it.
        if (error == 0)
            return {fd, Failure::None, 0};
        ::close(fd);
        outcome.error = error;
    }
    return outcome;
}

} // namespace kve
