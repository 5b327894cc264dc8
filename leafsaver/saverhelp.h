// saverhelp: the leafsaver's --help and --version, answered before anything else starts.
#pragma once

// True when the arguments ask for help or the version: the answer is printed on standard
// output and the program ends with exit code 0.
bool PrintSaverInfo(int argc, const char* const* argv);
