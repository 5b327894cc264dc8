// firststart: the first start of an installed starter. When "system.ini" names no screensaver
// (no "SCRNSAVE.EXE" in [boot]), the leafsaver that was installed with the starter is recorded
// there, so that the corners and the hot key work without editing files. A choice the user
// made, even an empty one, is never changed.
#pragma once

#include "platform/core/Exceptions.h"

#include <string>

// The leafsaver that belongs to the starter at starterPath: beside it (an installation), or in
// the build tree's leafsaver folder; empty when there is none.
std::string InstalledSaverFor(const std::string& starterPath);

// Records the saver in "system.ini" when the key is missing; true when it wrote it. A path with
// blanks is not recorded: the starter could not start it from there. A "system.ini" that exists
// but cannot be read is left as it is: ESystemIniUnreadable "system.ini cannot be read:
// <reason>". A file that cannot be written raises EIniFileException with the reason. Either way
// the starter can run on without a screensaver, as when none is named.
bool RecordSaverIfUnset(const std::string& saverPath);

class ESystemIniUnreadable : public Exception {
public:
    using Exception::Exception;
};
