/*
 * Loads the built PASSWORD.CPL and MPR.DLL at run time and calls their exported functions through
 * plain pointers. The modules take their prompts from the factory set with
 * SetPasswordPromptFactory, here a scripted one that plays out answers and records the owner
 * windows. Loading happens while the fixture is constructed, so SetUp only checks the result,
 * looks up the functions and registers the factory.
 */
#include "provider/host/PromptHost.h"
#include "tests/password/PamFixture.h"
#include "tests/password/ScriptedFactory.h"

#include <chrono>
#include <dlfcn.h>

namespace {

using TVerify = int32_t (*)(HWND);
using TChange = uint32_t (*)(const char*, HWND, uint32_t, void*);

// Loads one of the built modules for the length of a test.
class TModule {
public:
    explicit TModule(const char* fileName)
    {
        std::string path = std::string(LEAF_BINARY_DIR) + "/lib/leafsaver/" + fileName;
        // RTLD_NOW makes an unresolved function fail the load here and not in the middle of a
        // test, and RTLD_LOCAL keeps one module's symbols from serving libraries loaded later.
        FHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~TModule()
    {
        if (FHandle)
            dlclose(FHandle);
    }
    void* Symbol(const char* name) const { return FHandle ? dlsym(FHandle, name) : nullptr; }
    bool Loaded() const { return FHandle != nullptr; }

private:
    void* FHandle = nullptr;
};

class ProviderModuleTest : public PamFixture {
protected:
    TScriptedFactory Factory;
    TModule PasswordCpl { "PASSWORD.CPL" };
    TModule MprDll { "MPR.DLL" };
    TVerify Verify = nullptr;
    TChange Change = nullptr;

    void SetUp() override
    {
        PamFixture::SetUp();
        ASSERT_TRUE(PasswordCpl.Loaded()) << dlerror();
        ASSERT_TRUE(MprDll.Loaded()) << dlerror();
        // dlsym knows no types, so TVerify and TChange must match the modules' real signatures.
        Verify = reinterpret_cast<TVerify>(PasswordCpl.Symbol("VerifyScreenSavePwd"));
        Change = reinterpret_cast<TChange>(MprDll.Symbol("PwdChangePasswordA"));
        ASSERT_NE(Verify, nullptr);
        ASSERT_NE(Change, nullptr);
        setenv("LEAFSAVER_PASSWORD_DELAY_MS", "0", 1);
        SetPasswordPromptFactory(&Factory);
    }
    void TearDown() override
    {
        // The factory is a member of this fixture, so it is withdrawn before it is destroyed.
        SetPasswordPromptFactory(nullptr);
        unsetenv("LEAFSAVER_PASSWORD_DELAY_MS");
        PamFixture::TearDown();
    }
};

TEST_F(ProviderModuleTest, ModulesExportOnlyTheProviderFunctions)
{
    EXPECT_EQ(PasswordCpl.Symbol("PwdChangePasswordA"), nullptr);
    EXPECT_EQ(PasswordCpl.Symbol("_Z18VerifyUserPasswordR15TPasswordPromptRK17TProviderSettings"), nullptr);
    EXPECT_EQ(MprDll.Symbol("VerifyScreenSavePwd"), nullptr);
}

TEST_F(ProviderModuleTest, RightPasswordAnswersNonZeroWithTheDialogOwnedByTheGivenWindow)
{
    Factory.Password.Answers = { "autumn-1" };
    EXPECT_NE(Verify(4242), 0);
    EXPECT_EQ(Factory.Owners, (std::vector<HWND> { 4242 }));
    EXPECT_EQ(Factory.Password.Users, (std::vector<std::string> { User }));
}

TEST_F(ProviderModuleTest, WrongPasswordsAnswerZero)
{
    Factory.Password.Answers = { "x", "y", "z" };
    EXPECT_EQ(Verify(1), 0);
    EXPECT_EQ(Factory.Password.Notes.size(), 3u);
}

TEST_F(ProviderModuleTest, WrongPasswordCostsTheConfiguredDelay)
{
    setenv("LEAFSAVER_PASSWORD_DELAY_MS", "300", 1);
    // The cancel ends the check after one failure, so a single delay of 300 ms is what the clock
    // must show.
    Factory.Password.Answers = { "wrong", std::nullopt };
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Verify(1), 0);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
}

// The two functions answer in opposite senses: zero from Verify means not confirmed, while zero
// from Change means success.
TEST_F(ProviderModuleTest, WithoutHostDialogsThePasswordIsNotConfirmed)
{
    SetPasswordPromptFactory(nullptr);
    EXPECT_EQ(Verify(1), 0);
    EXPECT_NE(Change("SCRSAVE", 1, 0, nullptr), 0u);
    EXPECT_EQ(StoredPassword(), "autumn-1");
}

TEST_F(ProviderModuleTest, ChangeForTheScreensaverTakesEffect)
{
    Factory.Change.Answers = { TChangeAnswer { "autumn-1", "frost-3", "frost-3" } };
    EXPECT_EQ(Change("SCRSAVE", 77, 0, nullptr), 0u);
    EXPECT_EQ(StoredPassword(), "frost-3");
    EXPECT_EQ(Factory.Owners, (std::vector<HWND> { 77 }));
}

TEST_F(ProviderModuleTest, ChangeCancelledLeavesThePassword)
{
    Factory.Change.Answers = { std::nullopt };
    EXPECT_NE(Change("SCRSAVE", 77, 0, nullptr), 0u);
    EXPECT_EQ(StoredPassword(), "autumn-1");
}

// Another provider name, or none, fails before a prompt is requested, so no owner is recorded.
TEST_F(ProviderModuleTest, ChangeForAnotherProviderShowsNothing)
{
    EXPECT_NE(Change("NETWORK", 77, 0, nullptr), 0u);
    EXPECT_NE(Change(nullptr, 77, 0, nullptr), 0u);
    EXPECT_TRUE(Factory.Owners.empty());
}

} // namespace
