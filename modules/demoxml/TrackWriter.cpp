/*
 * Writes the live tracks back into the script file and leaves the text around them as it was.
 * saveTracks first compares the file with the text the script was read from, because the source
 * positions in the entries hold for that text alone; if it differs, the tracks go into a file
 * beside it. Otherwise compose splices the changed tracks into a copy and reads the result back,
 * and replaceFile puts it in place of the old file. Live tracks and script entries are paired by
 * index.
 */
#include "TrackWriter.h"

#include "FileCalls.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ScriptFiles.h"
#include "ScriptReader.h"
#include "Values.h"

namespace demoxml {
namespace {

const char* interpolationName(Interpolation kind) {
    switch (kind) {
        case Interpolation::Step: return "step";
        case Interpolation::Linear: return "linear";
        case Interpolation::Smooth: return "smooth";
        case Interpolation::Ramp: return "ramp";
    }
    return "step";
}

// The floats are compared exactly, so any edit, however small, counts as a change. The row and the
// source position are left out.
bool sameKey(const TrackKey& a, const TrackKey& b) {
    return a.time == b.time && a.value == b.value && a.interpolation == b.interpolation;
}

// The script's own key at the same time with the same value and interpolation, if any.
const TrackKey* scriptKey(const TrackEntry& entry, const TrackKey& key) {
    // The search needs the keys ordered by time, and only the first key at that time is compared.
    auto place = std::lower_bound(entry.keys.begin(), entry.keys.end(), key.time,
                                  [](const TrackKey& k, float t) { return k.time < t; });
    return place != entry.keys.end() && sameKey(*place, key) ? &*place : nullptr;
}

// The spaces and tabs before the element on its line; none when other text comes first.
std::string indentOf(const std::string& text, size_t begin) {
    size_t lineStart = text.rfind('\n', begin == 0 ? 0 : begin - 1);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    // A track behind two spaces gives those two spaces; when another element stands before it on
    // the line, the result is empty.
    std::string indent = text.substr(lineStart, begin - lineStart);
    return indent.find_first_not_of(" \t") == std::string::npos ? indent : std::string();
}

std::string newKey(const TrackKey& key, KeyUnits units) {
    std::string out = "<key ";
    if (units.inRows && key.row) {
        out += "row=\"" + std::to_string(*key.row) + "\"";
    } else {
        out += "time=\"" + shortestNumber(key.time) + "\"";
    }
    out += " value=\"" + shortestNumber(key.value) + "\"";
    // Step is written as no attribute at all, so the reader must take a missing interpolation as
    // step.
    if (key.interpolation != Interpolation::Step) {
        out += std::string(" interpolation=\"") + interpolationName(key.interpolation) + "\"";
    }
    return out + "/>";
}

bool placesFit(const std::string& text, const TrackEntry& entry) {
    // The start tag must end inside the element, and each key must lie between that tag and the
    // element's end; otherwise substr would cut out the wrong text or throw.
    if (entry.sourceBegin >= entry.openEnd || entry.openEnd > entry.sourceEnd || entry.sourceEnd > text.size()) {
        return false;
    }
    return std::all_of(entry.keys.begin(), entry.keys.end(), [&](const TrackKey& key) {
        return key.sourceBegin >= entry.openEnd && key.sourceBegin < key.sourceEnd && key.sourceEnd <= entry.sourceEnd;
    });
}

// Every key value inside its parameter's range: empty when so, else the first that is not.
std::string rangeProblem(const Script& script, const std::vector<LiveTrack>& tracks) {
    for (size_t i = 0; i < script.tracks.size() && i < tracks.size(); ++i) {
        for (const TrackKey& key : tracks[i].keys) {
            std::string problem = keyValueProblem(tracks[i].name, key.value, tracks[i].minimum, tracks[i].maximum);
            if (!problem.empty()) {
                return problem;
            }
        }
    }
    return {};
}

// Whether the track's keys are still the script entry's (time, value and interpolation).
bool sameKeys(const TrackEntry& entry, const LiveTrack& track) {
    return entry.keys.size() == track.keys.size() &&
           std::equal(entry.keys.begin(), entry.keys.end(), track.keys.begin(), sameKey);
}

// The <track> element of this track: the script's own start tag, then the
// keys (each the script's own text where the editor left it), indented as the track.
std::string trackElement(const std::string& text, const TrackEntry& entry, const LiveTrack& track, KeyUnits units) {
    std::string indent = indentOf(text, entry.sourceBegin);
    std::string out = text.substr(entry.sourceBegin, entry.openEnd - entry.sourceBegin);
    // Only the start tag and the keys are carried over; other text inside a changed track is not.
    for (const TrackKey& key : track.keys) {
        out += "\n" + indent + "  ";
        const TrackKey* kept = scriptKey(entry, key);
        out += kept != nullptr ? text.substr(kept->sourceBegin, kept->sourceEnd - kept->sourceBegin) : newKey(key, units);
    }
    return out + "\n" + indent + "</track>";
}

std::string besideText(const std::string& scriptName, const std::string& text, const Script& script,
                       const std::vector<LiveTrack>& tracks) {
    std::string out = "<!-- tracks saved by the sync editor; paste them into " + scriptName + " -->\n<tracks>\n";
    for (size_t i = 0; i < script.tracks.size() && i < tracks.size(); ++i) {
        const TrackEntry& entry = script.tracks[i];
        out += "  ";
        out += sameKeys(entry, tracks[i]) ? text.substr(entry.sourceBegin, entry.sourceEnd - entry.sourceBegin)
                                          : trackElement(text, entry, tracks[i], KeyUnits::of(script));
        out += "\n";
    }
    return out + "</tracks>\n";
}

// The script text with every changed track written in, checked as the
// reader and the parameters' ranges check it; its tracks as read there.
TrackSave compose(const std::string& text, const Script& script, const std::vector<LiveTrack>& tracks) {
    TrackSave save;
    // Refused until every check has passed, so each early return reports a refusal and only the
    // end sets Saved.
    save.outcome = TrackSave::Outcome::Refused;
    size_t copied = 0;
    for (size_t i = 0; i < script.tracks.size() && i < tracks.size(); ++i) {
        const TrackEntry& entry = script.tracks[i];
        // Entries must come in text order without overlap, because copied only moves forward.
        if (entry.sourceBegin < copied || !placesFit(text, entry)) {
            save.message = "the tracks' places in the script are not known";   // not the text it was read from
            return save;
        }
        if (!sameKeys(entry, tracks[i])) {
            // With a changed track at bytes 100 to 180 of a 300-byte text, bytes 0 to 99 are
            // copied, the new element follows and copied becomes 180; the append after the loop
            // takes the rest.
            save.text.append(text, copied, entry.sourceBegin - copied);
            save.text += trackElement(text, entry, tracks[i], KeyUnits::of(script));
            copied = entry.sourceEnd;
        }
    }
    save.text.append(text, copied, std::string::npos);
    if (save.message = rangeProblem(script, tracks); !save.message.empty()) {
        return save;
    }
    ReadResult reread = readScript(save.text);
    if (!reread.ok()) {
        const Diagnostic& first = reread.errors.front();
        save.message = "the script would not read back (line " + std::to_string(first.at.line) + ": " + first.message + ")";
        return save;
    }
    save.outcome = TrackSave::Outcome::Saved;
    // These carry positions in the new text, which the next save needs; the old ones no longer fit
    // once a track has changed its length.
    save.tracks = std::move(reread.script.tracks);
    return save;
}

}  // namespace

TrackSave saveTracks(const std::string& scriptName, const std::string& scriptText, const Script& script,
                     const std::vector<LiveTrack>& tracks) {
    std::string onDisk;
    // A file that cannot be read counts as changed. Writing over a changed one would lose the
    // edits made there.
    if (!readWholeFile(scriptName, maximumScriptBytes, onDisk) || onDisk != scriptText) {
        TrackSave save;
        std::string beside = scriptName + ".tracks.xml";
        std::string failure = replaceFile(beside, besideText(scriptName, scriptText, script, tracks));
        save.outcome = failure.empty() ? TrackSave::Outcome::Beside : TrackSave::Outcome::Failed;
        save.message = failure.empty() ? scriptName + " changed on disk since it was read; the tracks are saved in " + beside
                                       : "the tracks could not be written to " + beside + " (" + failure + ")";
        return save;
    }
    TrackSave save = compose(scriptText, script, tracks);
    if (save.outcome != TrackSave::Outcome::Saved) {
        save.message = "the tracks are not saved: " + save.message + "; " + scriptName + " is left as it was";
    } else if (save.text == scriptText) {
        save.outcome = TrackSave::Outcome::Unchanged;
        save.message = "no track changed since " + scriptName + " was read or saved; nothing written";
    } else if (std::string failure = replaceFile(scriptName, save.text); !failure.empty()) {
        save.outcome = TrackSave::Outcome::Failed;
        save.message = "the tracks could not be written to " + scriptName + " (" + failure + "); it is left as it was";
    } else {
        save.message = "the tracks are saved in " + scriptName;
    }
    return save;
}

std::string replaceFile(const std::string& path, const std::string& contents) {
    std::string temporary = path + ".saving";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return std::strerror(errno);
    }
    bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // The call stands left of the && so that it runs even after an earlier failure; fclose must,
    // or the file would stay open.
    written = std::fflush(file) == 0 && written;
    // The flush has to come first, since a sync reaches only what has left the stdio buffer. Both
    // come before the rename, so that the script's name is not given to contents still on their
    // way to the disk.
    written = tarvine::portable::syncToDisk(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    // The temporary is in the target's own directory, because rename cannot cross file systems.
    // Until the rename succeeds the old file is untouched.
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string why = std::strerror(errno);
        std::remove(temporary.c_str());
        return why;
    }
    return {};
}

}  // namespace demoxml
