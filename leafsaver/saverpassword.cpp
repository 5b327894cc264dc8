#include "leafsaver/saverpassword.h"

#include "leafsaver/savercmdline.h"
#include "platform/sys/DynamicLibrary.h"
#include "platform/sys/Registry.h"
#include "platform/sys/SystemDirectories.h"
#include "platform/ui/WindowSystem.h"
#include "provider/dialogs/DialogPrompts.h"

#include "provider/PasswordFlows.h"
#include "provider/host/PromptHost.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <vector>

namespace {

constexpr const char* DesktopKey = "Control Panel\\desktop";
constexpr const char* UsePasswordValue = "ScreenSaveUsePassword";
constexpr char PathSeparator = '/';

using TVerifyScreenSavePwd = int32_t (*)(HWND);
using TPwdChangePasswordA = uint32_t (*)(const char*, HWND, uint32_t, void*);

// Whether a password is in force. A flag that is missing or is not a 32-bit integer counts as 0.
// A registry file that exists but cannot be read (no permission, a folder, an I/O error) tells
// nothing about the flag: the screen stays locked, and `problem` says why.
bool PasswordInForce(std::string& problem)
{
    try {
        TRegistry registry;
        registry.RootKey = HKEY_CURRENT_USER;
        if (!registry.OpenKeyReadOnly(DesktopKey))
            return false;
        bool inForce = registry.GetDataType(UsePasswordValue) == TRegDataType::rdInteger
            && registry.ReadInteger(UsePasswordValue) != 0;
        registry.CloseKey();
        return inForce;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leafsaver: %s %s\n", SettingsUnreadableNote, e.what());
        problem = SettingsUnreadableNote;
        return true;
    }
}

// Loads a provider module for the length of one call.
class TProviderModule {
public:
    explicit TProviderModule(const std::string& fileName)
        : FHandle(LoadLibrary(SystemDirectory() + fileName))
    {
    }
    ~TProviderModule()
    {
        if (FHandle)
            FreeLibrary(FHandle);
    }
    TProviderModule(const TProviderModule&) = delete;
    TProviderModule& operator=(const TProviderModule&) = delete;

    bool Loaded() const { return FHandle != nullptr; }
    template <typename TFunction> TFunction Function(const char* name) const
    {
        return reinterpret_cast<TFunction>(GetProcAddress(FHandle, name));
    }

private:
    HMODULE FHandle;
};

// A prompt that shows why the provider module is not used on its first showing, and after that
// the notes of the flow (a wrong password).
class TNotedPrompt : public TPasswordPrompt {
public:
    TNotedPrompt(std::unique_ptr<TPasswordPrompt> prompt, std::string problem)
        : FPrompt(std::move(prompt))
        , FProblem(std::move(problem))
    {
    }
    bool AskPassword(const std::string& user, const std::string& note, TSecretText& password) override
    {
        return FPrompt->AskPassword(user, note.empty() ? FProblem : note + "\n" + FProblem, password);
    }
    bool Wait(unsigned ms) override { return FPrompt->Wait(ms); }

private:
    std::unique_ptr<TPasswordPrompt> FPrompt;
    std::string FProblem;
};

// The provider's own flow, run in this process with the host's dialogs, for when the module
// cannot be used: the password is asked all the same, with the problem shown in the dialog.
bool VerifyInProcess(HWND window, const std::string& problem)
{
    TPasswordPromptFactory* factory = LeafPasswordPromptFactory();
    if (factory == nullptr)
        return false;
    std::unique_ptr<TPasswordPrompt> dialog = factory->CreatePasswordPrompt(window);
    if (!dialog)
        return false;
    TNotedPrompt prompt(std::move(dialog), problem);
    return VerifyUserPassword(prompt, DefaultProviderSettings());
}

// Keeps ShowCursor(TRUE) and ShowCursor(FALSE) paired, also when a module throws.
class TCursorShown {
public:
    TCursorShown() { ShowCursor(true); }
    ~TCursorShown() { ShowCursor(false); }
    TCursorShown(const TCursorShown&) = delete;
    TCursorShown& operator=(const TCursorShown&) = delete;
};

} // namespace

std::string SystemDirectory()
{
    // A path longer than the classic 260 characters is asked for again with the size needed,
    // instead of being cut.
    std::vector<char> buffer(260);
    uint32_t length = GetSystemDirectory(buffer.data(), static_cast<uint32_t>(buffer.size()));
    if (length >= buffer.size()) {
        buffer.resize(length);
        length = GetSystemDirectory(buffer.data(), static_cast<uint32_t>(buffer.size()));
        if (length >= buffer.size())
            length = 0;
    }
    std::string directory(buffer.data(), length);
    if (directory.empty() || directory.back() != PathSeparator)
        directory += PathSeparator;
    return directory;
}

namespace {

enum class TFlag { Read, InForce };

// The check with the module, or in this process when the module or the settings cannot be used,
// saying why in the dialog. The flag is read first unless the caller has settled that a
// password is in force.
bool Verify(HWND window, TFlag flag)
{
    // Input that reaches the scene while its dialog is up (the dialog runs a message loop of
    // its own) must not open a second dialog: the check already running decides.
    static bool checking = false;
    if (checking)
        return false;
    std::string problem;
    if (flag == TFlag::Read && !PasswordInForce(problem))
        return true;
    struct TChecking {
        TChecking() { checking = true; }
        ~TChecking() { checking = false; }
    } guard;
    InstallDefaultPasswordDialogs();
    TCursorShown cursor;
    try {
        if (problem.empty()) {
            TProviderModule module("PASSWORD.CPL");
            auto verify = module.Loaded() ? module.Function<TVerifyScreenSavePwd>("VerifyScreenSavePwd") : nullptr;
            if (verify != nullptr)
                return verify(window) != 0;
            std::fprintf(stderr, "leafsaver: %s %s\n", ProviderMissingNote, LastLibraryError().c_str());
            problem = ProviderMissingNote;
        }
        return VerifyInProcess(window, problem);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "leafsaver: password check: %s\n", e.what());
        return false;
    } catch (...) {
        std::fprintf(stderr, "leafsaver: password check: unknown error\n");
        return false;
    }
}

} // namespace

bool VerifySaverPassword(HWND window)
{
    return Verify(window, TFlag::Read);
}

bool VerifyLockPassword(HWND window)
{
    return Verify(window, TFlag::InForce);
}

void ChangeSaverPassword()
{
    InstallDefaultPasswordDialogs();
    TProviderModule module("MPR.DLL");
    if (!module.Loaded())
        return;
    auto change = module.Function<TPwdChangePasswordA>("PwdChangePasswordA");
    if (change != nullptr)
        change("SCRSAVE", static_cast<HWND>(ParentWindow), 0, nullptr);
}

bool SaverPasswordInForce()
{
    std::string problem;
    return PasswordInForce(problem);
}
