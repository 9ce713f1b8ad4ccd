/*
 * Turns edited tracks back into script text and saves the result. Each track element is built from
 * its live keys and spliced in at the source offsets noted for the original, with the text between
 * copied unchanged. Saving is a separate step that goes through a temporary file, so a failure
 * partway leaves the existing script as it was.
 */
#include "TrackWriter.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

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

// Names go back as the script spelled them; the reader refused any that an
// attribute cannot hold, but '&', '<' and '"' are written as references all the same.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string(1, c);
    }
    return out;
}

}  // namespace

std::string trackElement(const TrackEntry& entry, const LiveTrack& track, const Script& script) {
    std::string out = "<track effect=\"" + escaped(entry.effect) + "\" param=\"" + escaped(entry.parameter) + "\">";
    for (const TrackKey& key : track.keys) {
        char line[160];
        if (script.tempo) {
            // Key times are floats, so a row comes back slightly off a whole number; rounding
            // restores it. At 10 rows a second, a time stored as 0.100000001 gives row 1.
            double row = std::round(static_cast<double>(key.time) * script.rows().rowsPerSecond());
            std::snprintf(line, sizeof line, "\n    <key row=\"%.0f\" value=\"%.9g\" interpolation=\"%s\"/>", row,
                          static_cast<double>(key.value), interpolationName(key.interpolation));
        } else {
            // Nine significant digits are enough for a float to read back as the same value.
            std::snprintf(line, sizeof line, "\n    <key time=\"%.9g\" value=\"%.9g\" interpolation=\"%s\"/>",
                          static_cast<double>(key.time), static_cast<double>(key.value), interpolationName(key.interpolation));
        }
        out += line;
    }
    return out + "\n  </track>";
}

std::string scriptWithTracks(const std::string& text, const Script& script, const std::vector<LiveTrack>& tracks) {
    std::string out;
    size_t copied = 0;
    for (size_t i = 0; i < script.tracks.size() && i < tracks.size(); ++i) {
        const TrackEntry& entry = script.tracks[i];
        // Elements must come in source order without overlap: if one ended at 180, the next may
        // not begin at 150. An empty string reports the failure, so callers must not save it.
        if (entry.sourceBegin < copied || entry.sourceEnd > text.size() || entry.sourceEnd <= entry.sourceBegin) {
            return {};   // not the text the script was read from
        }
        out.append(text, copied, entry.sourceBegin - copied);
        out += trackElement(entry, tracks[i], script);
        copied = entry.sourceEnd;
    }
    // Copies what follows the last replaced element, or the whole text when there are no tracks.
    out.append(text, copied, std::string::npos);
    return out;
}

bool replaceFile(const std::string& path, const std::string& contents) {
    // Beside the target, so that the rename stays within one file system and replaces the file in
    // a single step.
    std::string temporary = path + ".saving";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // The call stands before `written` in these lines so that it runs even after an earlier
    // failure; otherwise the file could stay open.
    written = std::fflush(file) == 0 && written;
    // The data must reach the disk before the rename, or a crash could leave the script's name on
    // incomplete contents. fsync sees only what fflush has already handed over.
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace demoxml
