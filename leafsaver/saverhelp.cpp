/*
 * Answers --help and --version on standard output and reports whether it did; main asks here
 * first, so neither needs a display.
 */
#include "leafsaver/saverhelp.h"

#include <cstdio>
#include <cstring>

namespace {

// Printed verbatim with fputs, line breaks included. The switches are parsed elsewhere, so a
// change there has to be repeated here by hand.
constexpr const char* Usage = R"(Usage: leafsaver [SWITCH]
Autumn leaves cover the desktop, then blow away around a logo.

  /s                 run the screensaver full screen
  /c [WINDOW]        the about dialog (also without a switch)
  /p WINDOW          the small preview inside an X window (decimal or $hexadecimal id)
  /q                 the preview in a small window of its own
  /a WINDOW          change the screensaver password
  --root             as a screensaver host's module, in $XSCREENSAVER_WINDOW or full screen
  --window-id ID     the same inside an X window (decimal or 0x hexadecimal)
  --password on|off|status
                     ask for the login password to end the screensaver, or not; or tell
  --render-demo DIR  play one cycle without a display and write pictures into DIR
  --help             this text
  --version          the version

Settings live in $LEAFSAVER_WINDIR, else $XDG_CONFIG_HOME/leafsaver, else ~/.config/leafsaver.
)";

} // namespace

bool PrintSaverInfo(int argc, const char* const* argv)
{
    // Either switch counts only when it stands alone; with a further argument the command line
    // goes on to the other parsers.
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Usage, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("leafsaver %s\n", LEAF_VERSION);
        return true;
    }
    return false;
}
