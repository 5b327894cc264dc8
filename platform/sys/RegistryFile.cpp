/*
 * Turns registry text into a list of keys with typed values and back again. Parse feeds each
 * header to AddKey and each value line to ParseValueLine, and notes the first line it cannot use
 * instead of failing. Text writes the whole list out anew in the same syntax. FKeys holds the keys
 * in order, while FIndex maps each case-folded path to a position in it, so whatever adds or
 * removes keys must keep the two in step.
 */
#include "platform/sys/RegistryFile.h"

#include "platform/sys/IniText.h"
#include "platform/sys/SettingsFile.h"

#include <cstdio>

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at the start of line; leaves line after the closing quote.
std::optional<std::string> ReadQuoted(std::string_view& line)
{
    if (line.empty() || line.front() != '"')
        return std::nullopt;
    // line is advanced only when the closing quote is found, so a failed read leaves it as it was.
    // A backslash at the very end or before an unknown character fails the whole text.
    std::string text;
    for (size_t i = 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            line.remove_prefix(i + 1);
            return text;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++i >= line.size())
            return std::nullopt;
        switch (line[i]) {
        case '\\':
        case '"':
            text += line[i];
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The inverse of ReadQuoted. Line breaks have to be escaped because Parse splits the file at '\n'
// before it looks at quotes, so a raw one would cut the value in two.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

std::optional<TRegValue> ParseData(std::string_view data)
{
    TRegValue value;
    if (!data.empty() && data.front() == '"') {
        auto text = ReadQuoted(data);
        // Only blanks may follow the closing quote; anything else makes the line bad.
        if (!text || !TrimBlanks(data).empty())
            return std::nullopt;
        value.Type = TRegDataType::rdString;
        value.Text = std::move(*text);
        return value;
    }
    if (data.substr(0, 6) == "dword:") {
        data.remove_prefix(6);
        // At most eight hex digits fit in 32 bits, so the sum below cannot overflow. Fewer are
        // accepted: "dword:ff" is 255.
        if (data.empty() || data.size() > 8)
            return std::nullopt;
        uint32_t number = 0;
        for (const char c : data) {
            const int digit = HexValue(c);
            if (digit < 0)
                return std::nullopt;
            number = number * 16 + static_cast<uint32_t>(digit);
        }
        value.Type = TRegDataType::rdInteger;
        value.Integer = number;
        return value;
    }
    if (data.substr(0, 4) == "hex:") {
        data.remove_prefix(4);
        value.Type = TRegDataType::rdBinary;
        // Each round takes two hex digits and the comma after them, with blanks allowed around
        // both: "0a, 1F" gives 10 and 31. Nothing after "hex:" is a valid value of zero bytes.
        while (!data.empty()) {
            data = TrimBlanks(data);
            if (data.size() < 2 || HexValue(data[0]) < 0 || HexValue(data[1]) < 0)
                return std::nullopt;
            value.Bytes.push_back(static_cast<uint8_t>(HexValue(data[0]) * 16 + HexValue(data[1])));
            data = TrimBlanks(data.substr(2));
            if (!data.empty()) {
                // A comma must have another byte after it. Blanks were trimmed already, so a size
                // of 1 means that the list ends in a comma.
                if (data.front() != ',' || data.size() == 1)
                    return std::nullopt;
                data.remove_prefix(1);
            }
        }
        return value;
    }
    return std::nullopt;
}

std::optional<TRegValue> ParseValueLine(std::string_view line)
{
    std::string name;
    // '@' stands for the key's unnamed value, kept with an empty name. The caller must pass a line
    // that is not empty, since front() is called at once.
    if (line.front() == '@') {
        line.remove_prefix(1);
    } else {
        auto quoted = ReadQuoted(line);
        if (!quoted)
            return std::nullopt;
        name = std::move(*quoted);
    }
    line = TrimBlanks(line);
    if (line.empty() || line.front() != '=')
        return std::nullopt;
    auto value = ParseData(TrimBlanks(line.substr(1)));
    if (value)
        value->Name = std::move(name);
    return value;
}

// Key paths and value names match ignoring the case of ASCII letters only.
std::string FoldCase(std::string_view text)
{
    // Folding keeps the length, which lets AddKey use offsets found in the original path to cut
    // the folded one.
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

bool StartsWithPath(const std::string& path, std::string_view prefix)
{
    // The separator check stops "Software\Apple" from counting as below "Software\App". A path
    // equal to the prefix does not match either.
    return path.size() > prefix.size() && path[prefix.size()] == '\\'
        && SameText(std::string_view(path).substr(0, prefix.size()), prefix);
}

} // namespace

std::string TRegistryFile::NormalizePath(std::string_view path)
{
    std::string out;
    bool separator = false;
    for (const char c : path) {
        if (c == '\\') {
            // A separator is only remembered here and is written when another character follows.
            // Leading, repeated and trailing ones vanish: "\Software\\App\" becomes
            // "Software\App".
            separator = !out.empty();
            continue;
        }
        if (separator)
            out += '\\';
        separator = false;
        out += c;
    }
    return out;
}

TRegistryFile TRegistryFile::Parse(std::string_view text)
{
    TRegistryFile file;
    file.FByteOrderMark = SkipByteOrderMark(text);
    TRegKey* current = nullptr;
    // The values of the key being read, by case-folded name: a later line with the same name
    // replaces the earlier value.
    std::unordered_map<std::string, size_t> values;
    size_t number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty() || line.front() == ';' || (number == 1 && line == "REGEDIT4"))
            continue;
        bool good = false;
        if (line.front() == '[') {
            if (line.back() == ']') {
                const std::string path = NormalizePath(line.substr(1, line.size() - 2));
                if (!path.empty()) {
                    // AddKey can move the elements of FKeys, which would leave an older pointer
                    // dangling. This one stays good because no key is added until the next header
                    // replaces it.
                    current = &file.AddKey(path);
                    values.clear();
                    // A header seen before returns its existing key, so the map is filled from the
                    // values already there. Lines under the repeated header then override those
                    // values instead of adding duplicates.
                    for (size_t i = 0; i < current->Values.size(); ++i)
                        values.emplace(FoldCase(current->Values[i].Name), i);
                    good = true;
                }
            }
            if (!good)
                current = nullptr; // the values of a bad header belong to no key
        } else if (current) {
            if (auto value = ParseValueLine(line)) {
                // The slot is the position the value will get if it is pushed. A repeated name
                // takes over the old position, so "A", "B", "a" leaves two values, with "a" first.
                auto [slot, added] = values.emplace(FoldCase(value->Name), current->Values.size());
                if (added)
                    current->Values.push_back(std::move(*value));
                else
                    current->Values[slot->second] = std::move(*value);
                good = true;
            }
        }
        // Lines count from 1, blank and comment lines included, which leaves 0 free to mean that
        // no line was bad. A value before the first header also counts as bad.
        if (!good && file.FFirstBadLine == 0)
            file.FFirstBadLine = number;
    }
    return file;
}

std::string TRegistryFile::Text() const
{
    std::string text = FByteOrderMark ? std::string(Utf8ByteOrderMark) : std::string();
    // Parse skips this line as a comment. Comments in the file that was read are not kept, so a
    // rewritten file has only this one.
    text += "; HKEY_CURRENT_USER of leafsaver and saverstarter\n";
    for (const auto& key : FKeys) {
        text += "\n[" + key.Path + "]\n";
        for (const auto& value : key.Values) {
            text += value.Name.empty() ? std::string("@") : Quoted(value.Name);
            text += '=';
            switch (value.Type) {
            case TRegDataType::rdInteger: {
                char hex[16];
                // Always eight digits, so 255 becomes dword:000000ff. That is 14 characters and a
                // terminating zero, within the 16 of the buffer.
                std::snprintf(hex, sizeof hex, "dword:%08x", value.Integer);
                text += hex;
                break;
            }
            case TRegDataType::rdBinary: {
                text += "hex:";
                // Room for a comma, two digits and the terminating zero.
                char hex[4];
                for (size_t i = 0; i < value.Bytes.size(); ++i) {
                    std::snprintf(hex, sizeof hex, i ? ",%02x" : "%02x", value.Bytes[i]);
                    text += hex;
                }
                break;
            }
            default:
                text += Quoted(value.Text);
            }
            text += '\n';
        }
    }
    return text;
}

TRegKey* TRegistryFile::FindKey(std::string_view path)
{
    // The path is normalized and folded just as AddKey does for its index entries, so any case and
    // stray separators still match. The pointer returned lasts until keys are added or removed.
    const auto found = FIndex.find(FoldCase(NormalizePath(path)));
    return found == FIndex.end() ? nullptr : &FKeys[found->second];
}

const TRegKey* TRegistryFile::FindKey(std::string_view path) const
{
    // Casting const away is harmless here because the other overload changes nothing.
    return const_cast<TRegistryFile*>(this)->FindKey(path);
}

TRegKey& TRegistryFile::AddKey(std::string_view path)
{
    // Every key above it exists too, as in the window system's registry.
    const std::string normal = NormalizePath(path);
    const std::string folded = FoldCase(normal);
    if (const auto found = FIndex.find(folded); found != FIndex.end())
        return FKeys[found->second];
    // Adding "Software\App\Fonts" to an empty file creates "Software", then "Software\App", then
    // the full path. emplace refuses a path that is already indexed, so only missing parents are
    // appended, and the size taken before the push is the new key's position.
    for (size_t separator = normal.find('\\'); separator != std::string::npos;
         separator = normal.find('\\', separator + 1))
        if (FIndex.emplace(folded.substr(0, separator), FKeys.size()).second)
            FKeys.push_back(TRegKey { normal.substr(0, separator), {} });
    FIndex.emplace(folded, FKeys.size());
    FKeys.push_back(TRegKey { normal, {} });
    return FKeys.back();
}

bool TRegistryFile::DeleteKey(std::string_view path)
{
    const std::string normal = NormalizePath(path);
    const size_t before = FKeys.size();
    // Removes the key with everything below it. An empty path matches nothing, because stored
    // paths are neither empty nor begin with a separator.
    std::erase_if(
        FKeys, [&](const TRegKey& key) { return SameText(key.Path, normal) || StartsWithPath(key.Path, normal); });
    if (FKeys.size() == before)
        return false;
    // Erasing shifts the later keys down, so their indexed positions would point at the wrong keys
    // or past the end.
    Reindex();
    return true;
}

void TRegistryFile::Reindex()
{
    FIndex.clear();
    for (size_t i = 0; i < FKeys.size(); ++i)
        FIndex.emplace(FoldCase(FKeys[i].Path), i);
}

TRegValue* TRegistryFile::FindValue(TRegKey& key, std::string_view name)
{
    // Looks through the values in order, ignoring ASCII case. The pointer refers to an element of
    // Values and is lost when that vector grows or is erased from.
    for (auto& value : key.Values)
        if (SameText(value.Name, name))
            return &value;
    return nullptr;
}

const TRegValue* TRegistryFile::FindValue(const TRegKey& key, std::string_view name)
{
    return FindValue(const_cast<TRegKey&>(key), name);
}
