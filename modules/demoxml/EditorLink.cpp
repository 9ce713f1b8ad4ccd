/*
 * Keeps a sync editor and the demo's live tracks in step. poll runs the client and sends the
 * current row; the sync callbacks change the shared tracks, the transport and the state text.
 * Callbacks name a track by its position in the shared vector, so the names sent and the ownership
 * flags keep its order.
 */
#include "EditorLink.h"

#include <cmath>

#include "windows.h"

namespace demoxml {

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

std::string EditorLink::start(const std::string& address, float rows, std::function<void()> save) {
    std::string problem = client.setAddress(address);
    if (!problem.empty()) {
        return problem;
    }
    rowsPerSecond = rows;
    saveTracks = std::move(save);
    // The address must be set first: active() reads it, and tracksChanged does nothing without
    // one.
    tracksChanged();
    lastState = "connecting to the sync editor at " + address;
    client.poll(GetTickCount());
    return {};
}

void EditorLink::poll() {
    if (!active()) {
        return;
    }
    client.poll(GetTickCount());
    if (client.connected() && !transport.paused()) {
        // Floors, so a row counts from its start: at 16 rows a second, 1.53 s is 24.48, row 24.
        // Before time 0 the row is negative and is not sent.
        int64_t row = static_cast<int64_t>(std::floor(static_cast<double>(kernel.getTime()) * rowsPerSecond));
        if (row != rowSent && row >= 0) {
            rowSent = row;
            client.sendRow(static_cast<uint32_t>(row));
        }
    }
}

LiveTrack& EditorLink::owned(uint32_t track) {
    // The first key or deletion after a connection empties the script's keys; later ones edit what
    // the editor has sent.
    if (!editorOwns[track]) {
        editorOwns[track] = true;
        tracks[track].keys.clear();
    }
    return tracks[track];
}

void EditorLink::syncKey(uint32_t track, uint32_t row, float value, uint8_t interpolation) {
    owned(track).setKey({timeOf(row), value, static_cast<Interpolation>(interpolation), {}});
}

void EditorLink::syncDeleteKey(uint32_t track, uint32_t row) { owned(track).deleteKey(timeOf(row)); }

void EditorLink::syncRow(uint32_t row) {
    rowSent = row;   // the editor knows it already
    transport.seek(timeOf(row));
}

void EditorLink::syncPause(bool paused) { transport.setPaused(paused); }

void EditorLink::syncSave() {
    if (saveTracks) {
        saveTracks();
    }
}

void EditorLink::syncState(bool connected, const std::string& why) {
    lastState = why;
    if (connected) {
        editorOwns.assign(tracks.size(), false);   // the editor sends its keys again
        // No real row is -1, so the next poll while playing sends the row even if it has not
        // moved.
        rowSent = -1;
        kernel.log("sync: %s", why.c_str());
    } else {
        kernel.log("WARNING sync: %s; the tracks play as they are, and the editor is tried again each second", why.c_str());
    }
}

}  // namespace demoxml
