// SyncClient: the connection to a sync editor (the demo scene's sync
// trackers), a TCP client to the address the script or --sync names. It
// speaks the editors' protocol: the greeting "hello, synctracker!" answered
// by "hello, demo!", then commands of one byte and big-endian fields:
//   0 set key     track u32, row u32, value f32, interpolation u8   (editor to demo)
//   1 delete key  track u32, row u32                                (editor to demo)
//   2 get track   name length u32, name                             (demo to editor)
//   3 set row     row u32                                           (both ways)
//   4 pause       flag u8                                           (editor to demo)
//   5 save tracks                                                   (editor to demo)
// Track numbers are the order of the demo's get-track requests. Everything
// is non-blocking and polled once a frame; each poll reads and hands on at
// most readBudget bytes, the rest waiting in the socket for the next frame,
// so a burst of any length arrives whole without holding a frame. A packet
// that does not fit (an unknown command, a track or interpolation out of
// range, a value that is no finite number) is dropped, and the connection
// with it when the stream cannot be read on. A peer that does not connect
// and greet within greetingLimitMilliseconds is given up (each address of
// its host in turn; the name is looked up without waiting), and a lost or
// refused connection is tried again each second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "HostLookup.h"
#include "Sockets.h"

namespace demoxml {

class SyncListener {
public:
    virtual void syncKey(uint32_t track, uint32_t row, float value, uint8_t interpolation) = 0;
    virtual void syncDeleteKey(uint32_t track, uint32_t row) = 0;
    virtual void syncRow(uint32_t row) = 0;
    virtual void syncPause(bool paused) = 0;
    virtual void syncSave() = 0;
    // Connected (and greeted) or lost; `why` says what happened, for the log and the overlay.
    virtual void syncState(bool connected, const std::string& why) = 0;

protected:
    ~SyncListener() = default;
};

class SyncClient {
public:
    static constexpr uint16_t defaultPort = 1338;
    static constexpr size_t bufferLimit = 1 << 20;   // bytes waiting to be sent
    static constexpr size_t readBudget = 256 * 1024;  // bytes read and handed on in one poll
    static constexpr uint32_t greetingLimitMilliseconds = 3000;

    SyncClient(SyncListener& listener) : listener(listener) {}
    ~SyncClient() { drop(""); }
    SyncClient(const SyncClient&) = delete;
    SyncClient& operator=(const SyncClient&) = delete;

    // "host:port" or "host" (port 1338); an empty text on success, else why not.
    std::string setAddress(const std::string& address);
    const std::string& address() const { return text; }
    // The tracks to ask for, by name, in track-number order.
    void setTracks(std::vector<std::string> names) { trackNames = std::move(names); }
    bool connected() const { return state == State::Ready; }

    // Once a frame: connects when due, sends what waits, reads and hands on commands.
    void poll(uint32_t nowMilliseconds);
    void sendRow(uint32_t row);
    // Ends the connection and connects again at the next poll (the tracks to ask for changed).
    void reconnect() {
        drop("");
        tried = false;
    }

private:
    enum class State { Idle, Resolving, Connecting, Greeting, Ready };

    void startConnect(uint32_t now);
    void connectNext();
    void finishConnect();
    void drop(const std::string& why);
    void flush();
    void receive();
    void greet();
    void parse();
    void queue(const std::vector<uint8_t>& bytes);

    SyncListener& listener;
    std::string text;
    std::string host;
    uint16_t port = defaultPort;
    std::vector<std::string> trackNames;
    State state = State::Idle;
    HostLookup lookup;
    std::vector<HostLookup::Address> addresses;
    size_t nextAddress = 0;   // the address being connected to
    tarvine::portable::Socket socket = tarvine::portable::kNoSocket;
    uint32_t nextTry = 0;
    uint32_t connectStarted = 0;   // when the connection now being made was begun
    bool tried = false;
    bool peerClosed = false;   // the editor ended the stream; read to its end, then dropped
    std::vector<uint8_t> incoming;
    std::vector<uint8_t> outgoing;
    std::string lastProblem;
};

}  // namespace demoxml
