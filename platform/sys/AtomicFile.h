// Replacing a settings file without ever leaving it half written: the new text goes to a
// temporary file beside it, is flushed to disk and then renamed over the old one. The folder
// is created when it does not exist yet.
#pragma once

#include <string>

// True when the file now holds text; false (and the old file untouched) when it could not.
bool ReplaceFileText(const std::string& path, const std::string& text);

// The whole file, or nothing when it does not exist; false when it exists but cannot be read.
bool ReadFileText(const std::string& path, std::string& text);
