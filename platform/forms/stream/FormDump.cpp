// Readable text of a stored form, in the shape of the form designer's text forms:
//   object Name: TClass ... end, one "Name = value" line per property, lists in ( ),
//   collections in < item ... end >, sets in [ ], binary values as {N bytes: hex prefix}.
// Strings are quoted with '' for a quote and #NN for bytes outside printable ASCII, so the
// text is plain ASCII whatever the form holds.
#include "platform/forms/stream/FormData.h"

#include "platform/forms/stream/FormErrors.h"

#include <cstdio>
#include <sstream>

namespace {

// Binary values can be megabytes of image data, so just this many bytes are shown next to the full
// size.
constexpr size_t HexPrefixBytes = 16;

// Appends the text to one stream while walking the tree. Whoever starts a line indents it and ends
// it; DumpValue writes just the value, so it can follow "Name = " or stand alone on a line of a
// list.
class TFormDumper {
public:
    std::string Text() const { return FOut.str(); }

    void DumpObject(const TFormObject& object, int indent)
    {
        Indent(indent);
        FOut << "object ";
        if (!object.Name.empty())
            FOut << object.Name << ": ";
        // An object without a name is written as "object TClass", with no colon.
        FOut << object.ClassName << '\n';
        DumpProperties(object.Properties, indent + 1);
        for (const auto& child : object.Children)
            DumpObject(child, indent + 1);
        Indent(indent);
        FOut << "end\n";
    }

private:
    std::ostringstream FOut;

    void Indent(int level)
    {
        for (int i = 0; i < level; ++i)
            FOut << "  ";
    }

    void DumpProperties(const std::vector<TFormProperty>& properties, int indent)
    {
        for (const auto& property : properties) {
            Indent(indent);
            FOut << property.Name << " = ";
            DumpValue(property.Value, indent);
            FOut << '\n';
        }
    }

    // Switches between quoted runs and #NN codes, with open telling whether a quote is pending.
    // The text it's followed by a line feed becomes 'it''s'#10.
    void Quoted(const std::string& text)
    {
        bool open = false;
        // Read as unsigned char so that bytes from 0x80 up fail the printable test and print as
        // 128 to 255, not as negative numbers.
        for (const unsigned char c : text) {
            if (c >= 0x20 && c < 0x7F) {
                if (!open)
                    FOut << '\'';
                open = true;
                FOut << static_cast<char>(c);
                if (c == '\'')
                    FOut << '\'';
            } else {
                if (open)
                    FOut << '\'';
                open = false;
                FOut << '#' << unsigned(c);
            }
        }
        // Closes a run that is still open. Empty text never opened one, so it gets both quotes
        // here.
        if (open || text.empty())
            FOut << (text.empty() ? "''" : "'");
    }

    // Two bytes 1 and 255 give {2 bytes: 01 FF}; an empty value gives {0 bytes}. Beyond the
    // prefix, " ..." marks that more follows.
    void Hex(std::span<const uint8_t> bytes)
    {
        FOut << '{' << bytes.size() << (bytes.size() == 1 ? " byte" : " bytes");
        if (!bytes.empty())
            FOut << ':';
        // Room for a space, two hex digits and the terminating null.
        char hex[4];
        for (size_t i = 0; i < bytes.size() && i < HexPrefixBytes; ++i) {
            std::snprintf(hex, sizeof hex, " %02X", unsigned(bytes[i]));
            FOut << hex;
        }
        if (bytes.size() > HexPrefixBytes)
            FOut << " ...";
        FOut << '}';
    }

    void DumpValue(const TFormValue& value, int indent)
    {
        switch (value.Kind) {
        case TValueKind::vaNull:
            FOut << "null";
            break;
        case TValueKind::vaNil:
            FOut << "nil";
            break;
        case TValueKind::vaFalse:
            FOut << "False";
            break;
        case TValueKind::vaTrue:
            FOut << "True";
            break;
        case TValueKind::vaInt8:
        case TValueKind::vaInt16:
        case TValueKind::vaInt32:
        case TValueKind::vaInt64:
            FOut << value.Int;
            break;
        case TValueKind::vaExtended: {
            char text[64];
            // A 64-bit mantissa holds 18 decimal digits reliably, and %g drops trailing zeros, so
            // 1.5 stays "1.5".
            std::snprintf(text, sizeof text, "%.18Lg", value.Real);
            FOut << text;
            break;
        }
        case TValueKind::vaString:
        case TValueKind::vaLString:
            Quoted(value.Text);
            break;
        case TValueKind::vaIdent:
            FOut << value.Text;
            break;
        case TValueKind::vaBinary:
            Hex(value.BinaryData());
            break;
        case TValueKind::vaSet: {
            FOut << '[';
            for (size_t i = 0; i < value.Set.size(); ++i)
                FOut << (i ? ", " : "") << value.Set[i];
            FOut << ']';
            break;
        }
        // Each value gets its own line one level deeper, and the closing bracket follows the last
        // one directly. An empty list is "()".
        case TValueKind::vaList:
            FOut << '(';
            for (const auto& item : value.List) {
                FOut << '\n';
                Indent(indent + 1);
                DumpValue(item, indent + 1);
            }
            FOut << ')';
            break;
        case TValueKind::vaCollection:
            FOut << '<';
            for (const auto& item : value.Items) {
                FOut << '\n';
                Indent(indent + 1);
                FOut << "item\n";
                // One level deeper than the "item" line, which is itself one deeper than the
                // property that owns the collection.
                DumpProperties(item, indent + 2);
                Indent(indent + 1);
                FOut << "end";
            }
            FOut << '>';
            break;
        // A tree built in code can carry a tag outside the enum. Throwing here gives up the whole
        // text.
        default:
            throw EInvalidStoredForm::UnknownValueType(static_cast<uint8_t>(value.Kind));
        }
    }
};

} // namespace

std::string DumpStoredForm(const TFormObject& form)
{
    TFormDumper dumper;
    dumper.DumpObject(form, 0);
    return dumper.Text();
}
