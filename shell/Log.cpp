#include "shell/Log.h"

#include <errno.h>
#include "OpenFlags.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "windows.h"

namespace {

// Process-wide buffers, reused by every line (one thread logs).
char messageBuffer[Log::messageCapacity];
char lineBuffer[Log::lineCapacity];

// Appends printf-formatted text at `length`, never past the buffer.
uint32_t appendFormatted(char* buffer, uint32_t capacity, uint32_t length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

uint32_t appendFormatted(char* buffer, uint32_t capacity, uint32_t length, const char* format, ...) {
    if (length + 1 >= capacity) {
        return length;
    }
    va_list arguments;
    va_start(arguments, format);
    int written = std::vsnprintf(buffer + length, capacity - length, format, arguments);
    va_end(arguments);
    if (written < 0) {
        return length;
    }
    uint32_t room = capacity - 1 - length;
    return length + (static_cast<uint32_t>(written) < room ? static_cast<uint32_t>(written) : room);
}

// Appends the text with its control characters written out (a newline as
// \n, an escape as \x1b), so that one message is one line and text
// echoed from a script or a file name cannot start a line of its own or
// drive the terminal. Tabs and bytes from 128 up stay as they are.
uint32_t appendPrintable(char* buffer, uint32_t capacity, uint32_t length, const char* text) {
    for (const char* at = text; *at != '\0' && length + 1 < capacity; ++at) {
        unsigned char c = static_cast<unsigned char>(*at);
        if ((c >= 0x20 && c != 0x7f) || c == '\t') {
            buffer[length++] = static_cast<char>(c);
            buffer[length] = '\0';
            continue;
        }
        switch (c) {
            case '\n':
                length = appendFormatted(buffer, capacity, length, "\\n");
                break;
            case '\r':
                length = appendFormatted(buffer, capacity, length, "\\r");
                break;
            default:
                length = appendFormatted(buffer, capacity, length, "\\x%02x", c);
                break;
        }
    }
    return length;
}

}  // namespace

Log::Log(const char* name, uint32_t destinationBits)
    : prefixFlags(prefixCounter | prefixTime | prefixLevel),
      destinations(destinationBits),
      lineCounter(0),
      fileName{},
      fileBegun(false),
      enabled(false) {
    setFileName(name);
}

void Log::setFileName(const char* name) {
    std::snprintf(fileName, sizeof fileName, "%s", name ? name : "");
    fileBegun = false;
}

void Log::print(const char* format, ...) {
    if (!enabled) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    printArguments(format, arguments);
    va_end(arguments);
}

void Log::printArguments(const char* format, va_list arguments) {
    if (!enabled) {
        return;
    }
    messageBuffer[0] = '\0';
    if (format != nullptr && std::vsnprintf(messageBuffer, sizeof messageBuffer, format, arguments) < 0) {
        messageBuffer[0] = '\0';
    }
    write(0, messageBuffer);
}

void Log::write(uint32_t level, const char* text) {
    if (!enabled) {
        return;
    }
    uint32_t length = compose(level, text);
    if (destinations & toFile) {
        writeToFile(lineBuffer, length);
    }
    if (destinations & toConsole) {
        std::fwrite(lineBuffer, 1, length, stdout);
        std::fflush(stdout);
    }
    if (destinations & toMessageBox) {
        MessageBoxA(nullptr, lineBuffer, "LOG", MB_ICONINFORMATION);
    }
    ++lineCounter;
}

uint32_t Log::compose(uint32_t level, const char* text) {
    uint32_t length = 0;
    lineBuffer[0] = '\0';
    if (prefixFlags & prefixCounter) {
        length = appendFormatted(lineBuffer, lineCapacity, length, "%06u|", lineCounter);
    }
    if (prefixFlags & (prefixDate | prefixTime)) {
        SYSTEMTIME now{};
        GetSystemTime(&now);
        if (prefixFlags & prefixDate) {
            length = appendFormatted(lineBuffer, lineCapacity, length, "[%02u-%02u-%04u] ", now.wDay, now.wMonth,
                                     now.wYear);
        }
        if (prefixFlags & prefixTime) {
            length = appendFormatted(lineBuffer, lineCapacity, length, "[%02u:%02u:%02u.%03u] ", now.wHour,
                                     now.wMinute, now.wSecond, now.wMilliseconds);
        }
    }
    if (prefixFlags & prefixLevel) {
        uint32_t stars = level & 63u;
        char column[7];
        for (uint32_t i = 0; i < 5; ++i) {
            column[i] = stars < i ? '*' : ' ';
        }
        column[5] = ' ';
        column[6] = '\0';
        length = appendFormatted(lineBuffer, lineCapacity, length, "%s", column);
    }
    // The text is literal: a '%' in it stays as it is. Keep room for CR LF.
    length = appendPrintable(lineBuffer, lineCapacity - 2, length, text ? text : "");
    lineBuffer[length++] = '\r';
    lineBuffer[length++] = '\n';
    lineBuffer[length] = '\0';
    return length;
}

void Log::writeToFile(const char* line, uint32_t length) {
    // The first line starts the file afresh, later ones append. A symbolic
    // link in the log's place is never followed: it could point anywhere.
    int mode = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | (fileBegun ? O_APPEND : O_TRUNC);
    int file = ::open(fileName, mode, 0644);
    if (file < 0) {
        return;   // an unwritable log file skips this destination for the line
    }
    fileBegun = true;
    for (uint32_t done = 0; done < length;) {
        ssize_t written = ::write(file, line + done, length - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            break;
        }
        done += static_cast<uint32_t>(written);
    }
    ::close(file);
}

void Log::clear() {
    prefixFlags = 0;
    destinations = 0;
    lineCounter = 0;
    fileBegun = false;
    enabled = false;
}

Log& getLog() {
    static Log log("log.txt", Log::toFile | Log::toConsole);
    static bool registered = [] {
        std::atexit([] { getLog().clear(); });
        return true;
    }();
    (void)registered;
    return log;
}
