/*
 * Carries a sync editor session in both directions. A poll lets the client pass the editor's
 * commands to the sync callbacks, settles the tracks, and then sends the row the kernel's time
 * falls on. Keys go through refusal before owned, so a refused key does not clear the script's
 * keys. Both directions share rowSent, which keeps a row that came from the editor from being sent
 * straight back.
 */
#include "EditorLink.h"

#include <algorithm>
#include <cmath>

#include "windows.h"

namespace demoxml {

// The names go out in the order of tracks, so the index a later key command carries picks the same
// entry in tracks and editorOwns.
void EditorLink::tracksChanged() {
    if (!active()) {
        return;
    }
    std::vector<std::string> names;
    for (const LiveTrack& track : tracks) {
        names.push_back(track.name);
    }
    client.setTracks(names);
    editorOwns.assign(tracks.size(), false);
    client.reconnect();
}

std::string EditorLink::start(const std::string& address, KeyUnits keyUnits, Host driver) {
    std::string problem = client.setAddress(address);
    if (!problem.empty()) {
        return problem;
    }
    // Set before tracksChanged and poll, since a command that arrives in that first poll already
    // uses them.
    units = keyUnits;
    host = std::move(driver);
    tracksChanged();
    lastState = "connecting to the sync editor at " + address;
    poll();
    return {};
}

void EditorLink::poll() {
    if (!active()) {
        return;
    }
    refusedThisPoll.clear();
    client.poll(GetTickCount());
    settleTracks();
    if (client.connected() && !transport.paused()) {
        // At 8 rows a second, 2.4 s gives 19.2 and so row 19. floor takes a time just below zero
        // to row -1, which is held back; a plain cast would make it row 0.
        int64_t row = static_cast<int64_t>(std::floor(static_cast<double>(kernel.getTime()) * units.rowsPerSecond));
        if (row != rowSent && row >= 0) {
            rowSent = row;
            client.sendRow(static_cast<uint32_t>(row));
        }
    }
}

void EditorLink::settleTracks() {
    for (LiveTrack& track : tracks) {
        track.settle();
    }
}

LiveTrack& EditorLink::owned(uint32_t track) {
    if (!editorOwns[track]) {
        editorOwns[track] = true;
        tracks[track].clearKeys();
    }
    return tracks[track];
}

EditorLink::Refusal EditorLink::refusal(uint32_t track, uint32_t row, float value, std::string& problem) const {
    const LiveTrack& live = tracks[track];
    if (problem = keyValueProblem(live.name, value, live.minimum, live.maximum); !problem.empty()) {
        return Refusal::Value;
    }
    if (problem = units.rowProblem(row); !problem.empty()) {
        return Refusal::Row;
    }
    // Until the track is the editor's, its keys are the script's and owned will clear them, so
    // they do not count. A key at a time already taken is not one more.
    if (editorOwns[track] && !live.hasKey(units.timeOf(row)) && live.keyCount() >= maximumTrackKeys) {
        problem = "the track '" + live.name + "' holds at most " + std::to_string(maximumTrackKeys) + " keys";
        return Refusal::Count;
    }
    return Refusal::None;
}

void EditorLink::refuse(uint32_t track, uint32_t row, Refusal kind, const std::string& problem) {
    std::string line = "the key at row " + std::to_string(row) + " of '" + tracks[track].name +
                       "' is refused, as the script could not hold it: " + problem;
    std::pair<uint32_t, Refusal> which{track, kind};
    // Forty bad values for one track in a poll give one log line, but each of them still reaches
    // host.problem.
    if (std::find(refusedThisPoll.begin(), refusedThisPoll.end(), which) == refusedThisPoll.end()) {
        refusedThisPoll.push_back(which);
        kernel.log("WARNING sync: %s", line.c_str());
    }
    if (host.problem) {
        host.problem("sync refused: " + problem);   // the why first: the overlay shows the start of it
    }
}

void EditorLink::syncKey(uint32_t track, uint32_t row, float value, uint8_t interpolation) {
    std::string problem;
    if (Refusal kind = refusal(track, row, value, problem); kind != Refusal::None) {
        return refuse(track, row, kind, problem);
    }
    TrackKey key;
    key.time = units.timeOf(row);
    key.value = value;
    key.interpolation = static_cast<Interpolation>(interpolation);
    key.row = row;
    owned(track).setKey(key);
}

void EditorLink::syncDeleteKey(uint32_t track, uint32_t row) { tracks[track].deleteKey(units.timeOf(row)); }

void EditorLink::syncRow(uint32_t row) {
    rowSent = row;   // the editor knows it already
    transport.seek(units.timeOf(row));
}

void EditorLink::syncPause(bool paused) { transport.setPaused(paused); }

void EditorLink::syncSave() {
    settleTracks();   // what came before the save is in it
    if (host.save) {
        host.save();
    }
}

void EditorLink::syncState(bool connected, const std::string& why) {
    lastState = why;
    if (connected) {
        editorOwns.assign(tracks.size(), false);   // the editor sends its keys again
        // No sent row is -1, so the present row goes out again even if it has not moved since the
        // last connection.
        rowSent = -1;
        kernel.log("sync: %s", why.c_str());
    } else {
        kernel.log("WARNING sync: %s; the tracks play as they are, and the editor is tried again each second", why.c_str());
    }
}

}  // namespace demoxml
