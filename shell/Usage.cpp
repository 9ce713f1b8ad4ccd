/*
 * Prints the help and version texts to standard output, taking the switch and key lists from the
 * driver's own tables, so a new table entry shows up here without an edit; the prose around them
 * is fixed text.
 */
#include "shell/Usage.h"

#include <cstdio>

#include "modules/demoxml/ControlKeys.h"
#include "modules/demoxml/RunSwitches.h"
#include "shell/BuildStamp.h"

// run() prints the same line from its own format string, so a change of wording belongs in both.
static void printBanner() { std::printf("Tarvine (Build: %s %s)\n", buildTime(), buildDate()); }

void printVersion() {
    printBanner();
    std::printf("version %s\n", TARVINE_VERSION);
}

void printUsage() {
    printBanner();
    // This text is itself the format, so a literal percent sign in it must be doubled.
    std::printf(
        "\n"
        "Usage: tarvine [SCRIPT [SWITCHES]]\n"
        "       tarvine --help | --version\n"
        "\n"
        "Plays the demo that SCRIPT describes (script.txt when none is given) with the\n"
        "driver fx/demoxml.dll, in the current folder: modules in fx/, data files in\n"
        "data/. The log goes to log.txt and the console, live key triggers to keylog.txt.\n"
        "\n"
        "Switches, after the script:\n");
    for (const demoxml::SwitchHelp& entry : demoxml::runSwitches) {
        // The padding never cuts: a spelling over 20 characters pushes its description right.
        std::printf("  %-20s %s\n", entry.spelling, entry.what);
    }
    std::printf("\nKeys while it plays:\n");
    for (const demoxml::ControlKey& key : demoxml::controlKeys) {
        std::printf("  %-7s %s\n", key.keyName, key.what);
    }
    // Escape goes through the table's row format: two spaces, six letters padded to seven and a
    // space put its description at the eleventh column, like the rows above.
    std::printf(
        "  %-7s %s\n"
        "  With mouseseek on in the script, holding the left mouse button plays at 100\n"
        "  times the speed, the right one backward.\n"
        "\n"
        "Without a display the show plays in a window no one sees: --shot and --capture\n"
        "make pictures and videos of it.\n"
        "\n"
        "Exit status: 0 the show ran as asked; 1 something failed while it ran (no\n"
        "driver, a module, a file, a --shot not written); 2 the command line or the\n"
        "script is wrong (a missing script, an unknown switch, class or parameter, a\n"
        "time outside the show).\n"
        "\n"
        "Documentation: docs/script.md (the script, the switches, the keys), docs/effects.md\n"
        "and docs/demo.md; installed under share/doc/tarvine/.\n",
        "Escape", "end the show");
}
