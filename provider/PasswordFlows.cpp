/*
 * Runs the loops that ask for a password, hand it to PAM and, after a failure, wait and ask again
 * with a note that says why. Both loops borrow a prompt for the user interface and keep the
 * passwords in local secret buffers, which are wiped before any delay starts or the next prompt
 * appears. The change loop also checks the new entries itself before it goes to PAM. The number of
 * tries is bounded by the settings, and the last failed PAM try pays its delay too before the
 * answer is false.
 */
#include "provider/PasswordFlows.h"

#include "provider/pam/PamClient.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {

void SleepMs(unsigned ms)
{
    timespec remaining { static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L };
    // nanosleep writes the time still to sleep back into its argument, so a signal merely resumes
    // the wait; any other error ends it.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) { }
}

// The delay after a failed try: the settings' own waiting (tests), else the prompt's (which
// keeps the screen alive), else a plain sleep.
template <typename TPrompt>
void FailureDelay(const TProviderSettings& settings, const TPamResult& result, TPrompt& prompt)
{
    // The longer delay wins: 1500 in the settings and 2000 in the result wait 2000.
    unsigned ms = std::max(settings.FailureDelayMs, result.RequestedDelayMs);
    if (ms == 0)
        return;
    if (settings.Sleep)
        settings.Sleep(ms);
    else if (!prompt.Wait(ms))
        SleepMs(ms);
}

template <typename TPrompt> void DelayOnly(const TProviderSettings& settings, TPrompt& prompt)
{
    FailureDelay(settings, TPamResult {}, prompt);
}

// What to tell the user after a failed PAM step: the modules' own words when they said
// something, else the given text for a refusal or PAM's description of the failure.
std::string NoteFor(const TPamResult& result, const char* refusedText)
{
    std::string note;
    for (const std::string& line : result.Notes) {
        if (!note.empty())
            note += '\n';
        note += line;
    }
    if (!note.empty())
        return note;
    // A null refusedText means that the caller has no wording of its own for a refusal, which then
    // gets PAM's message as well.
    if (result.Outcome == TPamOutcome::Refused && refusedText != nullptr)
        return refusedText;
    return result.Message;
}

} // namespace

TProviderSettings DefaultProviderSettings()
{
    TProviderSettings settings;
    if (const char* text = std::getenv("LEAFSAVER_PASSWORD_DELAY_MS")) {
        char* end = nullptr;
        // strtol reports overflow only through errno and leaves it alone on success, so an older
        // error has to be cleared first.
        errno = 0;
        long value = std::strtol(text, &end, 10);
        // The whole text must be the number: "800" is taken, while "800ms" and "20000" leave the
        // default delay in place.
        if (errno == 0 && end != text && *end == '\0' && value >= 0 && value <= 10000)
            settings.FailureDelayMs = static_cast<unsigned>(value);
    }
    return settings;
}

bool VerifyUserPassword(TPasswordPrompt& prompt, const TProviderSettings& settings)
{
    std::string user = CurrentUserName();
    TPamClient pam(settings.Service);
    TSecretText password;
    std::string note = user.empty() ? UnknownUserNote : "";
    for (int tries = 0; tries < settings.MaxTries; ++tries) {
        bool confirmed = prompt.AskPassword(user, note, password);
        if (!confirmed) {
            password.Clear();
            return false;
        }
        // Without a user name PAM is not asked, yet the try counts and costs the delay. The note
        // is left as it is, so each prompt repeats the reason.
        if (user.empty()) {
            password.Clear();
            DelayOnly(settings, prompt);
            continue;
        }
        TPamResult result = pam.Authenticate(user, password);
        // Wiped before the outcome is looked at, so no path below, including the long delay, runs
        // with the password still in the buffer.
        password.Clear();
        if (result.Outcome == TPamOutcome::Accepted)
            return true;
        FailureDelay(settings, result, prompt);
        note = NoteFor(result, WrongPasswordNote);
    }
    return false;
}

bool ChangeUserPassword(TChangePasswordPrompt& prompt, const TProviderSettings& settings)
{
    std::string user = CurrentUserName();
    TPamClient pam(settings.Service);
    TSecretText oldPassword;
    TSecretText newPassword;
    TSecretText confirmation;
    auto wipe = [&] {
        oldPassword.Clear();
        newPassword.Clear();
        confirmation.Clear();
    };
    std::string note = user.empty() ? UnknownUserNote : "";
    for (int tries = 0; tries < settings.MaxTries; ++tries) {
        bool confirmed = prompt.AskChange(user, note, oldPassword, newPassword, confirmation);
        if (!confirmed) {
            wipe();
            return false;
        }
        if (user.empty()) {
            wipe();
            DelayOnly(settings, prompt);
            continue;
        }
        // A mismatch uses up a try but costs no delay, as no password was tested. Two empty
        // entries are equal and pass on to the next check.
        if (!newPassword.Equals(confirmation)) {
            wipe();
            note = MismatchNote;
            continue;
        }
        if (newPassword.Empty()) {
            wipe();
            note = EmptyNewPasswordNote;
            continue;
        }
        TPamResult result = pam.ChangePassword(user, oldPassword, newPassword);
        wipe();
        if (result.Outcome == TPamOutcome::Accepted) {
            prompt.ShowChanged(ChangedMessage);
            return true;
        }
        FailureDelay(settings, result, prompt);
        // Null instead of WrongPasswordNote, so a refused change is explained by PAM's own text.
        note = NoteFor(result, nullptr);
    }
    return false;
}
