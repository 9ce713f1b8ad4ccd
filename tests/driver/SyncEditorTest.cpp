// The driver against a small sync editor of our own (a socket server on
// 127.0.0.1 speaking the editors' protocol), in whole runs of the real
// tarvine: connect and greet, edit a key, pause and set the row, save the
// tracks into the script, survive a bad packet and an editor that restarts.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "DriverRun.h"
#include "support/LoopbackListener.h"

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
        listener = tarvine::test::listenOnLoopback(port);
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

    // Takes the demo's connection and reads its greeting, but never answers it.
    bool acceptSilently() {
        hangUp();
        peer = ::accept(listener, nullptr, nullptr);
        return peer >= 0 && receive(19) == "hello, synctracker!";
    }

    static std::string keyCommand(uint32_t track, uint32_t row, float value, uint8_t kind = 0) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bytes(0) + u32(track) + u32(row) + u32(bits) + bytes(kind);
    }
    void setKey(uint32_t track, uint32_t row, float value, uint8_t kind) { send(keyCommand(track, row, value, kind)); }
    void deleteKey(uint32_t track, uint32_t row) { send(bytes(1) + u32(track) + u32(row)); }
    void setRow(uint32_t row) { send(bytes(3) + u32(row)); }
    void pause(bool on) { send(bytes(4) + bytes(on ? 1 : 0)); }
    void save() { send(bytes(5)); }
    void send(const std::string& data) {
        for (size_t sent = 0; sent < data.size();) {
            ssize_t n = ::send(peer, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }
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

namespace {

// A script for the probe effect "p" with a sync editor at `port`, keyed in
// rows at 8 a second (120 beats a minute, 4 rows a beat).
std::string syncedScript(uint16_t port, const std::string& tracks, const std::string& end = "1") {
    return "<demo><options fixedframerate=\"50\"/>\n" + std::string(probeModule) + "<sync editor=\"127.0.0.1:" +
           std::to_string(port) + "\"/>\n<tempo bpm=\"120\" rowsperbeat=\"4\"/>\n"
           "<effect class=\"probe\" name=\"p\" bank=\"0\"/>\n" + tracks + "<timeline end=\"" + end + "\"/></demo>\n";
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The text of the <track> element for this parameter in a saved script.
std::string trackText(const std::string& script, const std::string& parameter) {
    size_t begin = script.find("<track effect=\"p\" param=\"" + parameter + "\"");
    size_t end = script.find("</track>", begin);
    return begin == std::string::npos || end == std::string::npos ? std::string() : script.substr(begin, end - begin);
}

}  // namespace

// A delete names one key: for a row without one it changes nothing (the
// speed track keeps its four keys and the clock runs), and a save writes
// back only the tracks the editor changed, each key it left keeping its
// unit, spelling and attributes, new numbers in their shortest form.
TEST_F(DriverRun, SyncDeletesTouchOnlyTheirKeyAndASaveRewritesOnlyWhatTheEditorChanged) {
    TestEditor editor;
    const std::string valueTrack = "<track effect=\"p\" param=\"value\">\n"
                                   "  <key row=\"0\" value=\"1\" interpolation=\"step\"/>\n"
                                   "  <key time=\"2\" value=\"0.6\" interpolation=\"linear\"/>\n"
                                   "  <key row=\"32\" value=\"3\"/>\n"
                                   "  <key time=\"46\" value=\"4\"/>\n"
                                   "</track>\n";
    const std::string speedTrack = "<track effect=\"kernel\" param=\"speed\"><key time=\"0\" value=\"1\"/><key time=\"0.5\" "
                                   "value=\"1\"/><key time=\"1\" value=\"1\"/><key time=\"46\" value=\"1\"/></track>\n";
    const std::string onTrack = "<track effect=\"p\" param=\"on\">\n  <key row=\"0\" value=\"0\"/>\n</track>\n";
    std::string script = syncedScript(editor.port, valueTrack + speedTrack + onTrack);
    std::future<RunResult> show = std::async(std::launch::async, [&] { return run(script); });

    ASSERT_TRUE(editor.accept());
    EXPECT_EQ(editor.trackRequest(), "p:value");
    EXPECT_EQ(editor.trackRequest(), "kernel:speed");
    EXPECT_EQ(editor.trackRequest(), "p:on");
    editor.pause(true);
    editor.deleteKey(1, 3);   // no key at row 3 of either track
    editor.deleteKey(0, 3);
    editor.save();
    editor.deleteKey(0, 32);   // the script's own key at row 32
    editor.setKey(2, 8, 0.6f, 1);
    editor.save();
    editor.pause(false);

    RunResult result = show.get();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(logHas("sync: no track changed since script.txt was read or saved; nothing written")) << log;
    EXPECT_TRUE(logHas("sync: the tracks are saved in script.txt")) << log;
    std::string expected = syncedScript(editor.port,
                                        "<track effect=\"p\" param=\"value\">\n"
                                        "  <key row=\"0\" value=\"1\" interpolation=\"step\"/>\n"
                                        "  <key time=\"2\" value=\"0.6\" interpolation=\"linear\"/>\n"
                                        "  <key time=\"46\" value=\"4\"/>\n"
                                        "</track>\n" +
                                            speedTrack +
                                            "<track effect=\"p\" param=\"on\">\n"
                                            "  <key row=\"8\" value=\"0.6\" interpolation=\"linear\"/>\n"
                                            "</track>\n");
    EXPECT_EQ(folder.readFile("script.txt"), expected);
    ASSERT_FALSE(renders().empty()) << log;
    EXPECT_GT(renders().back().time, 0.9f) << "the speed track kept its keys: the clock ran to the end\n" << log;
}

// Keys the script could not hold are refused as they arrive, one log line
// for each kind however many keys a burst brings (a value outside the
// parameter's range, a row past the last a script keeps, the key after the
// 100 000 a track holds); what was taken saves, and the saved script starts.
TEST_F(DriverRun, SyncKeysTheScriptCouldNotHoldAreRefusedAtTheWireAndNeverWritten) {
    TestEditor editor;
    std::string script = syncedScript(editor.port, "<track effect=\"p\" param=\"value\"><key row=\"0\" value=\"1\"/></track>\n",
                                      "0.5");
    std::future<RunResult> show = std::async(std::launch::async, [&] { return run(script); });

    ASSERT_TRUE(editor.accept());
    EXPECT_EQ(editor.trackRequest(), "p:value");
    editor.pause(true);
    editor.setKey(0, 4, 11.0f, 0);
    editor.setKey(0, 2000000000u, 1.0f, 0);
    std::string burst;
    for (uint32_t row = 0; row <= 100000; ++row) burst += TestEditor::keyCommand(0, row, 5.0f);
    editor.send(burst);
    editor.save();
    editor.pause(false);

    RunResult result = show.get();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(occurrences(log, "is refused, as the script could not hold it"), 3u) << log.substr(0, 4000);
    EXPECT_TRUE(logHas("WARNING sync: the key at row 4 of 'p:value' is refused, as the script could not hold it: "
                       "the key value 11 of track 'p:value' is out of range; expected 0 to 10"))
        << log.substr(0, 4000);
    EXPECT_TRUE(logHas("row 2000000000 is past the last row a script holds (1000000000)")) << log.substr(0, 4000);
    EXPECT_TRUE(logHas("the key at row 100000 of 'p:value' is refused, as the script could not hold it: the track "
                       "'p:value' holds at most 100000 keys"))
        << log.substr(0, 4000);
    EXPECT_TRUE(logHas("sync: the tracks are saved in script.txt")) << log.substr(0, 4000);
    std::string saved = folder.readFile("script.txt");
    EXPECT_EQ(occurrences(saved, "<key "), 100000u);
    EXPECT_EQ(saved.find("value=\"11\""), std::string::npos);
    EXPECT_EQ(saved.find("row=\"100000\""), std::string::npos);

    RunResult again = folder.run({}, {}, 30);
    log = folder.readFile("log.txt");
    EXPECT_EQ(again.exitStatus, 0) << log.substr(0, 4000);
    ASSERT_FALSE(renders().empty()) << "the saved script starts\n" << log.substr(0, 4000);
    EXPECT_EQ(renders().back().value, 5.0f);
}

// A save the script could not read back (a track left without keys) writes
// nothing and says so; the next save, once the track has a key again, goes
// into the script itself: nothing touched it in between.
TEST_F(DriverRun, SyncSaveThatCannotBeWrittenWholeWritesNothingAndTheNextGoesToTheScript) {
    TestEditor editor;
    const std::string valueTrack = "<track effect=\"p\" param=\"value\"><key time=\"0.25\" value=\"2\"/></track>\n";
    std::string script = syncedScript(editor.port, valueTrack + "<track effect=\"p\" param=\"on\"><key row=\"0\" value=\"0\"/></track>\n");
    std::future<RunResult> show = std::async(std::launch::async, [&] { return run(script); });

    ASSERT_TRUE(editor.accept());
    EXPECT_EQ(editor.trackRequest(), "p:value");
    EXPECT_EQ(editor.trackRequest(), "p:on");
    editor.pause(true);
    editor.setKey(1, 0, 1.0f, 0);
    editor.deleteKey(1, 0);
    editor.save();
    editor.setKey(1, 8, 1.0f, 0);
    editor.save();
    editor.pause(false);

    RunResult result = show.get();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(logHas("ERROR sync: the tracks are not saved: the script would not read back (line 7: the track "
                       "'p:on' has no <key>); script.txt is left as it was"))
        << log;
    EXPECT_TRUE(logHas("sync: the tracks are saved in script.txt")) << log;
    EXPECT_FALSE(logHas("changed on disk")) << log;
    EXPECT_FALSE(folder.exists("script.txt.tracks.xml"));
    EXPECT_EQ(folder.readFile("script.txt"),
              syncedScript(editor.port, valueTrack + "<track effect=\"p\" param=\"on\">\n  <key row=\"8\" value=\"1\"/>\n</track>\n"));
}

// A burst of 1.6 MB (60 000 keys in descending rows for one track, 55 000
// for another) arrives whole, in order, and saves whole.
TEST_F(DriverRun, SyncBurstsOfKeysArriveWholeInAnyOrder) {
    TestEditor editor;
    std::string script = syncedScript(editor.port,
                                      "<track effect=\"p\" param=\"value\"><key row=\"0\" value=\"1\"/></track>\n"
                                      "<track effect=\"p\" param=\"progress\"><key row=\"0\" value=\"0\"/></track>\n",
                                      "0.5");
    std::future<RunResult> show = std::async(std::launch::async, [&] { return run(script); });

    ASSERT_TRUE(editor.accept());
    EXPECT_EQ(editor.trackRequest(), "p:value");
    EXPECT_EQ(editor.trackRequest(), "p:progress");
    editor.pause(true);
    std::string burst;
    for (uint32_t row = 60000; row-- > 0;) burst += TestEditor::keyCommand(0, row, static_cast<float>(row % 10));
    for (uint32_t row = 0; row < 55000; ++row) burst += TestEditor::keyCommand(1, row, 0.5f);
    ASSERT_GT(burst.size(), 1536u * 1024u);
    editor.send(burst);
    editor.save();
    editor.pause(false);

    RunResult result = show.get();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(logHas("sync: the tracks are saved in script.txt")) << log.substr(0, 4000);
    EXPECT_FALSE(logHas("connection dropped")) << log.substr(0, 4000);
    std::string saved = folder.readFile("script.txt");
    std::string value = trackText(saved, "value");
    EXPECT_EQ(occurrences(value, "<key "), 60000u);
    EXPECT_EQ(occurrences(trackText(saved, "progress"), "<key "), 55000u);
    long expectedRow = 0;
    for (size_t at = value.find("<key row=\""); at != std::string::npos; at = value.find("<key row=\"", at + 1)) {
        ASSERT_EQ(std::strtol(value.c_str() + at + 10, nullptr, 10), expectedRow) << "rows ascend, each once";
        ++expectedRow;
    }
}

// A peer that takes the connection but never greets is given up after the
// greeting's time limit, and the demo connects again; the show never waits
// on it. The host is a name, looked up without waiting (with each of its
// addresses tried: the editor listens on IPv4 only).
TEST_F(DriverRun, SyncPeerThatNeverGreetsIsGivenUpAndTriedAgain) {
    TestEditor editor;
    std::string script = "<demo>\n" + std::string(probeModule) + "<sync editor=\"localhost:" + std::to_string(editor.port) +
                         "\"/>\n<effect class=\"probe\" name=\"p\" bank=\"0\"/>\n"
                         "<track effect=\"p\" param=\"value\"><key time=\"0\" value=\"1\"/></track>\n"
                         "<timeline end=\"7\"/></demo>\n";
    std::future<RunResult> show = std::async(std::launch::async, [&] { return run(script); });

    ASSERT_TRUE(editor.acceptSilently());
    ASSERT_TRUE(editor.accept()) << "the demo gave the silent peer up and connected again";
    EXPECT_EQ(editor.trackRequest(), "p:value");
    editor.hangUp();

    RunResult result = show.get();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(logHas("WARNING sync: the peer at localhost:" + std::to_string(editor.port) +
                       " did not greet as a sync editor within 3 s"))
        << log;
    EXPECT_TRUE(logHas("sync: connected to the sync editor at localhost:")) << log;
    std::vector<Render> seen = renders();
    ASSERT_GE(seen.size(), 2u) << log;
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_LT(seen[i].time - seen[i - 1].time, 1.0f) << "a frame waited on the link at " << seen[i].time;
    }
}

// Six tracks of 100 000 keys each: every key fits, but the script they make
// is past the 16 MiB the reader takes, so the save writes nothing.
TEST_F(DriverRun, SyncSaveOfAScriptPastItsSizeWritesNothing) {
    TestEditor editor;
    struct Track {
        const char* effect;
        const char* parameter;
        float value;
    };
    const Track tracks[] = {{"p", "value", 5.0f},  {"p", "stall", -1.0f}, {"p", "progress", 0.5f},
                            {"p", "seek", -1.0f},  {"p", "on", 1.0f},     {"kernel", "speed", 1.0f}};
    std::string elements;
    for (const Track& t : tracks) {
        elements += std::string("<track effect=\"") + t.effect + "\" param=\"" + t.parameter + "\"><key row=\"0\" value=\"" +
                    (t.value < 0 ? "-1" : "1") + "\"/></track>\n";
    }
    std::string script = syncedScript(editor.port, elements, "0.5");
    std::future<RunResult> show = std::async(std::launch::async, [&] { return run(script); });

    ASSERT_TRUE(editor.accept());
    for (const Track& t : tracks) EXPECT_EQ(editor.trackRequest(), std::string(t.effect) + ":" + t.parameter);
    editor.pause(true);
    std::string burst;
    for (uint32_t track = 0; track < 6; ++track) {
        for (uint32_t row = 0; row < 100000; ++row) burst += TestEditor::keyCommand(track, row, tracks[track].value);
    }
    editor.send(burst);
    editor.save();
    editor.pause(false);

    RunResult result = show.get();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_FALSE(logHas("is refused")) << log.substr(0, 4000);
    EXPECT_TRUE(logHas("ERROR sync: the tracks are not saved: the script would not read back (line 1: the script is "
                       "larger than 16 MiB); script.txt is left as it was"))
        << log.substr(0, 4000);
    EXPECT_EQ(folder.readFile("script.txt"), script);
}
