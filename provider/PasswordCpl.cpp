// "PASSWORD.CPL": checks the password of the user running the screensaver. Shows the host's
// password dialog owned by the given window and answers non-zero only when PAM accepted the
// password. Without a dialog to show, or on any internal error, the answer is 0: the password
// is in force and could not be confirmed.
#include "provider/PasswordFlows.h"
#include "provider/PromptFactory.h"

#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t VerifyScreenSavePwd(HWND owner)
{
    try {
        TPasswordPromptFactory* factory = FindHostPromptFactory();
        if (factory == nullptr)
            return 0;
        std::unique_ptr<TPasswordPrompt> prompt = factory->CreatePasswordPrompt(owner);
        if (!prompt)
            return 0;
        return VerifyUserPassword(*prompt, DefaultProviderSettings()) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
