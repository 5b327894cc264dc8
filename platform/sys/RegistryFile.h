// The text file that stands in for the registry under HKEY_CURRENT_USER, in the layout of the
// window system's registry export files, so that it can be read and edited by hand:
//   ; comment
//   [Control Panel\desktop]
//   "ScreenSaveUsePassword"=dword:00000001
//   "Wallpaper"="C:\\pictures\\leaves.bmp"
//   "Pattern"=hex:01,02,ff
// Key paths and value names match ignoring the case of ASCII letters. Inside quotes \\, \",
// \n and \r are escapes. Lines that fit none of these forms are skipped when reading and
// remembered, so that a damaged file is never silently rewritten. Comments are not kept when
// the file is written anew; a UTF-8 byte-order mark at the start is skipped and written back. Reading a file and
// finding a key take time in proportion to the file and the path (an index of the keys by their case-folded path), not
// to the number of keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegValue {
    std::string Name;
    TRegDataType Type = TRegDataType::rdUnknown;
    std::string Text; // rdString
    uint32_t Integer = 0; // rdInteger
    std::vector<uint8_t> Bytes; // rdBinary
};

struct TRegKey {
    std::string Path;
    std::vector<TRegValue> Values;
};

class TRegistryFile {
public:
    static TRegistryFile Parse(std::string_view text);
    // The first line (counted from 1) that could not be read, or 0.
    size_t FirstBadLine() const { return FFirstBadLine; }
    std::string Text() const;

    static std::string NormalizePath(std::string_view path);

    TRegKey* FindKey(std::string_view path);
    const TRegKey* FindKey(std::string_view path) const;
    TRegKey& AddKey(std::string_view path);
    // The key and every key below it; false when there was none.
    bool DeleteKey(std::string_view path);

    static TRegValue* FindValue(TRegKey& key, std::string_view name);
    static const TRegValue* FindValue(const TRegKey& key, std::string_view name);

    const std::vector<TRegKey>& Keys() const { return FKeys; }

private:
    std::vector<TRegKey> FKeys;
    std::unordered_map<std::string, size_t> FIndex; // case-folded path -> position in FKeys
    size_t FFirstBadLine = 0;
    bool FByteOrderMark = false;

    void Reindex();
};
