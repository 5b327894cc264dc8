// Stored forms: the in-memory tree of a form resource and its binary format.
//
// The binary format: the signature "TPF0", then one object. An object is its class name and
// its object name (each a length-prefixed string of up to 255 bytes), its properties, a zero
// byte, its child objects and a zero byte. A property is its name (a length-prefixed string,
// dotted for nested ones, such as "FrameList.Data"), a value tag byte and the value, all
// integers little-endian:
//   0x00 null          0x01 list (values up to a null tag)
//   0x02 int8          0x03 int16          0x04 int32          0x05 extended (10 bytes)
//   0x06 string (1-byte length)           0x07 identifier (1-byte length)
//   0x08 false         0x09 true           0x0A binary (32-bit length, then raw bytes)
//   0x0B set (identifiers up to an empty one)                 0x0C long string (32-bit length)
//   0x0D nil           0x0E collection (items up to a null tag, each a list of properties)
//   0x10 int64
// Properties keep their stored order; readers apply them in that order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

class TStream;

enum class TValueKind : uint8_t {
    vaNull = 0x00,
    vaList = 0x01,
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaExtended = 0x05,
    vaString = 0x06,
    vaIdent = 0x07,
    vaFalse = 0x08,
    vaTrue = 0x09,
    vaBinary = 0x0A,
    vaSet = 0x0B,
    vaLString = 0x0C,
    vaNil = 0x0D,
    vaCollection = 0x0E,
    vaInt64 = 0x10,
};

struct TFormProperty;

struct TFormValue {
    TValueKind Kind = TValueKind::vaNull;
    int64_t Int = 0; // vaInt8, vaInt16, vaInt32, vaInt64
    bool Bool = false; // vaFalse, vaTrue
    long double Real = 0; // vaExtended
    std::string Text; // vaString, vaLString, vaIdent
    std::vector<uint8_t> Bytes; // vaBinary, held
    std::span<const uint8_t> Borrowed; // vaBinary, in bytes the reader was given (ReadStoredFormInPlace)
    std::vector<std::string> Set; // vaSet
    std::vector<TFormValue> List; // vaList
    std::vector<std::vector<TFormProperty>> Items; // vaCollection

    // Builders that pick the smallest integer tag, the string tag by length, and so on.
    static TFormValue Integer(int64_t value);
    static TFormValue Boolean(bool value);
    static TFormValue String(std::string value);
    static TFormValue Ident(std::string value);
    static TFormValue Binary(std::vector<uint8_t> value);
    static TFormValue SetOf(std::vector<std::string> value);

    // A binary value's bytes, held or borrowed.
    std::span<const uint8_t> BinaryData() const
    {
        return Borrowed.empty() ? std::span<const uint8_t>(Bytes) : Borrowed;
    }
};

struct TFormProperty {
    std::string Name;
    TFormValue Value;
};

struct TFormObject {
    std::string ClassName;
    std::string Name;
    std::vector<TFormProperty> Properties;
    std::vector<TFormObject> Children;

    // The first property of that name, or null.
    const TFormProperty* Find(const std::string& name) const;
    // The first child object of that name at any depth, or null.
    const TFormObject* FindChild(const std::string& name) const;
};

// Reads signature and object. Malformed input raises EReadError ("Stream read error") when it
// ends early, EInvalidStoredForm otherwise ("Invalid stream format", "Unknown value type 0xNN");
// nesting and sizes are bounded so that no input can exhaust the stack or memory.
TFormObject ReadStoredForm(TStream& stream);
// The same from bytes in memory, except that binary values are not copied: they borrow from
// bytes (BinaryData), which must outlive the tree. For compiled-in forms, whose sprite strips
// are megabytes.
TFormObject ReadStoredFormInPlace(std::span<const uint8_t> bytes);
void WriteStoredForm(TStream& stream, const TFormObject& form);

// Readable text of a stored form, one property per line, binary values as size and a short
// hex prefix; the same tree always gives the same text.
std::string DumpStoredForm(const TFormObject& form);
