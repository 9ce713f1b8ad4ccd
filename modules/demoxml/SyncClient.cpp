/*
 * Keeps a non-blocking connection to a sync editor and turns its bytes into listener calls. poll
 * drives a try through the states Idle, Resolving, Connecting, Greeting and Ready, and one poll
 * may pass several of them, since the stages are tested in turn. Bytes leave through queue and
 * flush; receive brings them in and hands them to greet until the greeting matches, then to parse.
 * A connection that is given up ends in drop, which returns to Idle with the socket closed and the
 * buffers empty. A callback may end the connection too, through reconnect, so the loops test state
 * again after one.
 */
#include "SyncClient.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "Sockets.h"
#include "Values.h"

namespace demoxml {
namespace {

namespace portable = tarvine::portable;

constexpr char clientGreeting[] = "hello, synctracker!";
constexpr char editorGreeting[] = "hello, demo!";
constexpr size_t editorGreetingSize = sizeof editorGreeting - 1;
constexpr uint32_t retryMilliseconds = 1000;

enum Command : uint8_t { SetKey = 0, DeleteKey = 1, GetTrack = 2, SetRow = 3, Pause = 4, SaveTracks = 5 };

// Built by shifts, so the result does not depend on the machine's byte order: 00 00 01 02 gives
// 258. The shifted bytes are widened first, because 128 or more shifted by 24 would not fit a
// signed int.
uint32_t readU32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void appendU32(std::vector<uint8_t>& out, uint32_t v) {
    out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                           static_cast<uint8_t>(v)});
}

// Bytes a command takes with its payload, or 0 for an unknown command.
size_t commandSize(uint8_t command) {
    // The sizes count the command byte too: 14 for SetKey, 2 for Pause. GetTrack is only sent, so
    // receiving it counts as unknown.
    switch (command) {
        case SetKey: return 1 + 4 + 4 + 4 + 1;
        case DeleteKey: return 1 + 4 + 4;
        case SetRow: return 1 + 4;
        case Pause: return 1 + 1;
        case SaveTracks: return 1;
        default: return 0;
    }
}

}  // namespace

std::string SyncClient::setAddress(const std::string& address) {
    text = address;
    // The last colon splits the text: "localhost:1339" gives host localhost and port 1339; without
    // a colon all of it is the host.
    size_t colon = address.rfind(':');
    host = colon == std::string::npos ? address : address.substr(0, colon);
    port = defaultPort;
    if (colon != std::string::npos) {
        std::optional<int64_t> number = parseInteger(address.substr(colon + 1));
        if (!number || *number < 1 || *number > 65535) {
            return "the sync editor's port in '" + shortened(address) + "' is not a number from 1 to 65535";
        }
        port = static_cast<uint16_t>(*number);
    }
    if (host.empty()) {
        return "the sync editor's address '" + shortened(address) + "' names no host; expected host:port";
    }
    return {};
}

void SyncClient::poll(uint32_t now) {
    if (host.empty()) {
        return;
    }
    // The signed difference stays right when the millisecond counter wraps: a try at 4294967000
    // sets nextTry to 704, and at 4294967100 the difference is -900, so the next is not yet due.
    // Before the first try and after reconnect, tried is false and nextTry is ignored.
    if (state == State::Idle && (!tried || static_cast<int32_t>(now - nextTry) >= 0)) {
        startConnect(now);
    }
    if (state == State::Resolving && !lookup.pending()) {
        addresses = lookup.take();
        nextAddress = 0;
        if (addresses.empty()) {
            return drop("the sync editor's host '" + shortened(host) + "' is not known");
        }
        connectNext();
    }
    if (state == State::Connecting) {
        finishConnect();
    }
    if (state == State::Greeting || state == State::Ready) {
        flush();
        receive();
    }
    if (peerClosed) {
        return drop("the sync editor at " + text + " went away");
    }
    // connectStarted is set once per try, so the lookup, all the addresses of the host and the
    // greeting share one limit of 3 s. The unsigned difference also survives a wrap.
    if (state == State::Resolving && now - connectStarted >= greetingLimitMilliseconds) {
        drop("the sync editor's host '" + shortened(host) + "' was not found within " +
             std::to_string(greetingLimitMilliseconds / 1000) + " s");
    } else if ((state == State::Connecting || state == State::Greeting) &&
               now - connectStarted >= greetingLimitMilliseconds) {
        drop("the peer at " + text + " did not greet as a sync editor within " +
             std::to_string(greetingLimitMilliseconds / 1000) + " s");
    }
}

// The editor's greeting, once all of it is here; then the tracks are asked for.
void SyncClient::greet() {
    if (incoming.size() < editorGreetingSize) {
        return;
    }
    if (std::memcmp(incoming.data(), editorGreeting, editorGreetingSize) != 0) {
        return drop("the peer at " + text + " did not greet as a sync editor");
    }
    incoming.erase(incoming.begin(), incoming.begin() + editorGreetingSize);
    state = State::Ready;
    lastProblem.clear();
    // The order of these requests sets the numbers in the editor's commands: the name at index 2
    // becomes track 2.
    for (const std::string& name : trackNames) {
        std::vector<uint8_t> request{GetTrack};
        appendU32(request, static_cast<uint32_t>(name.size()));
        request.insert(request.end(), name.begin(), name.end());
        queue(request);
    }
    flush();
    listener.syncState(true, "connected to the sync editor at " + text);
}

void SyncClient::startConnect(uint32_t now) {
    tried = true;
    // Counted from the start of the try, not from its failure, so a try that lasted longer than 1
    // s is followed by another at the next poll.
    nextTry = now + retryMilliseconds;
    connectStarted = now;
    state = State::Resolving;
    lookup.start(host, port);
}

// Connects to the next address the host has; when none is left, the
// connection is given up until the next try.
void SyncClient::connectNext() {
    int problem = portable::connectionRefused();
    // nextAddress stays at the address under way, so that finishConnect can move on to the one
    // after it. Only failures known at once are seen here; a later refusal shows up in
    // finishConnect.
    for (; nextAddress < addresses.size(); ++nextAddress) {
        const HostLookup::Address& to = addresses[nextAddress];
        socket = portable::openStreamSocket(to.family);
        if (socket == portable::kNoSocket) {
            problem = portable::lastSocketProblem();
            continue;
        }
        if (portable::startConnecting(socket, reinterpret_cast<const sockaddr*>(&to.address), to.size) !=
            portable::Progress::Failed) {
            state = State::Connecting;
            return;
        }
        problem = portable::lastSocketProblem();
        portable::closeSocket(socket);
        socket = portable::kNoSocket;
    }
    drop("no sync editor answers at " + text + " (" + portable::socketProblemText(problem) + ")");
}

void SyncClient::finishConnect() {
    int problem = 0;
    portable::Progress made = portable::connectFinished(socket, problem);
    if (made == portable::Progress::Waiting) {
        return;   // still connecting
    }
    if (made == portable::Progress::Failed) {
        portable::closeSocket(socket);
        socket = portable::kNoSocket;
        if (++nextAddress < addresses.size()) {
            return connectNext();
        }
        return drop("no sync editor answers at " + text + " (" + portable::socketProblemText(problem) + ")");
    }
    state = State::Greeting;
    incoming.clear();
    outgoing.clear();
    queue(std::vector<uint8_t>(clientGreeting, clientGreeting + sizeof clientGreeting - 1));
}

void SyncClient::drop(const std::string& why) {
    // Taken before state is overwritten: the loss of a working connection is told even when its
    // text equals lastProblem. An empty reason, as the destructor and reconnect give, tells the
    // listener nothing.
    bool wasReady = state == State::Ready;
    lookup.cancel();
    if (socket != portable::kNoSocket) {
        portable::closeSocket(socket);
        socket = portable::kNoSocket;
    }
    state = State::Idle;
    peerClosed = false;
    incoming.clear();
    outgoing.clear();
    // Each problem is told once, not every second while it lasts.
    if (!why.empty() && (wasReady || why != lastProblem)) {
        lastProblem = why;
        listener.syncState(false, why);
    }
}

void SyncClient::queue(const std::vector<uint8_t>& bytes) {
    // Tested before the insert, so outgoing never holds more than bufferLimit, which is 1048576
    // bytes.
    if (outgoing.size() + bytes.size() > bufferLimit) {
        return drop("the sync editor at " + text + " reads nothing; connection dropped");
    }
    outgoing.insert(outgoing.end(), bytes.begin(), bytes.end());
}

void SyncClient::flush() {
    while (!outgoing.empty() && socket != portable::kNoSocket) {
        size_t sent = 0;
        portable::Progress progress = portable::sendSome(socket, outgoing.data(), outgoing.size(), sent);
        if (progress == portable::Progress::Done) {
            // The socket may take only a part; the rest moves to the front and is tried again at
            // once, until Waiting leaves it for a later flush.
            outgoing.erase(outgoing.begin(), outgoing.begin() + static_cast<std::ptrdiff_t>(sent));
        } else if (progress == portable::Progress::Waiting) {
            return;
        } else {
            return drop("the sync editor at " + text + " went away");
        }
    }
}

// Reads in steps, handing on the commands of each step before the next, so
// no more than a step and the part of a command stay buffered.
void SyncClient::receive() {
    constexpr size_t step = 16 * 1024;
    size_t left = readBudget;
    while (socket != portable::kNoSocket && left > 0 && (state == State::Greeting || state == State::Ready)) {
        size_t kept = incoming.size();
        incoming.resize(kept + std::min(step, left));
        size_t got = 0;
        portable::Progress progress = portable::receiveSome(socket, incoming.data() + kept, incoming.size() - kept, got);
        incoming.resize(kept + got);
        if (progress == portable::Progress::Done) {
            left -= got;
            if (state == State::Greeting) {
                greet();
            }
            // Not an else: greet may just have made the state Ready, with commands already waiting
            // behind the greeting.
            if (state == State::Ready) {
                parse();
            }
        } else if (progress == portable::Progress::Waiting) {
            return;
        } else {
            peerClosed = true;   // what came before the end was read
            return;
        }
    }
}

void SyncClient::parse() {
    size_t at = 0;
    while (at < incoming.size() && state == State::Ready) {
        // p points into incoming, which a callback can empty by way of drop, so nothing may read
        // through it after the call.
        const uint8_t* p = incoming.data() + at;
        size_t size = commandSize(p[0]);
        if (size == 0) {
            // No length to skip by: the stream cannot be read on.
            return drop("the sync editor at " + text + " sent an unknown command (" + std::to_string(p[0]) +
                        "); connection dropped");
        }
        // at still marks the start of the partial command, so the erase below keeps it whole; it
        // is 13 bytes at most.
        if (incoming.size() - at < size) {
            break;   // the rest comes with a later read
        }
        // Moved on before the values are judged, so a packet refused below is skipped and not read
        // again.
        at += size;
        uint32_t track = size >= 5 ? readU32(p + 1) : 0;
        switch (p[0]) {
            case SetKey: {
                uint32_t bits = readU32(p + 9);
                float value;
                std::memcpy(&value, &bits, sizeof value);
                if (track < trackNames.size() && std::isfinite(value) && p[13] <= 3) {
                    listener.syncKey(track, readU32(p + 5), value, p[13]);
                }
                break;
            }
            case DeleteKey:
                if (track < trackNames.size()) {
                    listener.syncDeleteKey(track, readU32(p + 5));
                }
                break;
            case SetRow:
                listener.syncRow(readU32(p + 1));
                break;
            case Pause:
                listener.syncPause(p[1] != 0);
                break;
            case SaveTracks:
                listener.syncSave();
                break;
        }
    }
    // After a drop inside the loop incoming is already empty and at no longer fits it, so the
    // erase must not run.
    if (state == State::Ready) {
        incoming.erase(incoming.begin(), incoming.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

void SyncClient::sendRow(uint32_t row) {
    if (state != State::Ready) {
        return;
    }
    std::vector<uint8_t> command{SetRow};
    appendU32(command, row);
    queue(command);
    flush();
}

}  // namespace demoxml
