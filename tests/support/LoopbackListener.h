// LoopbackListener: a listening TCP socket on 127.0.0.1 at a port the
// system picks, for a fake peer of the host's network clients.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace tarvine::test {

// The listening socket (or -1), its port in `port`.
inline int listenOnLoopback(uint16_t& port, int backlog = 4) {
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 || listen(listener, backlog) != 0) {
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

}  // namespace tarvine::test
