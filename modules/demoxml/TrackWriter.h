// TrackWriter: the tracks as the sync editor left them, written back into
// the script text in place of the script's own <track> elements (everything
// else of the script stays byte for byte), keyed in rows when the script
// gives a tempo, else in seconds.
#pragma once

#include <string>
#include <vector>

#include "Script.h"
#include "Tracks.h"

namespace demoxml {

// One <track> element of this track, indented as the script's top level.
std::string trackElement(const TrackEntry& entry, const LiveTrack& track, const Script& script);

// The script text with every track element replaced; `tracks` in the order of script.tracks.
std::string scriptWithTracks(const std::string& text, const Script& script, const std::vector<LiveTrack>& tracks);

// Writes the file whole or not at all (a temporary file beside it, renamed over it).
bool replaceFile(const std::string& path, const std::string& contents);

}  // namespace demoxml
