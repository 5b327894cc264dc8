// Reading and writing stored forms: exact bytes of a known form, round trips of every value
// kind, the tag choice of the builders and the lookups on the tree.
#include "tests/formstream/FormFixtures.h"

#include "platform/forms/stream/FormErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

// The bytes of a small form, laid out by hand from the format description.
std::vector<uint8_t> SmallFormBytes()
{
    std::vector<uint8_t> b;
    Append(b, "TPF0");
    AppendShort(b, "TfrmAbout");
    AppendShort(b, "frmAbout");
    AppendShort(b, "Left");
    b.push_back(0x03); // int16 300
    // 300 is 0x012C, and numbers are stored low byte first.
    b.push_back(0x2C);
    b.push_back(0x01);
    AppendShort(b, "Caption");
    b.push_back(0x06);
    AppendShort(b, "About");
    AppendShort(b, "Data");
    b.push_back(0x0A);
    // Four bytes of length, here 3, and then the raw bytes; no terminator follows them, so the
    // next byte starts the name of the next property.
    for (int v : { 3, 0, 0, 0, 0xDE, 0xAD, 0x01 })
        b.push_back(static_cast<uint8_t>(v));
    AppendShort(b, "Tag");
    b.push_back(0x04); // int32 -2
    for (int v : { 0xFE, 0xFF, 0xFF, 0xFF })
        b.push_back(static_cast<uint8_t>(v));
    b.push_back(0); // end of properties
    AppendShort(b, "TButton");
    AppendShort(b, "butOK");
    AppendShort(b, "Default");
    // True is a tag without a payload, so the zero that follows already ends butOK's properties.
    b.push_back(0x09);
    b.push_back(0);
    b.push_back(0); // end of butOK's children
    b.push_back(0); // end of frmAbout's children
    return b;
}

TEST(StoredFormRead, HandLaidFormGivesItsTree)
{
    const TFormObject form = ReadFromBytes(SmallFormBytes());
    EXPECT_EQ(form.ClassName, "TfrmAbout");
    EXPECT_EQ(form.Name, "frmAbout");
    // This has to be an assertion, because the lines below index into the list and would go out of
    // range if it were shorter.
    ASSERT_EQ(form.Properties.size(), 4u);
    EXPECT_EQ(form.Properties[0].Name, "Left");
    EXPECT_EQ(form.Properties[0].Value.Kind, TValueKind::vaInt16);
    EXPECT_EQ(form.Properties[0].Value.Int, 300);
    EXPECT_EQ(form.Properties[1].Value.Kind, TValueKind::vaString);
    EXPECT_EQ(form.Properties[1].Value.Text, "About");
    EXPECT_EQ(form.Properties[2].Value.Kind, TValueKind::vaBinary);
    EXPECT_EQ(form.Properties[2].Value.Bytes, Bytes({ 0xDE, 0xAD, 0x01 }));
    // Int holds the value widened to 64 bits whatever the tag, so FE FF FF FF must come back with
    // its sign and not as 4294967294.
    EXPECT_EQ(form.Properties[3].Value.Int, -2);
    ASSERT_EQ(form.Children.size(), 1u);
    EXPECT_EQ(form.Children[0].ClassName, "TButton");
    EXPECT_EQ(form.Children[0].Name, "butOK");
    ASSERT_EQ(form.Children[0].Properties.size(), 1u);
    EXPECT_EQ(form.Children[0].Properties[0].Value.Kind, TValueKind::vaTrue);
    EXPECT_TRUE(form.Children[0].Properties[0].Value.Bool);
    EXPECT_TRUE(form.Children[0].Children.empty());
}

TEST(StoredFormWrite, BuiltTreeGivesTheHandLaidBytes)
{
    // The tree has to match SmallFormBytes entry by entry. The reading test uses the same bytes
    // from the other side, so a change to that form means changing both tests.
    TFormObject form;
    form.ClassName = "TfrmAbout";
    form.Name = "frmAbout";
    form.Properties.push_back(Prop("Left", TFormValue::Integer(300)));
    form.Properties.push_back(Prop("Caption", TFormValue::String("About")));
    form.Properties.push_back(Prop("Data", TFormValue::Binary(Bytes({ 0xDE, 0xAD, 0x01 }))));
    TFormValue tag = Kind(TValueKind::vaInt32); // wider than the builder would choose
    tag.Int = -2;
    form.Properties.push_back(Prop("Tag", tag));
    TFormObject button;
    button.ClassName = "TButton";
    button.Name = "butOK";
    button.Properties.push_back(Prop("Default", TFormValue::Boolean(true)));
    form.Children.push_back(button);
    EXPECT_EQ(WriteToBytes(form), SmallFormBytes());
}

TEST(StoredFormRead, StopsAfterTheObjectAndKeepsPropertyOrder)
{
    std::vector<uint8_t> bytes = SmallFormBytes();
    const size_t formSize = bytes.size();
    // The extra bytes start right after the root's last end marker. A reader that consumed even
    // one byte too many would leave the position past formSize.
    Append(bytes, "trailing");
    TMemoryStream stream(bytes);
    const TFormObject form = ReadStoredForm(stream);
    EXPECT_EQ(stream.Position(), static_cast<int64_t>(formSize));
    std::vector<std::string> names;
    for (const auto& property : form.Properties)
        names.push_back(property.Name);
    EXPECT_EQ(names, (std::vector<std::string> { "Left", "Caption", "Data", "Tag" }));
}

TEST(StoredFormRoundTrip, EveryValueKindSurvivesWriteReadWrite)
{
    const TFormObject original = EveryKindForm();
    const std::vector<uint8_t> first = WriteToBytes(original);
    const TFormObject read = ReadFromBytes(first);
    // Equal bytes alone would miss something the writer drops, since it would be absent both
    // times. The dump of the original, which has not been through the writer, is what shows such a
    // loss.
    EXPECT_EQ(WriteToBytes(read), first);
    EXPECT_EQ(DumpStoredForm(read), DumpStoredForm(original));

    EXPECT_EQ(read.Find("Big")->Value.Kind, TValueKind::vaInt64);
    EXPECT_EQ(read.Find("Big")->Value.Int, int64_t(1) << 40);
    // 300 characters are too many for the one-byte length of vaString, hence the long string tag.
    EXPECT_EQ(read.Find("Hint")->Value.Kind, TValueKind::vaLString);
    EXPECT_EQ(read.Find("Hint")->Value.Text, std::string(300, 'h'));
    // The comparison is exact: 0.1 has no finite binary form, so where long double is wider than
    // double, a detour through double would show here.
    EXPECT_EQ(read.Find("Ratio")->Value.Real, 0.1L);
    EXPECT_EQ(read.Find("Font.Style")->Value.Set, (std::vector<std::string> { "fsBold", "fsItalic" }));
    EXPECT_TRUE(read.Find("BorderIcons")->Value.Set.empty());
    const TFormValue& items = read.Find("Items.Strings")->Value;
    ASSERT_EQ(items.List.size(), 3u);
    EXPECT_EQ(items.List[2].List.size(), 1u);
    const TFormValue& columns = read.Find("Columns")->Value;
    ASSERT_EQ(columns.Items.size(), 2u);
    EXPECT_EQ(columns.Items[0][1].Name, "Width");
    EXPECT_EQ(columns.Items[0][1].Value.Int, 40);
    // An item without properties must still be kept as an item, or the ones after it would move
    // up.
    EXPECT_TRUE(columns.Items[1].empty());
    const TFormObject* sprite = read.FindChild("spriteBladeren");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Find("FrameList.Data")->Value.Bytes,
        original.FindChild("spriteBladeren")->Find("FrameList.Data")->Value.Bytes);
}

// Read in place, binary values point into the bytes read instead of being copied; the tree is
// otherwise the same and writes back to the same bytes.
TEST(StoredFormRoundTrip, InPlaceReadingBorrowsBinariesAndGivesTheSameTree)
{
    // These bytes have to stay alive and unchanged as long as the borrowed tree is used, because
    // its binary values point into them.
    const std::vector<uint8_t> stored = WriteToBytes(EveryKindForm());
    const TFormObject copied = ReadFromBytes(stored);
    const TFormObject borrowed = ReadStoredFormInPlace(stored);
    EXPECT_EQ(DumpStoredForm(borrowed), DumpStoredForm(copied));
    EXPECT_EQ(WriteToBytes(borrowed), stored);
    const TFormValue& data = borrowed.FindChild("spriteBladeren")->Find("FrameList.Data")->Value;
    // Bytes stays empty for a borrowed value, so code that accepts either kind of tree has to go
    // through BinaryData(). The pointer checks below then show that this view lies wholly inside
    // the stored bytes.
    EXPECT_TRUE(data.Bytes.empty());
    ASSERT_FALSE(data.BinaryData().empty());
    EXPECT_GE(data.BinaryData().data(), stored.data());
    EXPECT_LE(data.BinaryData().data() + data.BinaryData().size(), stored.data() + stored.size());
    const std::vector<uint8_t>& held = copied.FindChild("spriteBladeren")->Find("FrameList.Data")->Value.Bytes;
    EXPECT_TRUE(std::equal(held.begin(), held.end(), data.BinaryData().begin(), data.BinaryData().end()));
}

TEST(StoredFormRoundTrip, ExtendedIsTheTenByteX87Layout)
{
    TFormObject form;
    form.ClassName = "TThing";
    TFormValue one = Kind(TValueKind::vaExtended);
    one.Real = 1.0L;
    form.Properties.push_back(Prop("X", one));
    const std::vector<uint8_t> bytes = WriteToBytes(form);
    // Tag, 64-bit mantissa with its explicit top bit, 15-bit exponent 0x3FFF, then the two
    // end markers of properties and children.
    const std::vector<uint8_t> expected = Bytes({ 0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F, 0, 0 });
    // Guards the subtraction in the next check. Only the last 13 bytes are compared there: one of
    // tag, eight of mantissa, two of exponent and two end markers.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - long(expected.size()), bytes.end()), expected);
    EXPECT_EQ(ReadFromBytes(bytes).Find("X")->Value.Real, 1.0L);
}

TEST(StoredFormRoundTrip, SpriteSizedBinaryValueIsKeptExactly)
{
    std::vector<uint8_t> data(2'200'000);
    uint32_t seed = 12345;
    for (auto& b : data) {
        // The fixed seed gives the same data in each run, and the unsigned product wraps by
        // definition. The top byte is used because the low bits of such a generator repeat after
        // short periods.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    TFormObject form;
    form.ClassName = "TSprite";
    form.Name = "spriteBladeren";
    form.Properties.push_back(Prop("FrameList.Data", TFormValue::Binary(data)));
    form.Properties.push_back(Prop("SequenceList.Data", TFormValue::Binary({})));
    const std::vector<uint8_t> bytes = WriteToBytes(form);
    const TFormObject read = ReadFromBytes(bytes);
    EXPECT_EQ(read.Find("FrameList.Data")->Value.Bytes, data);
    EXPECT_TRUE(read.Find("SequenceList.Data")->Value.Bytes.empty());
    EXPECT_EQ(WriteToBytes(read), bytes);
}

TEST(StoredFormRoundTrip, IntegersAtEveryTagBoundary)
{
    // The value just above the int32 range is widened before 1 is added, since the sum would
    // overflow an int.
    const int64_t values[]
        = { 0, -1, 127, -128, 128, -129, 32767, -32768, 32768, -32769, std::numeric_limits<int32_t>::max(),
              std::numeric_limits<int32_t>::min(), int64_t(std::numeric_limits<int32_t>::max()) + 1,
              std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max() };
    TFormObject form;
    form.ClassName = "TThing";
    // All properties share one name, so the checks below go by position; Find would return the
    // first of them each time.
    for (int64_t v : values)
        form.Properties.push_back(Prop("V", TFormValue::Integer(v)));
    const TFormObject read = ReadFromBytes(WriteToBytes(form));
    ASSERT_EQ(read.Properties.size(), std::size(values));
    for (size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(read.Properties[i].Value.Int, values[i]) << i;
        EXPECT_EQ(read.Properties[i].Value.Kind, form.Properties[i].Value.Kind) << i;
    }
}

struct TIntegerTagCase {
    int64_t Value;
    TValueKind Kind;
};

TEST(StoredFormBuilders, IntegerPicksTheSmallestTag)
{
    // Each range is tested at its last value and one past it, on both sides of zero: 127 still
    // fits one byte while 128 needs two, and -128 fits while -129 does not.
    const TIntegerTagCase cases[] = {
        { 0, TValueKind::vaInt8 },
        { 127, TValueKind::vaInt8 },
        { -128, TValueKind::vaInt8 },
        { 128, TValueKind::vaInt16 },
        { -129, TValueKind::vaInt16 },
        { 32767, TValueKind::vaInt16 },
        { -32768, TValueKind::vaInt16 },
        { 32768, TValueKind::vaInt32 },
        { -32769, TValueKind::vaInt32 },
        { 2147483647, TValueKind::vaInt32 },
        { -2147483648LL, TValueKind::vaInt32 },
        { 2147483648LL, TValueKind::vaInt64 },
        { -2147483649LL, TValueKind::vaInt64 },
    };
    for (const auto& c : cases) {
        const TFormValue v = TFormValue::Integer(c.Value);
        EXPECT_EQ(v.Kind, c.Kind) << c.Value;
        EXPECT_EQ(v.Int, c.Value);
    }
}

TEST(StoredFormBuilders, StringTagFollowsLengthAndNamesAreChecked)
{
    // The length byte of a short string ends at 255, so one more character switches the builder to
    // the long tag.
    EXPECT_EQ(TFormValue::String(std::string(255, 'x')).Kind, TValueKind::vaString);
    EXPECT_EQ(TFormValue::String(std::string(256, 'x')).Kind, TValueKind::vaLString);
    EXPECT_EQ(TFormValue::String("").Kind, TValueKind::vaString);
    EXPECT_EQ(TFormValue::Boolean(true).Kind, TValueKind::vaTrue);
    EXPECT_EQ(TFormValue::Boolean(false).Kind, TValueKind::vaFalse);
    // An identifier has a one-byte length and may not be empty, and in a set the empty name is the
    // end marker. The builders throw at once, so such a value never reaches a writer.
    EXPECT_THROW(TFormValue::Ident(""), EInvalidStoredForm);
    EXPECT_THROW(TFormValue::Ident(std::string(256, 'x')), EInvalidStoredForm);
    EXPECT_THROW(TFormValue::SetOf({ "fsBold", "" }), EInvalidStoredForm);
}

TEST(StoredFormTree, FindTakesTheFirstMatchAndFindChildSearchesEveryDepth)
{
    TFormObject form = EveryKindForm();
    // The fixture already has a Left of -5. This second one behind it gives Find two to choose
    // from, and the check below shows that the earlier one wins.
    form.Properties.push_back(Prop("Left", TFormValue::Integer(99)));
    EXPECT_EQ(form.Find("Left")->Value.Int, -5);
    // Names are compared with their case, and a miss gives nullptr, so a caller unsure of a name
    // has to test the result before using it.
    EXPECT_EQ(form.Find("left"), nullptr);
    EXPECT_EQ(form.Find("Missing"), nullptr);
    EXPECT_EQ(form.FindChild("sbStage")->ClassName, "TSpriteBox");
    EXPECT_EQ(form.FindChild("spriteBladeren")->ClassName, "TSprite");
    EXPECT_EQ(form.FindChild("frmMain"), nullptr) << "the object itself is no child";
    EXPECT_EQ(form.FindChild("nothing"), nullptr);
}

} // namespace
