// The registry stand-in: values of each type survive a round trip through the file, the file
// stays readable by hand, lookups ignore case, and a damaged file is read as far as it can be
// but never rewritten.
#include "tests/sys/TempDirectory.h"

#include "platform/sys/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Runs TRegistry on a registry.reg in a temporary folder, which the fixture names in
// LEAFSAVER_WINDIR so that each test starts without a file. Some tests write through one TRegistry
// and read back through another; others put the text there by hand and check what is parsed from
// it. A key must be open before its values can be written, and a write goes through to the file,
// so the write call itself raises when the file cannot take it.
class RegistryTest : public ::testing::Test {
protected:
    TTempDirectory Dir;
    // Must stay below Dir, whose path it uses. Members are destroyed in reverse, so the variable
    // is put back before the folder is removed.
    TScopedEnv WinDir { "LEAFSAVER_WINDIR", Dir.Path.c_str() };
};

TEST_F(RegistryTest, ValuesOfEveryTypeRoundTrip)
{
    {
        // This object lives only in the inner block, so the values checked below can come from
        // nowhere but the file.
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("Control Panel\\desktop", true));
        registry.WriteInteger("ScreenSaveUsePassword", 1);
        // Stored as 32-bit two's complement, fffffffe in the file, and has to come back signed.
        registry.WriteInteger("Negative", -2);
        registry.WriteString("Wallpaper", "C:\\leaves \"autumn\".bmp\nsecond line");
        registry.WriteBinaryData("Pattern", { 0x00, 0x7F, 0xFF });
        registry.WriteBinaryData("Empty", {});
        registry.CloseKey();
    }
    EXPECT_EQ(RegistryFileName(), Dir.File("registry.reg"));
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("Control Panel\\desktop"));
    EXPECT_EQ(registry.GetDataType("ScreenSaveUsePassword"), TRegDataType::rdInteger);
    EXPECT_EQ(registry.GetDataSize("ScreenSaveUsePassword"), 4);
    EXPECT_EQ(registry.ReadInteger("ScreenSaveUsePassword"), 1);
    EXPECT_EQ(registry.ReadInteger("Negative"), -2);
    EXPECT_EQ(registry.GetDataType("Wallpaper"), TRegDataType::rdString);
    EXPECT_EQ(registry.ReadString("Wallpaper"), "C:\\leaves \"autumn\".bmp\nsecond line");
    // The size counts the unescaped text: 22 characters up to .bmp, the line break and 11 more
    // make 34, and the zero makes 35.
    EXPECT_EQ(registry.GetDataSize("Wallpaper"), 35); // the text and its terminating zero
    EXPECT_EQ(registry.GetDataType("Pattern"), TRegDataType::rdBinary);
    EXPECT_EQ(registry.GetDataSize("Pattern"), 3);
    EXPECT_EQ(registry.ReadBinaryData("Pattern"), (std::vector<uint8_t> { 0x00, 0x7F, 0xFF }));
    EXPECT_TRUE(registry.ReadBinaryData("Empty").empty());
    // Names come back in the order they were first written, not sorted.
    EXPECT_EQ(registry.GetValueNames(),
        (std::vector<std::string> { "ScreenSaveUsePassword", "Negative", "Wallpaper", "Pattern", "Empty" }));

    // Pins the exact text: creating a nested key also writes a section for its parent, and
    // backslashes, quotes and line breaks are escaped so that a value stays on one line.
    EXPECT_EQ(Dir.Read("registry.reg"),
        "; HKEY_CURRENT_USER of leafsaver and saverstarter\n"
        "\n"
        "[Control Panel]\n"
        "\n"
        "[Control Panel\\desktop]\n"
        "\"ScreenSaveUsePassword\"=dword:00000001\n"
        "\"Negative\"=dword:fffffffe\n"
        "\"Wallpaper\"=\"C:\\\\leaves \\\"autumn\\\".bmp\\nsecond line\"\n"
        "\"Pattern\"=hex:00,7f,ff\n"
        "\"Empty\"=hex:\n");
}

TEST_F(RegistryTest, MissingFileIsAnEmptyRegistry)
{
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKeyReadOnly("Control Panel\\desktop"));
    EXPECT_FALSE(registry.OpenKey("Control Panel\\desktop", false));
    EXPECT_FALSE(registry.KeyExists("Control Panel"));
    // With no key open these queries still answer, with false, rdUnknown and -1; they do not raise
    // as the Read methods do for a missing value.
    EXPECT_FALSE(registry.ValueExists("ScreenSaveUsePassword"));
    EXPECT_EQ(registry.GetDataType("ScreenSaveUsePassword"), TRegDataType::rdUnknown);
    EXPECT_EQ(registry.GetDataSize("ScreenSaveUsePassword"), -1);
    EXPECT_FALSE(std::filesystem::exists(Dir.File("registry.reg"))) << "reading creates nothing";
}

TEST_F(RegistryTest, HandWrittenFileIsReadIgnoringCase)
{
    // Gathers what a person may type: a foreign header line, backslashes around a key name, blanks
    // around names and values, a dword of one digit, a raw tab, and hex bytes in either case with
    // uneven spacing.
    Dir.Write("registry.reg",
        "REGEDIT4\n"
        "; edited by hand\n"
        "[\\Control Panel\\Desktop\\]\n"
        "  \"screensaveusepassword\" = dword:1  \n"
        "@=\"default\"\n"
        "\"Tab\"=\"a\tb\"\n"
        "[Software\\Tarnwick]\n"
        "\"Blob\"=hex:0A, 0b ,FF\n");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("control panel\\DESKTOP"));
    EXPECT_EQ(registry.ReadInteger("ScreenSaveUsePassword"), 1);
    EXPECT_EQ(registry.ReadString(""), "default");
    EXPECT_EQ(registry.ReadString("TAB"), "a\tb");
    EXPECT_TRUE(registry.KeyExists("\\Software\\Tarnwick"));
    // The leading backslash makes the path start at the root; without it the key would be sought
    // below the open desktop key.
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\software\\tarnwick"));
    EXPECT_EQ(registry.ReadBinaryData("blob"), (std::vector<uint8_t> { 0x0A, 0x0B, 0xFF }));
}

TEST_F(RegistryTest, ReadingMissingOrMistypedValuesRaises)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Control Panel\\desktop", true));
    // The text would convert to 1, but a read goes by the stored type and must raise instead of
    // converting.
    registry.WriteString("ScreenSaveUsePassword", "1");
    try {
        registry.ReadInteger("ScreenSaveUsePassword");
        ADD_FAILURE() << "no error for a string read as an integer";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Invalid data type for 'ScreenSaveUsePassword'");
    }
    try {
        registry.ReadString("Missing");
        ADD_FAILURE() << "no error for a missing value";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to get data for 'Missing'");
    }
    EXPECT_THROW(registry.ReadBinaryData("ScreenSaveUsePassword"), ERegistryException);
    // Writing replaces the type as well as the data.
    registry.WriteInteger("ScreenSaveUsePassword", 0);
    EXPECT_EQ(registry.GetDataType("ScreenSaveUsePassword"), TRegDataType::rdInteger);
    EXPECT_EQ(registry.ReadInteger("ScreenSaveUsePassword"), 0);
}

TEST_F(RegistryTest, DamagedFileIsReadAsFarAsPossibleAndNeverRewritten)
{
    // Three lines are bad: a dword of nine digits, a line that is no value at all, and a string
    // without its closing quote. The sections and values around them are good and must still be
    // found.
    const std::string damaged = "[Control Panel\\desktop]\n"
                                "\"ScreenSaveUsePassword\"=dword:00000001\n"
                                "\"Broken\"=dword:123456789\n"
                                "garbage line\n"
                                "\"Unterminated\"=\"abc\n"
                                "[Other]\n"
                                "\"Fine\"=\"yes\"\n";
    Dir.Write("registry.reg", damaged);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Control Panel\\desktop", false));
    EXPECT_EQ(registry.ReadInteger("ScreenSaveUsePassword"), 1);
    EXPECT_FALSE(registry.ValueExists("Broken"));
    EXPECT_FALSE(registry.ValueExists("Unterminated"));
    try {
        registry.WriteInteger("ScreenSaveUsePassword", 0);
        ADD_FAILURE() << "a damaged file was rewritten";
    } catch (const ERegistryException& e) {
        EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Dir.Read("registry.reg"), damaged);
    // The refused write leaves the object usable, and reading resumes after the damage.
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Other"));
    EXPECT_EQ(registry.ReadString("Fine"), "yes");
}

TEST_F(RegistryTest, ReadOnlyKeysRefuseWritesAndOtherRootsDoNotOpen)
{
    {
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey("Control Panel\\desktop", true));
        writer.WriteInteger("ScreenSaveUsePassword", 1);
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("Control Panel\\desktop"));
    // The two refusals differ: a write raises, while DeleteValue just returns false.
    EXPECT_THROW(registry.WriteInteger("ScreenSaveUsePassword", 0), ERegistryException);
    EXPECT_FALSE(registry.DeleteValue("ScreenSaveUsePassword"));
    EXPECT_EQ(registry.ReadInteger("ScreenSaveUsePassword"), 1);
    registry.CloseKey();
    EXPECT_THROW(registry.WriteInteger("X", 0), ERegistryException) << "no key open";
    TRegistry machine;
    // RootKey has to be set before the key is opened. Even with creation allowed, this root gives
    // false.
    machine.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(machine.OpenKey("Control Panel\\desktop", true));
}

TEST_F(RegistryTest, RelativeKeysSubkeysAndDeletion)
{
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("Software", true));
    ASSERT_TRUE(registry.OpenKey("Tarnwick\\Saver", true)); // below the open key
    EXPECT_EQ(registry.CurrentPath(), "Software\\Tarnwick\\Saver");
    registry.WriteString("Name", "leaves");
    registry.WriteString("Other", "x");
    EXPECT_TRUE(registry.DeleteValue("OTHER"));
    // The first call matched Other in spite of its case, so nothing is left to delete.
    EXPECT_FALSE(registry.DeleteValue("Other"));
    EXPECT_EQ(registry.GetValueNames(), (std::vector<std::string> { "Name" }));
    // Closing the key makes the paths below start at the root again.
    registry.CloseKey();
    EXPECT_TRUE(registry.KeyExists("Software\\Tarnwick\\Saver"));
    // Deleting a key takes its subkeys along but leaves its parent.
    EXPECT_TRUE(registry.DeleteKey("software\\tarnwick"));
    EXPECT_FALSE(registry.KeyExists("Software\\Tarnwick"));
    EXPECT_FALSE(registry.KeyExists("Software\\Tarnwick\\Saver"));
    EXPECT_TRUE(registry.KeyExists("Software"));
    EXPECT_FALSE(registry.DeleteKey("Software\\Tarnwick"));
}

} // namespace
