// The driver against a small sync editor of our own (a socket server on
// 127.0.0.1 speaking the editors' protocol), in whole runs of the real
// tarvine: connect and greet, edit a key, pause and set the row, save the
// tracks into the script, survive a bad packet and an editor that restarts.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "DriverRun.h"

using tarvine::test::DriverRun;
using tarvine::test::probeModule;
using tarvine::test::Render;
using tarvine::test::RunResult;

namespace {

// The editor's end: one listening socket, one connection at a time, every
// wait bounded by a ten-second timeout.
class TestEditor {
public:
    TestEditor() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        listen(listener, 4);
        timeval wait{10, 0};
        setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~TestEditor() {
        hangUp();
        close(listener);
    }

    // Takes the demo's connection and greets it; false when none comes.
    bool accept() {
        hangUp();
        peer = ::accept(listener, nullptr, nullptr);
        if (peer < 0) return false;
        timeval wait{10, 0};
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (receive(19) != "hello, synctracker!") return false;
        send(std::string("hello, demo!"));
        return true;
    }

    // The name of the next track the demo asks for.
    std::string trackRequest() {
        std::string command = receive(5);
        while (command.size() == 5 && command[0] == 3) command = receive(5);   // rows sent while playing
        if (command.size() != 5 || command[0] != 2) return "?";
        uint32_t length = (uint8_t(command[1]) << 24) | (uint8_t(command[2]) << 16) | (uint8_t(command[3]) << 8) | uint8_t(command[4]);
        return receive(length);
    }

    void setKey(uint32_t track, uint32_t row, float value, uint8_t kind) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        send(bytes(0) + u32(track) + u32(row) + u32(bits) + bytes(kind));
    }
    void setRow(uint32_t row) { send(bytes(3) + u32(row)); }
    void pause(bool on) { send(bytes(4) + bytes(on ? 1 : 0)); }
    void save() { send(bytes(5)); }
    void send(const std::string& data) { ::send(peer, data.data(), data.size(), MSG_NOSIGNAL); }
    // Ends the connection as an editor that quits does: what it sent is
    // delivered (a socket closed with unread data would reset instead).
    void hangUp() {
        if (peer < 0) return;
        shutdown(peer, SHUT_WR);
        while (!receive(512).empty()) {
        }
        close(peer);
        peer = -1;
    }

    uint16_t port = 0;

private:
    static std::string bytes(uint8_t b) { return std::string(1, static_cast<char>(b)); }
    static std::string u32(uint32_t v) {
        return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
    }
    std::string receive(size_t count) {
        std::string got;
        char buffer[512];
        while (got.size() < count) {
            ssize_t n = recv(peer, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

    int listener = -1;
    int peer = -1;
};

}  // namespace

TEST_F(DriverRun, SyncEditorEditsSeeksPausesAndSavesAndTheShowOutlivesIt) {
    TestEditor editor;
    // 50 frames a second; the show ends at 6 s, which it reaches only once the editor resumes it.
    std::string script = "<demo><options fixedframerate=\"50\"/>\n" + std::string(probeModule) +
                         "<sync editor=\"127.0.0.1:" + std::to_string(editor.port) + "\"/>\n"
                         "<effect class=\"probe\" name=\"p\" bank=\"0\"/>\n"
                         "<!-- kept as it is -->\n"
                         "  <track effect=\"p\" param=\"value\"><key time=\"0\" value=\"1\"/></track>\n"
                         "<timeline end=\"6\"/></demo>\n";
    std::future<RunResult> show = std::async(std::launch::async, [&] { return run(script); });

    ASSERT_TRUE(editor.accept()) << "the demo connects and greets";
    EXPECT_EQ(editor.trackRequest(), "p:value");
    editor.setKey(0, 0, 7.0f, 0);
    editor.setKey(0, 32, 9.0f, 1);   // row 32: 1.92 s at 125 beats a minute, 8 rows a beat
    editor.pause(true);
    editor.setRow(80);               // 4.8 s
    editor.save();
    editor.hangUp();                 // the editor restarts
    ASSERT_TRUE(editor.accept()) << "the demo connects again";
    EXPECT_EQ(editor.trackRequest(), "p:value");
    editor.send(std::string(1, '\x09'));   // no such command: the demo drops the connection
    ASSERT_TRUE(editor.accept()) << "and comes back once more";
    editor.pause(false);

    RunResult result = show.get();
    EXPECT_EQ(result.exitStatus, 0);
    std::vector<Render> seen = renders();
    ASSERT_GE(seen.size(), 60u) << log;
    bool sawPausedAtRow = false;
    for (const Render& r : seen) {
        sawPausedAtRow = sawPausedAtRow || (r.time == 4.8f && r.step == 0.0f && r.value == 9.0f);
    }
    EXPECT_TRUE(sawPausedAtRow) << "paused at the editor's row, its later key in force\n" << log;
    EXPECT_GT(seen.back().time, 4.81f) << "played on after the editor's resume";
    EXPECT_TRUE(logHas("unknown command (9)")) << log;
    EXPECT_TRUE(logHas("sync: the tracks are saved in script.txt")) << log;
    std::string saved = folder.readFile("script.txt");
    EXPECT_NE(saved.find("<!-- kept as it is -->\n  <track effect=\"p\" param=\"value\">\n"
                         "    <key time=\"0\" value=\"7\"/>\n"
                         "    <key time=\"1.9200001\" value=\"9\" interpolation=\"linear\"/>\n  </track>\n<timeline"),
              std::string::npos)
        << saved;
}

TEST_F(DriverRun, WithoutAnEditorTheTracksPlayFromTheScript) {
    TestEditor editor;
    uint16_t closed = editor.port;
    editor.~TestEditor();
    new (&editor) TestEditor();   // a port where nothing listens any more
    RunResult result = run("<demo><options fixedframerate=\"50\"/>\n" + std::string(probeModule) +
                           "<sync editor=\"127.0.0.1:" + std::to_string(closed) + "\"/>\n"
                           "<effect class=\"probe\" name=\"p\" bank=\"0\"/>\n"
                           "<track effect=\"p\" param=\"value\"><key time=\"0\" value=\"3\"/></track>\n"
                           "<timeline end=\"0.5\"/></demo>\n");
    EXPECT_EQ(result.exitStatus, 0);
    ASSERT_FALSE(renders().empty()) << log;
    EXPECT_EQ(renders().back().value, 3.0f);
    EXPECT_TRUE(logHas("WARNING sync: no sync editor answers at 127.0.0.1:")) << log;
}
