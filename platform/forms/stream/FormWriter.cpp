// Writes a TFormObject tree in the binary stored-form format (see FormData.h). Each value is
// written with the tag it carries, so reading and writing again gives the same bytes. A tree
// the format cannot hold (a name over 255 bytes, an integer outside its tag's range, deeper or
// larger than the reader accepts) raises EInvalidStoredForm before it is written.
#include "platform/forms/stream/FormData.h"

#include "platform/core/Stream.h"
#include "platform/forms/stream/FormErrors.h"
#include "platform/forms/stream/FormLimits.h"

#include <cstring>
#include <limits>

namespace {

// Swallows what is written and counts it.
class TCountingStream : public TStream {
public:
    // Nothing is kept, so there is nothing to read back.
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void*, size_t count) override
    {
        FCount += count;
        return count;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return static_cast<int64_t>(FCount); }
    size_t Count() const { return FCount; }

private:
    size_t FCount = 0;
};

// Writes one tree per instance. FDepth and FNodes start at 0 and run through the whole recursion,
// so a second tree on the same writer would add to the first one's node count.
class TFormWriter {
public:
    explicit TFormWriter(TStream& stream)
        : FStream(stream)
    {
    }

    void WriteRoot(const TFormObject& form)
    {
        // The count of 4 leaves out the literal's terminating zero byte.
        FStream.WriteBuffer("TPF0", 4);
        WriteObject(form);
    }

private:
    // Holds one nesting level for the length of a scope, so FDepth comes back down on every way
    // out, exceptions included.
    class TLevel {
    public:
        explicit TLevel(TFormWriter& writer)
            : FWriter(writer)
        {
            // The depth is raised before the test. When the test throws, the destructor does not
            // run and FDepth stays one too high, so a writer that has thrown is not to be used
            // again.
            if (++FWriter.FDepth > FormLimits::MaxDepth)
                throw EInvalidStoredForm("Stored form nested too deeply");
        }
        ~TLevel() { --FWriter.FDepth; }
        TLevel(const TLevel&) = delete;
        TLevel& operator=(const TLevel&) = delete;

    private:
        TFormWriter& FWriter;
    };

    TStream& FStream;
    int FDepth = 0;
    size_t FNodes = 0;

    // Objects, properties, values, set elements and collection items share one budget. An object
    // with one property holding a set of two elements costs 1 + 1 + 1 + 2 = 5.
    void CountNode()
    {
        if (++FNodes > FormLimits::MaxNodes)
            throw EInvalidStoredForm("Stored form has too many properties and values");
    }

    // One length byte and then the text without a terminator; an empty text is the single byte 0.
    // The parameter what only names the culprit in the error message.
    void WriteShortString(const std::string& text, const char* what)
    {
        if (text.size() > 255)
            throw EInvalidStoredForm(std::string(what) + " longer than 255 bytes: " + text.substr(0, 40) + "...");
        FStream.WriteU8(static_cast<uint8_t>(text.size()));
        FStream.WriteBuffer(text.data(), text.size());
    }

    // Refuses an empty name because its length byte would be 0, the same byte that ends a run of
    // properties, children or set elements.
    void WriteName(const std::string& text, const char* what)
    {
        if (text.empty())
            throw EInvalidStoredForm(std::string(what) + " is empty");
        WriteShortString(text, what);
    }

    void WriteLength(size_t length)
    {
        if (length > std::numeric_limits<uint32_t>::max())
            throw EInvalidStoredForm("Value longer than 4 GB");
        FStream.WriteU32(static_cast<uint32_t>(length));
    }

    // Class name, object name, properties with their closing 0, then the children and a 0 that
    // closes them. An object without properties or children therefore ends in two zero bytes.
    void WriteObject(const TFormObject& object)
    {
        TLevel level(*this);
        CountNode();
        WriteName(object.ClassName, "Class name");
        // Unlike the class name, the object name may be empty: it never stands where a closing 0
        // could be expected.
        WriteShortString(object.Name, "Object name");
        WriteProperties(object.Properties);
        for (const auto& child : object.Children)
            WriteObject(child);
        FStream.WriteU8(0);
    }

    void WriteProperties(const std::vector<TFormProperty>& properties)
    {
        for (const auto& property : properties) {
            CountNode();
            WriteName(property.Name, "Property name");
            WriteValue(property.Value);
        }
        FStream.WriteU8(0);
    }

    // Writes the low bytes first, whatever the host's byte order: -2 in two bytes becomes FE FF.
    // The range test must come first, as the casts would cut off high bits silently.
    void WriteInteger(int64_t value, int64_t low, int64_t high, int bytes)
    {
        if (value < low || value > high)
            throw EInvalidStoredForm("Integer " + std::to_string(value) + " out of range for its value type");
        uint8_t out[8];
        for (int i = 0; i < bytes; ++i)
            out[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
        FStream.WriteBuffer(out, static_cast<size_t>(bytes));
    }

    void WriteValue(const TFormValue& value)
    {
        CountNode();
        const uint8_t tag = static_cast<uint8_t>(value.Kind);
        switch (value.Kind) {
        case TValueKind::vaNull:
        case TValueKind::vaNil:
        case TValueKind::vaFalse:
        case TValueKind::vaTrue:
            FStream.WriteU8(tag);
            break;
        case TValueKind::vaList: {
            // The level lasts until the case block closes, so lists within lists add up while
            // neighbouring lists do not.
            TLevel level(*this);
            FStream.WriteU8(tag);
            for (const auto& item : value.List) {
                // Null is refused only as a direct item of a list; as the value of a property it
                // is written as a bare tag.
                if (item.Kind == TValueKind::vaNull)
                    throw EInvalidStoredForm("A list cannot hold a null value");
                WriteValue(item);
            }
            FStream.WriteU8(0);
            break;
        }
        case TValueKind::vaInt8:
            FStream.WriteU8(tag);
            WriteInteger(value.Int, INT8_MIN, INT8_MAX, 1);
            break;
        case TValueKind::vaInt16:
            FStream.WriteU8(tag);
            WriteInteger(value.Int, INT16_MIN, INT16_MAX, 2);
            break;
        case TValueKind::vaInt32:
            FStream.WriteU8(tag);
            WriteInteger(value.Int, INT32_MIN, INT32_MAX, 4);
            break;
        case TValueKind::vaInt64:
            FStream.WriteU8(tag);
            WriteInteger(value.Int, INT64_MIN, INT64_MAX, 8);
            break;
        case TValueKind::vaExtended: {
            uint8_t bytes[10];
            // Takes ten bytes of Real as they lie in memory, without conversion.
            std::memcpy(bytes, &value.Real, sizeof bytes);
            FStream.WriteU8(tag);
            FStream.WriteBuffer(bytes, sizeof bytes);
            break;
        }
        // A text over 255 bytes raises here; it is not turned into a vaLString, since the tag is
        // kept as given.
        case TValueKind::vaString:
            FStream.WriteU8(tag);
            WriteShortString(value.Text, "String");
            break;
        case TValueKind::vaIdent:
            FStream.WriteU8(tag);
            WriteName(value.Text, "Identifier");
            break;
        case TValueKind::vaLString:
            FStream.WriteU8(tag);
            WriteLength(value.Text.size());
            FStream.WriteBuffer(value.Text.data(), value.Text.size());
            break;
        case TValueKind::vaBinary:
            FStream.WriteU8(tag);
            WriteLength(value.BinaryData().size());
            FStream.WriteBuffer(value.BinaryData().data(), value.BinaryData().size());
            break;
        // Elements carry no tag of their own: a set holding only "ab" is the tag, 2, 'a', 'b', 0.
        case TValueKind::vaSet:
            FStream.WriteU8(tag);
            for (const auto& element : value.Set) {
                CountNode();
                WriteName(element, "Set element");
            }
            FStream.WriteU8(0);
            break;
        case TValueKind::vaCollection: {
            TLevel level(*this);
            FStream.WriteU8(tag);
            for (const auto& item : value.Items) {
                // Each item takes a second level on top of the collection's own and gives it back
                // before the next item starts.
                TLevel itemLevel(*this);
                CountNode();
                FStream.WriteU8(static_cast<uint8_t>(TValueKind::vaList));
                WriteProperties(item);
            }
            // WriteProperties has already closed the last item with its own 0; this one closes the
            // collection.
            FStream.WriteU8(0);
            break;
        }
        default:
            throw EInvalidStoredForm::UnknownValueType(tag);
        }
    }
};

} // namespace

// A first pass over a stream that only counts checks the whole tree, so that a tree that
// cannot be written leaves the destination untouched; the second pass writes.
void WriteStoredForm(TStream& stream, const TFormObject& form)
{
    TCountingStream counter;
    TFormWriter(counter).WriteRoot(form);
    // The counted size lets a memory stream get its room once, for what lies before the current
    // position plus the new bytes, instead of growing during the second pass.
    if (auto* memory = dynamic_cast<TMemoryStream*>(&stream))
        memory->Bytes().reserve(static_cast<size_t>(memory->Position()) + counter.Count());
    // A new writer, so that depth and node count start from 0 again; the first one would count
    // each node twice.
    TFormWriter(stream).WriteRoot(form);
}
