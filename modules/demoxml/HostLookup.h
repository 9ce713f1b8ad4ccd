// HostLookup: the addresses of a host, looked up without waiting, so a slow
// or absent name server never holds a frame of the show. A numeric address
// is taken at once; a name is looked up by the C library on a thread of its
// own (getaddrinfo_a; on Windows a thread of ours, HostLookupWindows.cpp)
// and looked at again each poll.
#pragma once

#include "Sockets.h"

#include <cstdint>
#include <cstring>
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

    // The addresses of a C library result that fit an Address, in its order.
    static std::vector<Address> addressesOf(const addrinfo* list) {
        std::vector<Address> out;
        for (const addrinfo* at = list; at != nullptr; at = at->ai_next) {
            Address address;
            if (at->ai_addrlen <= sizeof address.address) {
                std::memcpy(&address.address, at->ai_addr, at->ai_addrlen);
                address.size = static_cast<socklen_t>(at->ai_addrlen);
                address.family = at->ai_family;
                out.push_back(address);
            }
        }
        return out;
    }

private:
    struct Request;
    Request* request = nullptr;   // the C library's, until it is done with it
    std::vector<Address> found;
};

}  // namespace demoxml
