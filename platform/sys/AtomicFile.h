// Replacing a settings file without ever leaving it half written: the new text goes to a
// temporary file in the same folder, is flushed to disk and then renamed over the old one, and
// the folder is flushed too, so that the rename survives a power cut. A path that is a symbolic
// link keeps its link: the file it points to is the one replaced. The new file keeps the old
// one's permissions and owner. The temporary file has no name while it is written (where the
// file system allows), so a program killed meanwhile leaves nothing behind; a failed write
// removes it. The folder is created when it does not exist yet.
#pragma once

#include <string>
#include <system_error>

// True when the file now holds text; false (and the old file untouched) when it could not, with
// the system's reason in cause (a full disk, a read-only file system ...).
bool ReplaceFileText(const std::string& path, const std::string& text, std::error_code& cause);
bool ReplaceFileText(const std::string& path, const std::string& text);

// The whole file, or nothing when it does not exist; false when it exists but cannot be read
// (no permission, not a regular file such as a folder or a FIFO, larger than a settings file
// may be, a read error), with the reason in cause. Reads as ReadSettingsFile does.
bool ReadFileText(const std::string& path, std::string& text, std::error_code& cause);
bool ReadFileText(const std::string& path, std::string& text);

// The file a path finally names: symbolic links followed (also one that points to a file not
// there yet), at most 40 of them; the path itself when it is no link.
std::string FollowSymbolicLinks(const std::string& path);
