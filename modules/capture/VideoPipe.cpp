#include "VideoPipe.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

extern char** environ;

namespace tarvine::fx {

std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // The standard folders stand in when PATH is not set at all.
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t stop = folders.find(':', start);
        if (stop == std::string::npos) stop = folders.size();
        std::string folder = folders.substr(start, stop - start);
        // An empty entry, which a shell takes as the current folder, is skipped.
        if (!folder.empty()) {
            std::string candidate = folder + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = stop + 1;
    }
    return "";
}

namespace {

bool writesH264(const std::string& file) {
    size_t dot = file.find_last_of('.');
    size_t slash = file.find_last_of('/');
    // A dot before the last slash belongs to a folder: "out.d/clip" has no extension, while
    // "clip.MP4" counts as mp4.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = file.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "mp4" || extension == "mkv" || extension == "mov" || extension == "m4v";
}

}  // namespace

std::vector<std::string> encoderArguments(const VideoSettings& s) {
    // ffmpeg applies options to the next file named, so the frame format must stand before "-i
    // pipe:0". Standard input carries the frames and cannot answer a question about overwriting,
    // hence -y.
    std::vector<std::string> args = {"-hide_banner", "-loglevel", "error", "-y",
                                     "-f", "rawvideo", "-pixel_format", "bgra",
                                     "-video_size", std::to_string(s.width) + "x" + std::to_string(s.height),
                                     "-framerate", std::to_string(s.rate), "-i", "pipe:0"};
    if (!s.audio.empty()) {
        // The sound is the second input, so 1:a names it; -shortest ends the file with the shorter
        // of the two streams.
        args.insert(args.end(), {"-i", "file:" + s.audio, "-map", "0:v", "-map", "1:a", "-shortest"});
    }
    if (writesH264(s.output)) {
        args.insert(args.end(), {"-c:v", "libx264", "-preset", s.quality.preset, "-crf", std::to_string(s.quality.rateFactor)});
    }
    // Most players want 4:2:0 chroma, which needs even sides.
    // The conversion to it runs on a few threads: one would hold up the encoder.
    args.insert(args.end(), {"-vf", "crop=trunc(iw/2)*2:trunc(ih/2)*2,scale=threads=4", "-pix_fmt", "yuv420p",
                             "file:" + s.output});
    return args;
}

bool VideoPipe::start(const VideoSettings& settings) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // A frame is megabytes: through the default 64 KiB the writer and the
    // encoder would wake each other a hundred times a frame. A megabyte (the
    // most an unprivileged process may ask for) is a sixteenth as many; where
    // it is refused the pipe works as it is.
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    std::vector<std::string> args = encoderArguments(settings);
    args.insert(args.begin(), settings.encoder);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // A process group of its own: a Ctrl-C on the terminal reaches the host,
    // which ends the demo and then closes the pipe, so the encoder finishes
    // the file properly. Signals the host ignores are the encoder's own again.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int result = posix_spawn(&pid, settings.encoder.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (result != 0) {
        close(fds[1]);
        return false;
    }
    child = pid;
    input = fds[1];
    failed = false;
    return true;
}

bool VideoPipe::write(const uint8_t* frame, size_t size) {
    if (input < 0 || failed) return false;
    while (size > 0) {
        // A pipe may take only part of a frame, so the loop goes on from where the last write
        // stopped.
        ssize_t written = ::write(input, frame, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failed = true;   // the encoder is gone (EPIPE) or the pipe broke
            return false;
        }
        frame += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool VideoPipe::finish() {
    if (input >= 0) {
        // Closing comes before waiting: the encoder completes its file only at the end of its
        // input.
        close(input);
        input = -1;
    }
    if (child <= 0) return false;
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(child, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // A process id may be reused once it has been waited for, so it is forgotten here.
    child = -1;
    // A frame that could not be delivered makes the result false even when the encoder exits with
    // status 0.
    return waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && !failed;
}

}  // namespace tarvine::fx
