// HostLookup: the addresses of a host, looked up without waiting, so a slow
// or absent name server never holds a frame of the show. A numeric address
// is taken at once; a name is looked up by the C library on a thread of its
// own (getaddrinfo_a; on Windows a thread of ours, HostLookupWindows.cpp)
// and looked at again each poll.
#pragma once

#include "Sockets.h"

#include <cstdint>
#include <string>
#include <vector>

namespace demoxml {

class HostLookup {
public:
    struct Address {
        sockaddr_storage address{};
        socklen_t size = 0;
        int family = 0;
    };

    HostLookup() = default;
    ~HostLookup() { cancel(); }
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // Starts looking up host:port (a lookup still going is given up).
    void start(const std::string& host, uint16_t port);
    bool pending() const;
    // The addresses found, in the order to try them; none when the host is not known.
    std::vector<Address> take();
    void cancel();

private:
    struct Request;
    Request* request = nullptr;   // the C library's, until it is done with it
    std::vector<Address> found;
};

}  // namespace demoxml
