// EditorLink: the demo's side of a sync editor session. It asks the editor
// for every track (named effect:param, kernel:speed for the speed), takes
// the editor's keys in place of the script's (a track is the editor's from
// the first key it sends for it after each connection), follows the
// editor's row and pause, sends the row while playing, and on the editor's
// save writes the tracks back into the script.
//
// A key the script could not hold (a value outside the parameter's range, a
// row past the last the script keeps, one key more than a track holds) is
// refused as it arrives: a line in the log and the problem on the overlay.
// A delete takes away the key at exactly its row, and nothing when there is
// none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "KernelInterface.h"
#include "SyncClient.h"
#include "TrackRules.h"
#include "Tracks.h"
#include "Transport.h"

namespace demoxml {

class EditorLink : public SyncListener {
public:
    EditorLink(KernelInterface& kernel, Transport& transport, std::vector<LiveTrack>& tracks)
        : kernel(kernel), transport(transport), tracks(tracks), client(*this) {}

    // What the session tells the driver: the editor's save, and a refused edit for the overlay.
    struct Host {
        std::function<void()> save;
        std::function<void(const std::string&)> problem;
    };
    // Starts the session; an empty text on success, else what is wrong with the address.
    std::string start(const std::string& address, KeyUnits units, Host host);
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
    // Why the script could not hold a key: its value, its row, or one key too many.
    enum class Refusal : uint8_t { None, Value, Row, Count };
    LiveTrack& owned(uint32_t track);
    Refusal refusal(uint32_t track, uint32_t row, float value, std::string& problem) const;
    void refuse(uint32_t track, uint32_t row, Refusal kind, const std::string& problem);
    void settleTracks();

    KernelInterface& kernel;
    Transport& transport;
    std::vector<LiveTrack>& tracks;
    SyncClient client;
    KeyUnits units;
    Host host;
    std::vector<bool> editorOwns;   // by track: the editor's keys have replaced the script's
    int64_t rowSent = -1;
    std::string lastState;
    // The refusals logged in this poll, by track and kind: a burst of keys refused alike is one line.
    std::vector<std::pair<uint32_t, Refusal>> refusedThisPoll;
};

}  // namespace demoxml
