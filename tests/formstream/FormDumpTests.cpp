// The readable text of stored forms: the exact layout that reviews and diffs rely on.
#include "tests/formstream/FormFixtures.h"

#include <gtest/gtest.h>

namespace {

// Compares the output of DumpStoredForm with literal text, character for character. The first test
// dumps the large shared tree; the other two build one-object forms to check string escapes and
// short binary values. The trees never pass through the binary format, so a failure points to the
// dump or to the fixture.
TEST(StoredFormDump, EveryKindHasItsFixedText)
{
    // Each level indents by two spaces, and lists and collections close on the line of their last
    // entry. The 1000-byte value shows its first 16 bytes and then dots; they follow i * 7 + 3, so
    // 3, 10, 17 appear as 03 0A 11.
    const std::string expected = "object frmMain: TfrmMain\n"
                                 "  Left = -5\n"
                                 "  Width = 640\n"
                                 "  Tag = 100000\n"
                                 "  Big = 1099511627776\n"
                                 "  Caption = 'Tarnwick ''Autumn'''\n"
                                 "  Hint = '"
        + std::string(300, 'h')
        + "'\n"
          "  Color = clBtnFace\n"
          "  Visible = False\n"
          "  Enabled = True\n"
          "  Font.Style = [fsBold, fsItalic]\n"
          "  BorderIcons = []\n"
          "  Ratio = 0.1\n"
          "  PopupMenu = nil\n"
          "  Items.Strings = (\n"
          "    'A'\n"
          "    2\n"
          "    (\n"
          "      True))\n"
          "  Columns = <\n"
          "    item\n"
          "      Caption = 'one'\n"
          "      Width = 40\n"
          "    end\n"
          "    item\n"
          "    end>\n"
          "  object sbStage: TSpriteBox\n"
          "    object spriteBladeren: TSprite\n"
          "      Transparent = True\n"
          "      FrameList.Data = {1000 bytes: 03 0A 11 18 1F 26 2D 34 3B 42 49 50 57 5E 65 6C ...}\n"
          "    end\n"
          "  end\n"
          "  object TTimer\n"
          "  end\n"
          "end\n";
    EXPECT_EQ(DumpStoredForm(EveryKindForm()), expected);
}

TEST(StoredFormDump, StringsWithControlAndHighBytesStayPlainAscii)
{
    struct TCase {
        std::string Text;
        const char* Dump;
    };
    // Control and high bytes leave the quotes and become # with their decimal value: E9 is 14 * 16
    // + 9 = 233.
    const TCase cases[] = {
        { "", "''" },
        { "it's", "'it''s'" },
        { "a\tb", "'a'#9'b'" },
        { "\r\n", "#13#10" },
        { "caf\xE9", "'caf'#233" },
        { "\x01x", "#1'x'" },
    };
    for (const auto& c : cases) {
        TFormObject form;
        form.ClassName = "TX";
        form.Properties.push_back(Prop("S", TFormValue::String(c.Text)));
        EXPECT_EQ(DumpStoredForm(form), std::string("object TX\n  S = ") + c.Dump + "\nend\n");
    }
}

TEST(StoredFormDump, ShortBinaryValuesShowEveryByte)
{
    TFormObject form;
    form.ClassName = "TX";
    form.Properties.push_back(Prop("A", TFormValue::Binary({})));
    form.Properties.push_back(Prop("B", TFormValue::Binary({ 0xAB })));
    // Sixteen bytes still print whole, the same number after which the 1000-byte value is cut.
    form.Properties.push_back(Prop("C", TFormValue::Binary(std::vector<uint8_t>(16, 0x0F))));
    EXPECT_EQ(DumpStoredForm(form),
        "object TX\n"
        "  A = {0 bytes}\n"
        "  B = {1 byte: AB}\n"
        "  C = {16 bytes: 0F 0F 0F 0F 0F 0F 0F 0F 0F 0F 0F 0F 0F 0F 0F 0F}\n"
        "end\n");
}

} // namespace
