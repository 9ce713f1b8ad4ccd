/*
 * Drives a non-blocking TCP client over Winsock or BSD sockets, answering each step with Done,
 * Waiting or Failed. A caller opens a socket, starts connecting, asks connectFinished until it
 * stops answering Waiting, then sends and receives in pieces and closes. The caller keeps count of
 * its own progress through the buffers, since a call may move fewer bytes than asked. Error codes
 * are the platform's own, so they are compared or put into words through the helpers at the end of
 * each half.
 */
#include "Sockets.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#endif


namespace tarvine::portable {

namespace {

// Turns off Nagle's algorithm, so small writes go out without waiting for earlier ones to be
// acknowledged. The result is ignored, as the socket works without it.
void keepTimely(Socket socket) {
    int on = 1;
    // The unevaluated decltype names the platform's own socket type, int or SOCKET, so one body
    // serves both.
    setsockopt(static_cast<decltype(::socket(0, 0, 0))>(socket), IPPROTO_TCP, TCP_NODELAY,
               reinterpret_cast<const char*>(&on), sizeof on);
}

}  // namespace

#if defined(_WIN32)

namespace {

// Winsock is started once for the process and left running to its end.
bool winsockStarted() {
    // The static is initialised once even with several threads arriving together, and a failed
    // start is remembered rather than tried again.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

bool wouldBlock(int problem) { return problem == WSAEWOULDBLOCK || problem == WSAEINTR; }

}  // namespace

Socket openStreamSocket(int family) {
    if (!winsockStarted()) {
        return kNoSocket;
    }
    // The no-inherit flag is given at creation, so there is no moment when a child process started
    // by another thread could inherit the handle.
    SOCKET made = WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (made == INVALID_SOCKET) {
        return kNoSocket;
    }
    u_long on = 1;
    ioctlsocket(made, FIONBIO, &on);
    keepTimely(static_cast<Socket>(made));
    return static_cast<Socket>(made);
}

void closeSocket(Socket socket) { closesocket(static_cast<SOCKET>(socket)); }

Progress startConnecting(Socket socket, const sockaddr* address, socklen_t size) {
    if (connect(static_cast<SOCKET>(socket), address, size) == 0) {
        return Progress::Done;
    }
    // Winsock reports a connection under way as WSAEWOULDBLOCK, where POSIX says EINPROGRESS.
    return WSAGetLastError() == WSAEWOULDBLOCK ? Progress::Waiting : Progress::Failed;
}

Progress connectFinished(Socket socket, int& problem) {
    WSAPOLLFD watch{static_cast<SOCKET>(socket), POLLOUT, 0};
    // The zero timeout makes this a quick look that never blocks; the caller decides when to ask
    // again.
    if (WSAPoll(&watch, 1, 0) <= 0) {
        return Progress::Waiting;
    }
    problem = 0;
    int size = sizeof problem;
    // Becoming writable only says that the attempt is over. SO_ERROR tells how it ended, 0 for a
    // connection made, and reading it clears it.
    getsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&problem), &size);
    return problem == 0 ? Progress::Done : Progress::Failed;
}

Progress sendSome(Socket socket, const void* bytes, size_t size, size_t& done) {
    // Winsock counts in int, so one call takes at most 1 GiB and the caller sends the rest in
    // later calls.
    int chunk = size > 0x40000000u ? 0x40000000 : static_cast<int>(size);
    int sent = send(static_cast<SOCKET>(socket), static_cast<const char*>(bytes), chunk, 0);
    done = sent > 0 ? static_cast<size_t>(sent) : 0;
    // A result of 0 counts as Failed, so size must not be 0: an empty send would look like a lost
    // connection.
    return sent > 0 ? Progress::Done : sent < 0 && wouldBlock(WSAGetLastError()) ? Progress::Waiting : Progress::Failed;
}

Progress receiveSome(Socket socket, void* bytes, size_t size, size_t& done) {
    int chunk = size > 0x40000000u ? 0x40000000 : static_cast<int>(size);
    int got = recv(static_cast<SOCKET>(socket), static_cast<char*>(bytes), chunk, 0);
    done = got > 0 ? static_cast<size_t>(got) : 0;
    // The end of the stream is Failed with done 0, the same as an error. It sets no error code, so
    // lastSocketProblem does not explain it.
    return got > 0 ? Progress::Done : got < 0 && wouldBlock(WSAGetLastError()) ? Progress::Waiting : Progress::Failed;
}

int lastSocketProblem() { return WSAGetLastError(); }

std::string socketProblemText(int problem) {
    char text[256] = {};
    DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(problem), 0, text, sizeof text, nullptr);
    std::string line(text, size);
    // System messages end in a full stop and a line break, which are trimmed so the text fits
    // inside a log line.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == '.')) {
        line.pop_back();
    }
    // A code the system has no text for leaves the line empty, and 12345 would then read "error
    // 12345".
    return line.empty() ? "error " + std::to_string(problem) : line;
}

int connectionRefused() { return WSAECONNREFUSED; }

#else

namespace {

// An interrupted call counts as Waiting too: nothing was moved, and the caller simply tries again
// later.
bool wouldBlock(int problem) { return problem == EAGAIN || problem == EWOULDBLOCK || problem == EINTR; }

}  // namespace

Socket openStreamSocket(int family) {
    // Both flags are set as the socket is made, so another thread's fork and exec cannot slip in
    // before close-on-exec applies.
    int made = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (made < 0) {
        return kNoSocket;
    }
    keepTimely(made);
    return made;
}

void closeSocket(Socket socket) { ::close(static_cast<int>(socket)); }

Progress startConnecting(Socket socket, const sockaddr* address, socklen_t size) {
    if (::connect(static_cast<int>(socket), address, size) == 0) {
        return Progress::Done;
    }
    return errno == EINPROGRESS ? Progress::Waiting : Progress::Failed;
}

Progress connectFinished(Socket socket, int& problem) {
    pollfd watch{static_cast<int>(socket), POLLOUT, 0};
    if (::poll(&watch, 1, 0) <= 0) {
        return Progress::Waiting;
    }
    problem = 0;
    socklen_t size = sizeof problem;
    // SO_ERROR gives the outcome of the attempt, since a refused connection also ends the wait.
    getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_ERROR, &problem, &size);
    return problem == 0 ? Progress::Done : Progress::Failed;
}

Progress sendSome(Socket socket, const void* bytes, size_t size, size_t& done) {
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by
    // default ends the process.
    ssize_t sent = ::send(static_cast<int>(socket), bytes, size, MSG_NOSIGNAL);
    done = sent > 0 ? static_cast<size_t>(sent) : 0;
    return sent > 0 ? Progress::Done : sent < 0 && wouldBlock(errno) ? Progress::Waiting : Progress::Failed;
}

Progress receiveSome(Socket socket, void* bytes, size_t size, size_t& done) {
    ssize_t got = ::recv(static_cast<int>(socket), bytes, size, 0);
    done = got > 0 ? static_cast<size_t>(got) : 0;
    // As with sending, size must be above 0, because a 0 result is taken as the end of the stream.
    return got > 0 ? Progress::Done : got < 0 && wouldBlock(errno) ? Progress::Waiting : Progress::Failed;
}

// Read it straight after the failing call, before another call can overwrite errno.
int lastSocketProblem() { return errno; }

std::string socketProblemText(int problem) { return std::strerror(problem); }

int connectionRefused() { return ECONNREFUSED; }

#endif

}  // namespace tarvine::portable
