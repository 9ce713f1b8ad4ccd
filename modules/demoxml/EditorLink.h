// EditorLink: the demo's side of a sync editor session. It asks the editor
// for every track (named effect:param, kernel:speed for the speed), takes
// the editor's keys in place of the script's (a track is the editor's from
// the first key it sends for it after each connection), follows the
// editor's row and pause, sends the row while playing, and on the editor's
// save writes the tracks back into the script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "KernelInterface.h"
#include "SyncClient.h"
#include "Tracks.h"
#include "Transport.h"

namespace demoxml {

class EditorLink : public SyncListener {
public:
    EditorLink(KernelInterface& kernel, Transport& transport, std::vector<LiveTrack>& tracks)
        : kernel(kernel), transport(transport), tracks(tracks), client(*this) {}

    // Starts the session; an empty text on success, else what is wrong with the address.
    std::string start(const std::string& address, float rowsPerSecond, std::function<void()> save);
    bool active() const { return !client.address().empty(); }
    bool connected() const { return client.connected(); }
    const std::string& state() const { return lastState; }
    // Once a frame, before it: the editor's commands, and the row while playing.
    void poll();
    // The tracks were made anew (the script was read again): the editor is asked for them again.
    void tracksChanged();

    // SyncListener.
    void syncKey(uint32_t track, uint32_t row, float value, uint8_t interpolation) override;
    void syncDeleteKey(uint32_t track, uint32_t row) override;
    void syncRow(uint32_t row) override;
    void syncPause(bool paused) override;
    void syncSave() override;
    void syncState(bool connected, const std::string& why) override;

private:
    float timeOf(uint32_t row) const { return static_cast<float>(static_cast<double>(row) / rowsPerSecond); }
    LiveTrack& owned(uint32_t track);

    KernelInterface& kernel;
    Transport& transport;
    std::vector<LiveTrack>& tracks;
    SyncClient client;
    double rowsPerSecond = 125.0 / 60.0 * 8.0;
    std::function<void()> saveTracks;
    std::vector<bool> editorOwns;   // by track: the editor's keys have replaced the script's
    int64_t rowSent = -1;
    std::string lastState;
};

}  // namespace demoxml
