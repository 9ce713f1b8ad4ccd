// TrackWriter: the tracks as the sync editor left them, written back into
// the script text. Only a track whose keys differ from the script's is
// written anew; everything else of the script stays byte for byte, and so
// does each key of a rewritten track that the editor left as it was. New
// keys go in rows when the script gives a tempo, else in seconds, their
// numbers in the shortest form that reads back the same, the default
// interpolation left out. The text is read back by the script reader, and
// every value checked against its parameter's range, before anything is
// written: a save the script could not hold writes nothing.
#pragma once

#include <string>
#include <vector>

#include "Script.h"
#include "TrackRules.h"
#include "Tracks.h"

namespace demoxml {

struct TrackSave {
    enum class Outcome { Saved, Unchanged, Beside, Refused, Failed };
    Outcome outcome = Outcome::Failed;
    std::string message;               // the log line, without its level
    std::string text;                  // Saved: the script as written
    std::vector<TrackEntry> tracks;    // Saved: its tracks, as the reader reads them there
};

// The editor's save (`tracks` in the order of script.tracks). The script on disk must still be the text it was read
// (or last saved) as, compared by content; else the tracks go to
// SCRIPT.tracks.xml beside it, to paste by hand.
TrackSave saveTracks(const std::string& scriptName, const std::string& scriptText, const Script& script,
                     const std::vector<LiveTrack>& tracks);

// Writes the file whole or not at all (a temporary file beside it, renamed
// over it); empty on success, else why not.
std::string replaceFile(const std::string& path, const std::string& contents);

}  // namespace demoxml
