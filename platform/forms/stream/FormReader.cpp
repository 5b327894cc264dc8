// Reads the binary stored-form format (see FormData.h) into a TFormObject tree. Every length
// is checked against the bytes left before anything is allocated, and nesting and the number
// of nodes are bounded, so malformed input ends in an exception and never in a crash.
#include "platform/forms/stream/FormData.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "platform/forms/stream/FormErrors.h"
#include "platform/forms/stream/FormLimits.h"

#include <cstring>
#include <limits>

namespace {

// Stored extended values are ten raw bytes copied straight into a long double, which works only
// with this layout.
static_assert(std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10,
    "extended values are kept in the 80-bit long double of x86");

// Recursive reader for one form. ReadObject, ReadProperties and ReadValue call each other, and the
// depth and node counts they share run across the whole form, so an instance serves a single
// ReadRoot.
class TFormReader {
public:
    // With inPlace, binary values borrow from inPlace, which stream reads from start to end.
    explicit TFormReader(TStream& stream, std::span<const uint8_t> inPlace = {})
        : FStream(stream)
        , FInPlace(inPlace)
    {
    }

    TFormObject ReadRoot()
    {
        char signature[4];
        FStream.ReadBuffer(signature, sizeof signature);
        if (std::memcmp(signature, "TPF0", 4) != 0)
            throw EInvalidStoredForm();
        // This byte is the length of the root's class name, so it is looked at and left for
        // ReadObject.
        const uint8_t first = PeekU8();
        if (first == 0)
            throw EInvalidStoredForm(); // a root object needs a class name
        return ReadObject();
    }

private:
    // Counts one level of nesting for as long as it lives.
    class TLevel {
    public:
        explicit TLevel(TFormReader& reader)
            : FReader(reader)
        {
            // Level 64 passes and level 65 throws. The destructor does not run after a throw here,
            // so the count stays raised, but the exception ends the read anyway.
            if (++FReader.FDepth > FormLimits::MaxDepth)
                throw EInvalidStoredForm();
        }
        ~TLevel() { --FReader.FDepth; }
        // A copy would lower the depth twice for one level.
        TLevel(const TLevel&) = delete;
        TLevel& operator=(const TLevel&) = delete;

    private:
        TFormReader& FReader;
    };

    TStream& FStream;
    std::span<const uint8_t> FInPlace;
    int FDepth = 0;
    // Goes up only, unlike FDepth: it limits the size of the whole form, not of one branch.
    size_t FNodes = 0;

    void CountNode()
    {
        if (++FNodes > FormLimits::MaxNodes)
            throw EInvalidStoredForm();
    }

    // The stream ends before count more bytes: the input was cut short.
    void Need(uint64_t count)
    {
        const int64_t left = FStream.Remaining();
        // The sign is tested before the cast, since a negative rest would turn into a huge
        // unsigned number.
        if (left < 0 || count > static_cast<uint64_t>(left))
            throw EReadError();
    }

    // Steps back after reading, so the stream must be able to seek.
    uint8_t PeekU8()
    {
        const uint8_t b = FStream.ReadU8();
        FStream.Seek(-1, TSeekOrigin::soCurrent);
        return b;
    }

    std::string ReadText(uint64_t length)
    {
        // Must come before the string is made: a few bytes of input can claim a length of 4 GB.
        Need(length);
        std::string text(static_cast<size_t>(length), '\0');
        FStream.ReadBuffer(text.data(), text.size());
        return text;
    }

    std::string ReadShortString() { return ReadText(FStream.ReadU8()); }

    TFormObject ReadObject()
    {
        TLevel level(*this);
        CountNode();
        TFormObject object;
        object.ClassName = ReadShortString();
        object.Name = ReadShortString();
        ReadProperties(object.Properties);
        // A zero byte ends the children. A child starts with the length of its class name, so a
        // nonzero byte there means another child.
        while (PeekU8() != 0)
            object.Children.push_back(ReadObject());
        // Takes the zero byte that the loop only looked at; left in place, it would be read as the
        // end of the parent's children.
        FStream.ReadU8();
        return object;
    }

    // Properties up to an empty name.
    void ReadProperties(std::vector<TFormProperty>& properties)
    {
        for (;;) {
            std::string name = ReadShortString();
            if (name.empty())
                return;
            CountNode();
            TFormProperty property;
            property.Name = std::move(name);
            property.Value = ReadValue();
            properties.push_back(std::move(property));
        }
    }

    TFormValue ReadValue()
    {
        // A property counts once for itself and once for its value, and values inside a list count
        // too.
        CountNode();
        const uint8_t tag = FStream.ReadU8();
        TFormValue value;
        switch (tag) {
        case 0x00:
        case 0x0D:
            break;
        // The null tag ends the list, so a list cannot hold a null value.
        case 0x01: {
            TLevel level(*this);
            while (PeekU8() != 0)
                value.List.push_back(ReadValue());
            FStream.ReadU8();
            break;
        }
        case 0x02:
            // The cast restores the sign: 0xFF is -1, not 255.
            value.Int = static_cast<int8_t>(FStream.ReadU8());
            break;
        case 0x03:
            value.Int = FStream.ReadI16();
            break;
        case 0x04:
            value.Int = FStream.ReadI32();
            break;
        case 0x10: {
            const uint64_t low = FStream.ReadU32();
            const uint64_t high = FStream.ReadU32();
            // The low half comes first. Both halves are unsigned, so a set top bit in the low half
            // cannot spread into the high one.
            value.Int = static_cast<int64_t>(low | (high << 32));
            break;
        }
        case 0x05: {
            uint8_t bytes[10];
            FStream.ReadBuffer(bytes, sizeof bytes);
            std::memcpy(&value.Real, bytes, sizeof bytes);
            break;
        }
        case 0x06:
            value.Text = ReadShortString();
            break;
        case 0x07:
            value.Text = ReadShortString();
            if (value.Text.empty())
                throw EInvalidStoredForm();
            break;
        case 0x0C:
            value.Text = ReadText(FStream.ReadU32());
            break;
        case 0x08:
            value.Bool = false;
            break;
        case 0x09:
            value.Bool = true;
            break;
        case 0x0A: {
            const uint32_t length = FStream.ReadU32();
            Need(length);
            if (!FInPlace.empty()) {
                // The stream runs over the same bytes from their start, so its position is also
                // the offset in FInPlace. Need has already made sure that length bytes are left.
                value.Borrowed = FInPlace.subspan(static_cast<size_t>(FStream.Position()), length);
                // Nothing was read, so the stream has to be moved past the data by hand.
                FStream.Seek(length, TSeekOrigin::soCurrent);
            } else {
                value.Bytes.resize(length);
                FStream.ReadBuffer(value.Bytes.data(), length);
            }
            break;
        }
        case 0x0B:
            for (;;) {
                std::string element = ReadShortString();
                if (element.empty())
                    break;
                CountNode();
                value.Set.push_back(std::move(element));
            }
            break;
        case 0x0E: {
            TLevel level(*this);
            while (PeekU8() != 0) {
                // An item uses a level of its own on top of the collection's, so each nested
                // collection costs two of the allowed levels.
                TLevel item(*this);
                if (FStream.ReadU8() != 0x01)
                    throw EInvalidStoredForm();
                CountNode();
                // Added empty and filled in place. The reference holds because ReadProperties
                // changes just this item's list, not Items.
                value.Items.emplace_back();
                ReadProperties(value.Items.back());
            }
            FStream.ReadU8();
            break;
        }
        default:
            throw EInvalidStoredForm::UnknownValueType(tag);
        }
        // By now the switch has refused unknown tags, so the cast gives a named enum value.
        value.Kind = static_cast<TValueKind>(tag);
        return value;
    }
};

} // namespace

TFormObject ReadStoredForm(TStream& stream)
{
    return TFormReader(stream).ReadRoot();
}

TFormObject ReadStoredFormInPlace(std::span<const uint8_t> bytes)
{
    // The stream ends with this function, but borrowed values point into bytes and not into the
    // stream, so they stay valid as long as bytes does.
    TBytesStream stream(bytes);
    return TFormReader(stream, bytes).ReadRoot();
}
