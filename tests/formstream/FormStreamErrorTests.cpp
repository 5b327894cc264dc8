// Malformed stored forms end in EReadError or EInvalidStoredForm, never in a crash or a huge
// allocation; trees the format cannot hold are refused by the writer before any byte is written.
#include "tests/formstream/FormFixtures.h"

#include "platform/core/Exceptions.h"
#include "platform/forms/stream/FormErrors.h"

#include <gtest/gtest.h>

namespace {

// "TPF0", class TX, no name, then the given bytes as the first property's name and value.
std::vector<uint8_t> FormWithValue(std::initializer_list<int> tail)
{
    // This is only the start of a form. To make it complete, the tail must also hold the zero that
    // ends the properties and the zero that ends the children, as in { 0x0D, 0, 0 } for a single
    // nil property.
    std::vector<uint8_t> b;
    Append(b, "TPF0");
    AppendShort(b, "TX");
    AppendShort(b, "");
    AppendShort(b, "P");
    for (int v : tail)
        b.push_back(static_cast<uint8_t>(v));
    return b;
}

enum class TFault { Read, Invalid };

struct TBadForm {
    const char* Name;
    std::vector<uint8_t> Bytes;
    TFault Fault;
    const char* Message;
};

std::vector<uint8_t> Nested(int depth, int open, int close)
{
    // The property's name is already in place, so the first open byte is its value's tag.
    // Nested(2, 0x01, 0x00) gives 01 01 00 00, a list holding an empty list, and then the two
    // zeros that end properties and children.
    std::vector<uint8_t> b = FormWithValue({});
    for (int i = 0; i < depth; ++i)
        b.push_back(static_cast<uint8_t>(open));
    for (int i = 0; i < depth; ++i)
        b.push_back(static_cast<uint8_t>(close));
    b.push_back(0);
    b.push_back(0);
    return b;
}

// Collections inside collection items; each level is two deep (collection and item).
std::vector<uint8_t> NestedCollections(int levels)
{
    // Each level is a collection tag and one item opened by 0x01; all but the innermost item hold
    // a property P whose value is the next collection. The closing pairs of zeros end an item's
    // properties and then its collection, from the inside out.
    std::vector<uint8_t> b = FormWithValue({});
    for (int i = 0; i < levels; ++i) {
        b.push_back(0x0E);
        b.push_back(0x01);
        if (i + 1 < levels)
            AppendShort(b, "P");
    }
    for (int i = 0; i < levels; ++i) {
        b.push_back(0);
        b.push_back(0);
    }
    b.push_back(0);
    b.push_back(0);
    return b;
}

std::vector<uint8_t> NestedObjects(int depth)
{
    // The zero after each name ends that object's properties, so the next object is read as its
    // child. The zeros of the second loop end the lists of children, innermost first.
    std::vector<uint8_t> b;
    Append(b, "TPF0");
    for (int i = 0; i < depth; ++i) {
        AppendShort(b, "TPanel");
        AppendShort(b, "p");
        b.push_back(0);
    }
    for (int i = 0; i < depth; ++i)
        b.push_back(0);
    return b;
}

TEST(StoredFormErrors, MalformedInputsGiveCleanErrors)
{
    // Lengths are stored low byte first, so FF FF FF FF announces 4 GB while only three bytes
    // follow. The depth cases exceed a bound of 64 levels with the root counted: 32 collections of
    // two levels each make 65.
    const TBadForm cases[] = {
        { "empty", {}, TFault::Read, "Stream read error" },
        { "wrong signature", Bytes({ 'T', 'P', 'F', '1', 2, 'T', 'X', 0, 0, 0 }), TFault::Invalid,
            "Invalid stream format" },
        { "root without class name", Bytes({ 'T', 'P', 'F', '0', 0, 0, 0, 0 }), TFault::Invalid,
            "Invalid stream format" },
        { "unknown tag 0x0F", FormWithValue({ 0x0F, 0, 0 }), TFault::Invalid, "Unknown value type 0x0F" },
        { "unknown tag 0x11", FormWithValue({ 0x11, 0, 0 }), TFault::Invalid, "Unknown value type 0x11" },
        { "unknown tag 0xFF in a list", FormWithValue({ 0x01, 0x02, 5, 0xFF, 0, 0, 0 }), TFault::Invalid,
            "Unknown value type 0xFF" },
        { "binary length 4 GB", FormWithValue({ 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3 }), TFault::Read,
            "Stream read error" },
        { "binary one byte short", FormWithValue({ 0x0A, 4, 0, 0, 0, 1, 2, 3 }), TFault::Read, "Stream read error" },
        { "long string length 2 GB", FormWithValue({ 0x0C, 0, 0, 0, 0x80, 'a' }), TFault::Read, "Stream read error" },
        { "short string past the end", FormWithValue({ 0x06, 200, 'a', 'b' }), TFault::Read, "Stream read error" },
        { "empty identifier", FormWithValue({ 0x07, 0, 0, 0 }), TFault::Invalid, "Invalid stream format" },
        { "collection item not a list", FormWithValue({ 0x0E, 0x02, 1, 0, 0, 0 }), TFault::Invalid,
            "Invalid stream format" },
        { "unterminated set", FormWithValue({ 0x0B, 2, 'f', 's' }), TFault::Read, "Stream read error" },
        { "lists 65 deep", Nested(65, 0x01, 0x00), TFault::Invalid, "Invalid stream format" },
        { "collections 32 deep", NestedCollections(32), TFault::Invalid, "Invalid stream format" },
        { "objects 65 deep", NestedObjects(65), TFault::Invalid, "Invalid stream format" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Another exception type passes both handlers and GoogleTest reports it as a failure, so a
        // bad_alloc from a huge length would not go unnoticed.
        try {
            ReadFromBytes(c.Bytes);
            ADD_FAILURE() << "read without error";
        } catch (const EReadError& e) {
            EXPECT_EQ(c.Fault, TFault::Read);
            EXPECT_STREQ(e.what(), c.Message);
        } catch (const EInvalidStoredForm& e) {
            EXPECT_EQ(c.Fault, TFault::Invalid);
            EXPECT_STREQ(e.what(), c.Message);
        }
    }
}

TEST(StoredFormErrors, NestingJustInsideTheBoundIsRead)
{
    // The root object is one level, so 63 lists inside its property make 64.
    const TFormObject lists = ReadFromBytes(Nested(63, 0x01, 0x00));
    const TFormValue* v = &lists.Properties[0].Value;
    int depth = 0;
    // The innermost list is empty and ends the walk, so 63 lists take 62 steps.
    while (!v->List.empty()) {
        v = &v->List[0];
        ++depth;
    }
    EXPECT_EQ(depth, 62);
    // One more list makes 65 levels. The objects below already include the root, so 64 of them
    // fit, while 31 collections come to 63 levels and one more would make 65.
    EXPECT_THROW(ReadFromBytes(Nested(64, 0x01, 0x00)), EInvalidStoredForm);
    EXPECT_NO_THROW(ReadFromBytes(NestedObjects(64)));
    EXPECT_NO_THROW(ReadFromBytes(NestedCollections(31)));
}

TEST(StoredFormErrors, EveryTruncationOfAValidFormIsAReadError)
{
    const std::vector<uint8_t> bytes = WriteToBytes(EveryKindForm());
    // The full length is left out because it reads without error. A form ends with the zero
    // closing the root's children, so even the cut that is one byte short is incomplete.
    for (size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
        EXPECT_THROW(ReadFromBytes(cut), EReadError) << "cut at " << length;
    }
}

TEST(StoredFormErrors, ManyValuesAreBoundedToo)
{
    // A list of 300000 nil values: small input, but more nodes than any form has.
    std::vector<uint8_t> b = FormWithValue({ 0x01 });
    b.insert(b.end(), 300000, 0x0D);
    // End of the list, of the properties and of the children: the input is well formed, so only
    // the number of values is left as a reason to refuse it.
    b.push_back(0);
    b.push_back(0);
    b.push_back(0);
    EXPECT_THROW(ReadFromBytes(b), EInvalidStoredForm);
}

struct TUnwritable {
    const char* Name;
    TFormObject Form;
};

TFormObject WithProperty(TFormProperty property)
{
    TFormObject form;
    form.ClassName = "TX";
    form.Properties.push_back(std::move(property));
    return form;
}

TEST(StoredFormErrors, WriterRefusesTreesTheFormatCannotHoldAndWritesNothing)
{
    TFormValue int8 = Kind(TValueKind::vaInt8);
    int8.Int = 128;
    TFormValue int16 = Kind(TValueKind::vaInt16);
    int16.Int = -40000;
    TFormValue longShort = Kind(TValueKind::vaString);
    longShort.Text = std::string(256, 's');
    TFormValue nullInList = Kind(TValueKind::vaList);
    nullInList.List.push_back(Kind(TValueKind::vaNull));
    TFormValue badSet = Kind(TValueKind::vaSet);
    // An empty name is what ends a set in the stored bytes, so as an element it would cut the set
    // short when read.
    badSet.Set = { "" };
    TFormValue badKind = Kind(static_cast<TValueKind>(0x0F));
    TFormValue deep = Kind(TValueKind::vaList);
    // Moving in both directions keeps each round from copying the whole nest built so far. The
    // result is 71 lists deep, the starting one included.
    for (int i = 0; i < 70; ++i) {
        TFormValue outer = Kind(TValueKind::vaList);
        outer.List.push_back(std::move(deep));
        deep = std::move(outer);
    }
    TFormObject noClass;
    TFormObject childNoClass;
    childNoClass.ClassName = "TX";
    childNoClass.Children.emplace_back();
    TFormObject longName;
    longName.ClassName = "TX";
    longName.Name = std::string(256, 'n');

    const TUnwritable cases[] = {
        { "int8 out of range", WithProperty(Prop("P", int8)) },
        { "int16 out of range", WithProperty(Prop("P", int16)) },
        { "short string over 255", WithProperty(Prop("P", longShort)) },
        { "null inside a list", WithProperty(Prop("P", nullInList)) },
        { "empty set element", WithProperty(Prop("P", badSet)) },
        { "unknown kind", WithProperty(Prop("P", badKind)) },
        { "empty property name", WithProperty(Prop("", TFormValue::Integer(1))) },
        { "too deep", WithProperty(Prop("P", deep)) },
        { "root without class", noClass },
        { "child without class", childNoClass },
        { "object name over 255", longName },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMemoryStream stream;
        EXPECT_THROW(WriteStoredForm(stream, c.Form), EInvalidStoredForm);
        // Some faults, such as the child without class, sit below parts that are valid, so a
        // writer that checked while writing would leave bytes here.
        EXPECT_EQ(stream.Bytes().size(), 0u);
    }
}

} // namespace
