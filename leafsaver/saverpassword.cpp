#include "leafsaver/saverpassword.h"

#include "leafsaver/savercmdline.h"
#include "platform/sys/DynamicLibrary.h"
#include "platform/sys/Registry.h"
#include "platform/sys/SystemDirectories.h"
#include "platform/ui/WindowSystem.h"
#include "provider/dialogs/DialogPrompts.h"

#include <cstdint>
#include <vector>

namespace {

constexpr const char* DesktopKey = "Control Panel\\desktop";
constexpr const char* UsePasswordValue = "ScreenSaveUsePassword";
constexpr char PathSeparator = '/';

using TVerifyScreenSavePwd = int32_t (*)(HWND);
using TPwdChangePasswordA = uint32_t (*)(const char*, HWND, uint32_t, void*);

// Whether a password is in force. A flag that is missing, is not a 32-bit integer or cannot be
// read from a damaged registry file counts as 0.
bool PasswordInForce()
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
    } catch (const ERegistryException&) {
        return false;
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

bool VerifySaverPassword(HWND window)
{
    // Input that reaches the scene while its dialog is up (the dialog runs a message loop of
    // its own) must not open a second dialog: the check already running decides.
    static bool checking = false;
    if (checking)
        return false;
    if (!PasswordInForce())
        return true;
    struct TChecking {
        TChecking() { checking = true; }
        ~TChecking() { checking = false; }
    } guard;
    InstallDefaultPasswordDialogs();
    TCursorShown cursor;
    TProviderModule module("PASSWORD.CPL");
    if (!module.Loaded())
        return true;
    auto verify = module.Function<TVerifyScreenSavePwd>("VerifyScreenSavePwd");
    if (verify == nullptr)
        return true;
    return verify(window) != 0;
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
