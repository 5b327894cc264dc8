/*
 * Runs the screensaver's password check and password change inside the test process, on a headless
 * backend and with wrapped PAM. The tests of the check and the change set or spoil the registry
 * flag, choose a module directory through the environment, queue the user's answers, then call
 * VerifySaverPassword or ChangeSaverPassword and compare the result with the recorded owners,
 * notes and module loads. The environment and the prompt factory are shared by the whole process,
 * so the fixture installs them before a test and takes them away after it. The dialog tests at the
 * end drop the scripted factory and type into the real dialog through queued backend actions.
 */
#include "leafsaver/saverpassword.h"

#include "leafsaver/savercmdline.h"
#include "platform/sys/Registry.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "provider/host/PromptHost.h"
#include "tests/password/PamFixture.h"
#include "tests/password/ScriptedFactory.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <link.h>
#include <stdexcept>
#include <sys/stat.h>

namespace {

const std::string BuiltModules = std::string(LEAF_BINARY_DIR) + "/lib/leafsaver";
// Holds a module that can be loaded but lacks the export, and whose loads FakeLoads can count.
const std::string FakeModules = std::string(LEAF_BINARY_DIR) + "/tests/password/fake_provider";

// The count travels in an environment variable, which outlives the unloading of the module. An
// unset variable reads as 0, which is the state SetUp leaves.
int FakeLoads()
{
    const char* text = std::getenv("LEAF_FAKE_PROVIDER_LOADS");
    return text ? std::atoi(text) : 0;
}

class SaverPasswordTest : public PamFixture {
protected:
    TScriptedFactory Factory;
    // Borrowed from UseHeadlessBackend, not owned by the fixture.
    THeadlessBackend* Backend = nullptr;

    void SetUp() override
    {
        PamFixture::SetUp();
        Backend = &UseHeadlessBackend(640, 480);
        setenv("LEAFSAVER_WINDIR", Directory.c_str(), 1);
        setenv("LEAFSAVER_SYSDIR", BuiltModules.c_str(), 1);
        setenv("LEAFSAVER_PASSWORD_DELAY_MS", "0", 1);
        // Clears a count left by an earlier test in the same process; otherwise an expected 1
        // could come out as 2.
        unsetenv("LEAF_FAKE_PROVIDER_LOADS");
        SetPasswordPromptFactory(&Factory);
    }
    void TearDown() override
    {
        // Factory is a member and dies with the fixture, so the global pointer to it has to go
        // first.
        SetPasswordPromptFactory(nullptr);
        unsetenv("LEAFSAVER_WINDIR");
        unsetenv("LEAFSAVER_SYSDIR");
        unsetenv("LEAFSAVER_PASSWORD_DELAY_MS");
        PamFixture::TearDown();
    }

    // Opens the key, creating it if need be, and hands it to the callback for writing. A failed
    // ASSERT_TRUE returns from this helper only: the callback is skipped, the test is marked
    // failed, but its body goes on.
    void WriteFlag(const std::function<void(TRegistry&)>& write)
    {
        TRegistry registry;
        registry.RootKey = HKEY_CURRENT_USER;
        ASSERT_TRUE(registry.OpenKey("Control Panel\\desktop", true));
        write(registry);
        registry.CloseKey();
    }
    void SetFlag(int value)
    {
        WriteFlag([value](TRegistry& r) { r.WriteInteger("ScreenSaveUsePassword", value); });
    }
};

struct FlagCase {
    // Becomes part of the test's name, so GoogleTest needs it unique and made of letters, digits
    // or underscores.
    const char* Name;
    std::function<void(TRegistry&)> Write; // null: the key is not created at all
    bool Asks;
};

class FlagTable : public SaverPasswordTest, public ::testing::WithParamInterface<FlagCase> { };

// With no password in force the check answers yes without loading any module; only a non-zero
// 32-bit integer asks. (The fake module lacks the export, so the dialog is asked in process.)
TEST_P(FlagTable, DecidesWhetherTheProviderIsAsked)
{
    if (GetParam().Write)
        WriteFlag(GetParam().Write);
    setenv("LEAFSAVER_SYSDIR", FakeModules.c_str(), 1);
    // No password is given, so a check that asks must answer no. The result thus tells the two
    // paths apart: "One" expects false, one load and one owner; "Zero" expects true and none of
    // either.
    Factory.Password.Answers = { std::nullopt };
    EXPECT_EQ(VerifySaverPassword(5), !GetParam().Asks);
    EXPECT_EQ(FakeLoads(), GetParam().Asks ? 1 : 0);
    EXPECT_EQ(Factory.Owners.size(), GetParam().Asks ? 1u : 0u);
}

// "NoValue" writes a neighbouring value, so the key exists while the flag does not. "Text" stores
// the string 1, which does not count because of its type, and -1 counts because it is not zero.
INSTANTIATE_TEST_SUITE_P(Flags, FlagTable,
    ::testing::Values(FlagCase { "NoKey", nullptr, false },
        FlagCase { "NoValue", [](TRegistry& r) { r.WriteInteger("ScreenSaveActive", 1); }, false },
        FlagCase { "Zero", [](TRegistry& r) { r.WriteInteger("ScreenSaveUsePassword", 0); }, false },
        FlagCase { "Text", [](TRegistry& r) { r.WriteString("ScreenSaveUsePassword", "1"); }, false },
        FlagCase { "One", [](TRegistry& r) { r.WriteInteger("ScreenSaveUsePassword", 1); }, true },
        FlagCase { "Negative", [](TRegistry& r) { r.WriteInteger("ScreenSaveUsePassword", -1); }, true }),
    [](const ::testing::TestParamInfo<FlagCase>& flag) { return std::string(flag.param.Name); });

TEST_F(SaverPasswordTest, RightPasswordLetsTheScreensaverClose)
{
    SetFlag(1);
    Factory.Password.Answers = { "autumn-1" };
    EXPECT_TRUE(VerifySaverPassword(31));
    // The window given to the check reaches the prompt factory unchanged as the dialog's owner.
    EXPECT_EQ(Factory.Owners, (std::vector<HWND> { 31 }));
}

// Counts the objects now mapped into the process whose path ends with the given name. A leading
// slash makes it match a whole file name: "/PASSWORD.CPL" does not match a path ending in
// "OLDPASSWORD.CPL".
int LoadedCopies(const char* fileName)
{
    struct TSearch {
        const char* Name;
        int Count = 0;
    } search { fileName };
    // The callback is a plain function pointer, so the lambda captures nothing and gets the search
    // through the data pointer.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<TSearch*>(data);
            // Building a std::string from a null pointer is undefined, hence the guard.
            std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (path.size() >= std::strlen(s->Name) && path.ends_with(s->Name))
                ++s->Count;
            // Zero continues the walk; any other value would end it at this object.
            return 0;
        },
        &search);
    return search.Count;
}

TEST_F(SaverPasswordTest, ModuleIsLoadedOnlyForTheCall)
{
    SetFlag(1);
    // Stays -1 if the dialog never asks, which keeps that failure apart from a module that was not
    // loaded.
    int loadedDuringTheCall = -1;
    Factory.Password.OnAsk = [&] { loadedDuringTheCall = LoadedCopies("/PASSWORD.CPL"); };
    Factory.Password.Answers = { "autumn-1" };
    EXPECT_TRUE(VerifySaverPassword(31));
    EXPECT_EQ(loadedDuringTheCall, 1);
    EXPECT_EQ(LoadedCopies("/PASSWORD.CPL"), 0);
}

TEST_F(SaverPasswordTest, CheckAskedForWhileTheDialogIsUpOpensNoSecondDialog)
{
    SetFlag(1);
    int nestedAnswers = 0;
    // Runs inside the outer check, so this is a re-entrant call. It must answer no without
    // creating a prompt: a yes would count in nestedAnswers, and a second dialog would add an
    // owner.
    Factory.Password.OnAsk = [&] { nestedAnswers += VerifySaverPassword(31) ? 1 : 0; };
    Factory.Password.Answers = { "autumn-1" };
    EXPECT_TRUE(VerifySaverPassword(31));
    EXPECT_EQ(nestedAnswers, 0);
    EXPECT_EQ(Factory.Owners.size(), 1u);
    // Once it is over, the next check asks again.
    Factory.Password.OnAsk = nullptr;
    Factory.Password.Answers.push_back("autumn-1");
    EXPECT_TRUE(VerifySaverPassword(31));
    EXPECT_EQ(Factory.Owners.size(), 2u);
}

TEST_F(SaverPasswordTest, WrongPasswordKeepsItRunning)
{
    SetFlag(1);
    // The dialog gives up after three wrong passwords, so three answers bring the check to its
    // end.
    Factory.Password.Answers = { "leaves", "more leaves", "still leaves" };
    EXPECT_FALSE(VerifySaverPassword(31));
}

struct FailClosedCase {
    const char* Name;
    // Spoils the set-up in its own way; the flag is 1 before.
    void (*Spoil)(const std::filesystem::path& directory);
    // Expected as the whole note on the first question, and as a part of it after a wrong try.
    const char* Note;
};

class FailClosedTable : public SaverPasswordTest, public ::testing::WithParamInterface<FailClosedCase> { };

// Whatever keeps the provider module from being used, a password in force is still asked for,
// in this process with the same dialog and PAM check, and the dialog says what is wrong: only
// the right password answers yes.
TEST_P(FailClosedTable, PasswordIsStillAskedAndTheProblemShown)
{
    SetFlag(1);
    // Comes after SetFlag, because one case replaces the very registry file the flag was written
    // to.
    GetParam().Spoil(Directory);
    // Two wrong passwords and then none given make three questions in one dialog, hence three
    // notes.
    Factory.Password.Answers = { "wrong", "autumn-2", std::nullopt };
    EXPECT_FALSE(VerifySaverPassword(31));
    ASSERT_EQ(Factory.Password.Notes.size(), 3u);
    EXPECT_EQ(Factory.Password.Notes[0], GetParam().Note);
    EXPECT_NE(Factory.Password.Notes[1].find(GetParam().Note), std::string::npos) << Factory.Password.Notes[1];

    // The set-up is still spoiled here, so the yes comes from the fallback. Owners then holds 31
    // twice: one entry for each check, not for each answer.
    Factory.Password.Answers.push_back("autumn-1");
    EXPECT_TRUE(VerifySaverPassword(31));
    EXPECT_EQ(Factory.Owners, (std::vector<HWND> { 31, 31 }));
}

INSTANTIATE_TEST_SUITE_P(Problems, FailClosedTable,
    ::testing::Values(
        FailClosedCase { "ModuleMissing",
            [](const std::filesystem::path& d) { setenv("LEAFSAVER_SYSDIR", d.c_str(), 1); }, ProviderMissingNote },
        FailClosedCase { "ModuleWithoutTheExport",
            [](const std::filesystem::path&) { setenv("LEAFSAVER_SYSDIR", FakeModules.c_str(), 1); },
            ProviderMissingNote },
        FailClosedCase { "ModuleNotAnObject",
            [](const std::filesystem::path& d) {
                std::filesystem::create_directory(d / "modules");
                // The literal is split after \x7f because a hex escape takes every hex digit that
                // follows, and the E of ELF is one. The file starts like a real object but has
                // nothing loadable behind it. The temporary stream closes at the end of the
                // statement, so the file is complete before the check.
                std::ofstream(d / "modules" / "PASSWORD.CPL") << "\x7f"
                                                                 "ELF cut short by a failed upgrade";
                setenv("LEAFSAVER_SYSDIR", (d / "modules").c_str(), 1);
            },
            ProviderMissingNote },
        FailClosedCase { "RegistryFileIsAFolder",
            [](const std::filesystem::path&) {
                // The flag goes with the file, so the check cannot learn that it was 1 and has to
                // ask on the strength of the unreadable file alone. The built module is still in
                // place, which is why the note differs.
                std::filesystem::remove(RegistryFileName());
                std::filesystem::create_directory(RegistryFileName());
            },
            SettingsUnreadableNote }),
    [](const ::testing::TestParamInfo<FailClosedCase>& c) { return std::string(c.param.Name); });

struct TRegistryFileCase {
    const char* Name;
    void (*Make)(const std::string& path);
    int Loads; // provider modules loaded by the check
};

class RegistryFileTable : public SaverPasswordTest, public ::testing::WithParamInterface<TRegistryFileCase> { };

// A registry file that cannot be read says nothing about the flag: the check asks (in this
// process, with the note), and the module is not loaded; it answers at once, whatever stands
// in the file's place. A byte-order mark before the key hides nothing: the flag is seen and
// the module asked.
TEST_P(RegistryFileTable, AFileThatCannotBeReadCountsAsAPasswordInForce)
{
    // The name must be free, since mkfifo and create_directory do not replace an existing file.
    // SetFlag is not called here: the flag is only what Make writes.
    std::filesystem::remove(RegistryFileName());
    GetParam().Make(RegistryFileName());
    setenv("LEAFSAVER_SYSDIR", FakeModules.c_str(), 1);
    EXPECT_TRUE(SaverPasswordInForce());
    Factory.Password.Answers = { std::nullopt };
    EXPECT_FALSE(VerifySaverPassword(31));
    EXPECT_EQ(FakeLoads(), GetParam().Loads);
    // One dialog in every row: where the fake module is loaded it lacks the export, so the
    // question is again asked in this process.
    EXPECT_EQ(Factory.Owners.size(), 1u);
}

// The "Fifo" row guards against hanging: a plain blocking open of a FIFO for reading waits until
// some writer opens it.
INSTANTIATE_TEST_SUITE_P(Files, RegistryFileTable,
    ::testing::Values(
        TRegistryFileCase { "Folder", [](const std::string& p) { std::filesystem::create_directory(p); }, 0 },
        TRegistryFileCase { "Fifo", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, 0 },
        TRegistryFileCase { "HundredMegabytes",
            [](const std::string& p) {
                // The text says 0, which in a readable file would mean no password. Growing the
                // file with zero bytes to 100 << 20, or 104857600, makes its size alone the reason
                // to ask.
                std::ofstream(p) << "[Control Panel\\desktop]\n\"ScreenSaveUsePassword\"=dword:00000000\n";
                std::filesystem::resize_file(p, 100 << 20);
            },
            0 },
        TRegistryFileCase { "ByteOrderMark",
            [](const std::string& p) {
                std::ofstream(p)
                    << "\xEF\xBB\xBF[Control Panel\\desktop]\r\n\"ScreenSaveUsePassword\"=dword:00000001\r\n";
            },
            1 }),
    [](const ::testing::TestParamInfo<TRegistryFileCase>& c) { return std::string(c.param.Name); });

// A host without dialogs (no factory) cannot ask: the answer is no, never yes.
TEST_F(SaverPasswordTest, WithoutADialogToShowTheAnswerIsNo)
{
    SetFlag(1);
    // Directory holds no module, so the check falls back to a dialog in this process and meets the
    // factory below.
    setenv("LEAFSAVER_SYSDIR", Directory.c_str(), 1);
    SetPasswordPromptFactory(nullptr);
    // The exception must not leave VerifySaverPassword, and it must count as a no.
    struct TNoDialogs : TPasswordPromptFactory {
        std::unique_ptr<TPasswordPrompt> CreatePasswordPrompt(HWND) override { throw std::runtime_error("no dialog"); }
        std::unique_ptr<TChangePasswordPrompt> CreateChangePrompt(HWND) override { return nullptr; }
    } broken;
    SetPasswordPromptFactory(&broken);
    EXPECT_FALSE(VerifySaverPassword(31));
    // The local factory is about to go out of scope, so the global pointer must not keep pointing
    // at it.
    SetPasswordPromptFactory(&Factory);
}

// A remembered flag would fail the second or the third check. The single owner shows that only the
// middle one asked.
TEST_F(SaverPasswordTest, FlagIsReadOnEveryCheck)
{
    SetFlag(0);
    EXPECT_TRUE(VerifySaverPassword(31));
    SetFlag(1);
    Factory.Password.Answers = { std::nullopt };
    EXPECT_FALSE(VerifySaverPassword(31));
    SetFlag(0);
    EXPECT_TRUE(VerifySaverPassword(31));
    EXPECT_EQ(Factory.Owners.size(), 1u);
}

// The scene hides the cursor; the dialog needs it. Whatever happens, the show count is the same
// after the check as before it.
TEST_F(SaverPasswordTest, CursorShowsForTheDialogAndTheShowCountIsKept)
{
    SetFlag(1);
    // ShowCursor returns the count after the change, so this is the value both checks must leave
    // behind.
    int hidden = ShowCursor(false);
    bool visibleWhileAsked = false;
    Factory.Password.OnAsk = [&] { visibleWhileAsked = Backend->CursorVisible(); };
    Factory.Password.Answers = { "autumn-1" };
    EXPECT_TRUE(VerifySaverPassword(31));
    EXPECT_TRUE(visibleWhileAsked);
    EXPECT_FALSE(Backend->CursorVisible());

    // The second round takes the other path, the fallback in this process with no password given,
    // to show that the count is kept there too.
    setenv("LEAFSAVER_SYSDIR", Directory.c_str(), 1);
    Factory.Password.Answers.push_back(std::nullopt);
    EXPECT_FALSE(VerifySaverPassword(31));
    // This call lowers the count once more: if hidden was -1, it must return -2. Any other number
    // means a check left the count changed.
    EXPECT_EQ(ShowCursor(false), hidden - 1);
}

TEST_F(SaverPasswordTest, DamagedRegistryFileCountsAsNoPassword)
{
    SetFlag(1);
    // Truncating removes the flag just written. The file can be read but holds no such value, so
    // it counts as no password, unlike the unreadable files in RegistryFileTable.
    std::ofstream(RegistryFileName(), std::ios::trunc) << "\x01\x02 this is not a registry file [[[\n";
    setenv("LEAFSAVER_SYSDIR", FakeModules.c_str(), 1);
    EXPECT_TRUE(VerifySaverPassword(31));
    EXPECT_EQ(FakeLoads(), 0);
}

TEST_F(SaverPasswordTest, ChangeThroughTheProviderTakesEffect)
{
    ParentWindow = 4660;
    // The old password, then the new one twice. The flag is not set, as the change does not depend
    // on it.
    Factory.Change.Answers = { TChangeAnswer { "autumn-1", "snow-5", "snow-5" } };
    ChangeSaverPassword();
    EXPECT_EQ(StoredPassword(), "snow-5");
    EXPECT_EQ(Factory.Owners, (std::vector<HWND> { 4660 }));
}

TEST_F(SaverPasswordTest, ChangeWithoutTheModuleDoesNothing)
{
    ParentWindow = 4660;
    setenv("LEAFSAVER_SYSDIR", Directory.c_str(), 1);
    // The answers are valid, so an unchanged password and no owner prove that no dialog was shown.
    // Unlike the check, the change has no fallback in this process.
    Factory.Change.Answers = { TChangeAnswer { "autumn-1", "snow-5", "snow-5" } };
    ChangeSaverPassword();
    EXPECT_EQ(StoredPassword(), "autumn-1");
    EXPECT_TRUE(Factory.Owners.empty());
}

TEST_F(SaverPasswordTest, ChangeWithAModuleLackingTheExportDoesNothing)
{
    ParentWindow = 4660;
    setenv("LEAFSAVER_SYSDIR", FakeModules.c_str(), 1);
    ChangeSaverPassword();
    // The module was found and loaded, so it is the lack of the export that stops the change.
    EXPECT_EQ(FakeLoads(), 1);
    EXPECT_EQ(StoredPassword(), "autumn-1");
}

struct DirectoryCase {
    const char* Given;
    const char* Expected;
};

class SystemDirectoryTable : public ::testing::TestWithParam<DirectoryCase> { };

// Callers can append a file name directly: a separator is added only where one is missing, so "/"
// stays "/" and does not become "//".
TEST_P(SystemDirectoryTable, EndsWithExactlyOneSeparator)
{
    setenv("LEAFSAVER_SYSDIR", GetParam().Given, 1);
    EXPECT_EQ(SystemDirectory(), GetParam().Expected);
    // This table does not use the fixture, so it cleans up itself. EXPECT_EQ lets the test go on
    // after a mismatch, so this line still runs.
    unsetenv("LEAFSAVER_SYSDIR");
}

INSTANTIATE_TEST_SUITE_P(Directories, SystemDirectoryTable,
    ::testing::Values(DirectoryCase { "/opt/leafsaver/lib", "/opt/leafsaver/lib/" },
        DirectoryCase { "/opt/leafsaver/lib/", "/opt/leafsaver/lib/" }, DirectoryCase { "/", "/" }));

TEST(SystemDirectory, LongerThanTheClassicBufferIsNotCut)
{
    // 301 characters, and 302 with the separator, which is beyond the 260 of the Windows MAX_PATH.
    std::string deep = "/" + std::string(300, 'd');
    setenv("LEAFSAVER_SYSDIR", deep.c_str(), 1);
    EXPECT_EQ(SystemDirectory(), deep + "/");
    unsetenv("LEAFSAVER_SYSDIR");
}

} // namespace

namespace {

// The whole way, as a user meets it: the flag is set, the module is loaded and shows the
// screensaver's own dialog, the user types into it, PAM (wrapped) decides.
class SaverPasswordDialogTest : public SaverPasswordTest {
protected:
    void SetUp() override
    {
        SaverPasswordTest::SetUp();
        // Must follow the base SetUp, which installs the scripted factory that this takes away.
        SetPasswordPromptFactory(nullptr);
        SetFlag(1);
    }
    // Only queues the typing, so it has to be called before the check, which does not return until
    // the dialog is done. The text is captured by value because the action runs after this call
    // has ended. One call serves one try.
    void TypeAndConfirm(const std::string& text)
    {
        Backend->Then([this, text] {
            Backend->Type(text);
            Backend->Key(VK_RETURN);
        });
    }
};

TEST_F(SaverPasswordDialogTest, RightPasswordTypedIntoTheDialogEndsTheCheckWithYes)
{
    TypeAndConfirm("autumn-1");
    EXPECT_TRUE(VerifySaverPassword(0));
    // An empty queue shows that the dialog really ran and took the typing.
    EXPECT_FALSE(Backend->HasQueuedActions());
}

TEST_F(SaverPasswordDialogTest, WrongPasswordsTypedIntoTheDialogAnswerNo)
{
    TypeAndConfirm("autumn-2");
    TypeAndConfirm("autumn-3");
    TypeAndConfirm("autumn-4");
    EXPECT_FALSE(VerifySaverPassword(0));
    EXPECT_FALSE(Backend->HasQueuedActions());
}

TEST_F(SaverPasswordDialogTest, WrongThenRightInTheSameDialogSession)
{
    TypeAndConfirm("autumn-2");
    TypeAndConfirm("autumn-1");
    EXPECT_TRUE(VerifySaverPassword(0));
}

TEST_F(SaverPasswordDialogTest, PasswordChangedThroughTheDialogTakesEffect)
{
    // One action fills all three fields, moving on with Tab: the old password, the new one and its
    // repetition.
    Backend->Then([this] {
        Backend->Type("autumn-1");
        Backend->Key(VK_TAB);
        Backend->Type("winter-9");
        Backend->Key(VK_TAB);
        Backend->Type("winter-9");
        Backend->Key(VK_RETURN);
    });
    ParentWindow = 0;
    ChangeSaverPassword();
    EXPECT_EQ(StoredPassword(), "winter-9");
    // Asserted, since the next line reads the first element.
    ASSERT_EQ(Backend->MessageBoxes().size(), 1u);
    EXPECT_EQ(Backend->MessageBoxes()[0].Text, "Your password has been changed.");

    // Goes through the check as well, to show that the new password is accepted and not merely
    // stored.
    TypeAndConfirm("winter-9");
    EXPECT_TRUE(VerifySaverPassword(0));
}

} // namespace
