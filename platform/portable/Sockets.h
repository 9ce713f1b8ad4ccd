// Sockets.h: a non-blocking TCP client's socket calls on both platforms
// (BSD sockets; Winsock, started on first use). Include it in place of
// <sys/socket.h> and <netdb.h>: it brings sockaddr_storage, socklen_t,
// getaddrinfo and the address families with it.
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvine::portable {

// A socket: a descriptor on Linux, a SOCKET on Windows; kNoSocket for none.
using Socket = intptr_t;
constexpr Socket kNoSocket = -1;

// A TCP socket of the family that is non-blocking, not inherited by a child
// process, and sends without delay (TCP_NODELAY); kNoSocket on an error
// (lastSocketProblem says which).
Socket openStreamSocket(int family);
void closeSocket(Socket socket);

enum class Progress { Done, Waiting, Failed };

// Begins connecting: Done or Waiting (connectFinished then says when), or Failed.
Progress startConnecting(Socket socket, const sockaddr* address, socklen_t size);
// Waiting while the connection is being made; Done once made; Failed with
// the reason in problem.
Progress connectFinished(Socket socket, int& problem);

// Sends or receives some of the bytes; `done` is how many. Waiting when the
// socket has no room or no bytes now; Failed when the peer has gone (a send
// never raises SIGPIPE) or the stream ended (a receive of 0 bytes: done 0).
Progress sendSome(Socket socket, const void* bytes, size_t size, size_t& done);
Progress receiveSome(Socket socket, void* bytes, size_t size, size_t& done);

// The last socket call's error code, and a code in words.
int lastSocketProblem();
std::string socketProblemText(int problem);
// The code of a connection refused.
int connectionRefused();

}  // namespace tarvine::portable
