// Log: the one process-wide log. Each line may carry a counter, the UTC date
// and time and a column of level stars, and goes to any of: the file
// (reopened and closed per line, so it is on disk at once), standard output,
// a message box.
#pragma once

#include <cstdarg>
#include <cstdint>

class Log {
public:
    // Prefix bits, in the order they appear on a line.
    static constexpr uint32_t prefixCounter = 0x100;
    static constexpr uint32_t prefixDate = 0x080;
    static constexpr uint32_t prefixTime = 0x040;
    static constexpr uint32_t prefixLevel = 0x200;
    // Destination bits.
    static constexpr uint32_t toFile = 0x1;
    static constexpr uint32_t toConsole = 0x2;
    static constexpr uint32_t toMessageBox = 0x8;

    static constexpr uint32_t messageCapacity = 16384;   // a message holds at most 16 383 characters
    static constexpr uint32_t lineCapacity = 32768;
    static constexpr uint32_t fileNameCapacity = 256;

    Log(const char* fileName, uint32_t destinations);

    void setPrefixFlags(uint32_t flags) { prefixFlags = flags; }
    void setDestinations(uint32_t bits) { destinations = bits; }
    void setEnabled(bool on) { enabled = on; }
    // Names of 256 characters or more are cut to 255. The next line truncates the file.
    void setFileName(const char* name);

    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Formats once (a longer message is cut at 16 383 characters) and writes at level 0.
    void printArguments(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));
    // Composes one line from the prefixes and the literal text and sends it.
    void write(uint32_t level, const char* text);
    void clear();

    uint32_t getPrefixFlags() const { return prefixFlags; }
    uint32_t getDestinations() const { return destinations; }
    uint32_t getLineCounter() const { return lineCounter; }
    const char* getFileName() const { return fileName; }
    bool isEnabled() const { return enabled; }

private:
    uint32_t compose(uint32_t level, const char* text);
    void writeToFile(const char* line, uint32_t length);

    uint32_t prefixFlags;
    uint32_t destinations;
    uint32_t lineCounter;
    char fileName[fileNameCapacity];
    bool fileBegun;
    bool enabled;
};

// The one log, constructed on first use ("log.txt", file and console,
// disabled); `clear` runs at process exit.
Log& getLog();
