// "MPR.DLL": changes the password of the user running the screensaver. For the provider
// "SCRSAVE" it shows the host's change dialog owned by the given window and changes the
// password through PAM. Answers 0 when the password was changed, ERROR_CANCELLED (1223) when
// the user gave up, and ERROR_NOT_SUPPORTED (50) for another provider or when no dialog can be
// shown.
#include "provider/PasswordFlows.h"
#include "provider/PromptFactory.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr uint32_t ErrorSuccess = 0;
constexpr uint32_t ErrorNotSupported = 50;
constexpr uint32_t ErrorCancelled = 1223;
}

extern "C" __attribute__((visibility("default"))) uint32_t PwdChangePasswordA(
    const char* provider, HWND owner, uint32_t reserved, void* reservedPointer)
{
    try {
        if (provider == nullptr || std::strcmp(provider, "SCRSAVE") != 0)
            return ErrorNotSupported;
        TPasswordPromptFactory* factory = FindHostPromptFactory();
        if (factory == nullptr)
            return ErrorNotSupported;
        std::unique_ptr<TChangePasswordPrompt> prompt = factory->CreateChangePrompt(owner);
        if (!prompt)
            return ErrorNotSupported;
        return ChangeUserPassword(*prompt, DefaultProviderSettings()) ? ErrorSuccess : ErrorCancelled;
    } catch (...) {
        return ErrorNotSupported;
    }
}
