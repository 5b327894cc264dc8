/*
 * Runs each password check or change as one PAM transaction and turns the outcome into a
 * TPamResult. PAM asks for the secrets by calling back into Converse, which picks the stored
 * secret that fits the prompt, hands PAM a heap copy and collects message texts. A
 * TConversationState on the caller's stack links the two sides, so it has to outlive the
 * transaction. The statuses that decide the outcome pass through Step, so that pam_end learns the
 * last one.
 */
#include "provider/pam/PamClient.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>
#include <utility>

namespace {

// Callback data for one transaction. Either Password is set, or OldPassword and NewPassword are;
// SecretFor tells the two modes apart by Password being null. The secrets are borrowed, not owned.
struct TConversationState {
    const TSecretText* Password = nullptr; // authentication
    const TSecretText* OldPassword = nullptr; // change
    const TSecretText* NewPassword = nullptr; // change
    int SecretsGiven = 0;
    // Converse writes through this without a check, so it has to be set before pam_start.
    std::vector<std::string>* Notes = nullptr;
    unsigned RequestedDelayUsec = 0;
};

// Ignores the case of text only, so word has to be given in lower case.
bool Contains(const char* text, const char* word)
{
    if (text == nullptr)
        return false;
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
}

// Which secret answers a hidden prompt. While changing, a prompt that names the current or
// old password gets the old one, one that names the new one gets the new one; a prompt that
// names neither gets the old one if it comes first and the new one after that.
const TSecretText* SecretFor(TConversationState& state, const char* prompt)
{
    if (state.Password != nullptr)
        return state.Password;
    bool old = Contains(prompt, "old") || Contains(prompt, "current");
    bool fresh = Contains(prompt, "new") || Contains(prompt, "retype") || Contains(prompt, "again");
    // A prompt with words from both groups counts as new: "New password (not the old one)" gets
    // NewPassword, while a bare "Password:" gets OldPassword first and NewPassword next.
    if (old && !fresh)
        return state.OldPassword;
    if (fresh)
        return state.NewPassword;
    return state.SecretsGiven == 0 ? state.OldPassword : state.NewPassword;
}

// count is the full length of the array: calloc left unanswered entries null, and they are
// skipped. Answers are wiped before free because they hold the password in clear.
void FreeResponses(pam_response* responses, int count)
{
    for (int i = 0; i < count; ++i) {
        if (responses[i].resp != nullptr) {
            WipeMemory(responses[i].resp, std::strlen(responses[i].resp));
            std::free(responses[i].resp);
        }
    }
    std::free(responses);
}

// PAM releases the answers with free, so the copy has to come from malloc and not new.
char* CopySecret(const TSecretText& secret)
{
    char* copy = static_cast<char*>(std::malloc(secret.Size() + 1));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, secret.Data(), secret.Size());
    copy[secret.Size()] = '\0';
    return copy;
}

// Some modules pass no response pointer when they only show messages; the messages are still
// collected and a prompt without a place for the answer fails the conversation.
int Converse(int count, const pam_message** messages, pam_response** reply, void* data)
{
    auto& state = *static_cast<TConversationState*>(data);
    if (count <= 0 || messages == nullptr)
        return PAM_CONV_ERR;
    pam_response* responses = nullptr;
    if (reply != nullptr) {
        *reply = nullptr;
        responses = static_cast<pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
        if (responses == nullptr)
            return PAM_BUF_ERR;
    }
    for (int i = 0; i < count; ++i) {
        const pam_message* message = messages[i];
        switch (message->msg_style) {
        case PAM_PROMPT_ECHO_OFF: {
            const TSecretText* secret = SecretFor(state, message->msg);
            if (responses == nullptr || secret == nullptr) {
                if (responses != nullptr)
                    FreeResponses(responses, count);
                return PAM_CONV_ERR;
            }
            responses[i].resp = CopySecret(*secret);
            if (responses[i].resp == nullptr) {
                FreeResponses(responses, count);
                return PAM_BUF_ERR;
            }
            // Counted across Converse calls, since modules may ask for the old and the new
            // password in separate calls.
            ++state.SecretsGiven;
            break;
        }
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            if (message->msg != nullptr && message->msg[0] != '\0')
                state.Notes->emplace_back(message->msg);
            break;
        default:
            // Visible prompts (a user name) are never answered: the user is fixed.
            if (responses != nullptr)
                FreeResponses(responses, count);
            return PAM_CONV_ERR;
        }
    }
    // Only a fully answered set is handed over; from here PAM owns the array and the answers.
    if (reply != nullptr)
        *reply = responses;
    return PAM_SUCCESS;
}

// With this installed as PAM_FAIL_DELAY, Linux-PAM calls it instead of sleeping, so the wait is
// left to the caller. The largest request is kept.
void RecordDelay(int, unsigned usec, void* data)
{
    auto& state = *static_cast<TConversationState*>(data);
    if (usec > state.RequestedDelayUsec)
        state.RequestedDelayUsec = usec;
}

// Holds the PAM handle for one transaction and ends it on every return path. PAM keeps the address
// of state, so state has to be declared before this object.
class TTransaction {
public:
    TTransaction(const std::string& service, const std::string& user, TConversationState& state)
        : FConversation { Converse, &state }
    {
        FStatus = pam_start(service.c_str(), user.c_str(), &FConversation, &FHandle);
        if (FStatus == PAM_SUCCESS) {
            void (*delay)(int, unsigned, void*) = RecordDelay;
            pam_set_item(FHandle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(delay));
        }
    }
    ~TTransaction()
    {
        // pam_end passes the last status on to the modules' cleanup, so FStatus has to be current
        // by then.
        if (FHandle != nullptr)
            pam_end(FHandle, FStatus);
    }
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    bool Started() const { return FHandle != nullptr && FStatus == PAM_SUCCESS; }
    int Step(int status)
    {
        FStatus = status;
        return status;
    }
    pam_handle_t* Handle() const { return FHandle; }
    int Status() const { return FStatus; }

private:
    pam_conv FConversation;
    pam_handle_t* FHandle = nullptr;
    int FStatus = PAM_SUCCESS;
};

// Separates a PAM or service failure from a verdict on the password. Codes not listed, such as
// PAM_AUTH_ERR or PAM_USER_UNKNOWN, count as Refused.
bool IsUnavailable(int status)
{
    switch (status) {
    case PAM_AUTHINFO_UNAVAIL:
    case PAM_SERVICE_ERR:
    case PAM_SYSTEM_ERR:
    case PAM_BUF_ERR:
    case PAM_CONV_ERR:
    case PAM_ABORT:
    case PAM_OPEN_ERR:
    case PAM_SYMBOL_ERR:
    case PAM_TRY_AGAIN:
        return true;
    default:
        return false;
    }
}

TPamResult Finish(TTransaction& transaction, int status, std::vector<std::string> notes, unsigned delayUsec)
{
    TPamResult result;
    result.Code = status;
    result.Notes = std::move(notes);
    // Microseconds to milliseconds, rounded down: 2500999 becomes 2500.
    result.RequestedDelayMs = delayUsec / 1000;
    if (status == PAM_SUCCESS) {
        result.Outcome = TPamOutcome::Accepted;
        return result;
    }
    result.Outcome = IsUnavailable(status) ? TPamOutcome::Unavailable : TPamOutcome::Refused;
    result.Message = pam_strerror(transaction.Handle(), status);
    return result;
}

TPamResult NotStarted(int status)
{
    TPamResult result;
    result.Outcome = TPamOutcome::Unavailable;
    result.Code = status;
    result.Message = pam_strerror(nullptr, status);
    return result;
}

} // namespace

TPamClient::TPamClient(std::string service)
    : FService(std::move(service))
{
}

TPamResult TPamClient::Authenticate(const std::string& user, const TSecretText& password) const
{
    std::vector<std::string> notes;
    TConversationState state;
    state.Password = &password;
    state.Notes = &notes;
    TTransaction transaction(FService, user, state);
    if (!transaction.Started())
        return NotStarted(transaction.Status());

    int status = transaction.Step(pam_authenticate(transaction.Handle(), 0));
    if (status == PAM_SUCCESS) {
        status = transaction.Step(pam_acct_mgmt(transaction.Handle(), 0));
        // Storing success here also makes Code and the status given to pam_end report success.
        if (status == PAM_NEW_AUTHTOK_REQD)
            status = transaction.Step(PAM_SUCCESS);
        // Its status skips Step, so neither the result nor pam_end sees a failed refresh.
        if (status == PAM_SUCCESS)
            pam_setcred(transaction.Handle(), PAM_REFRESH_CRED);
    }
    return Finish(transaction, status, std::move(notes), state.RequestedDelayUsec);
}

TPamResult TPamClient::ChangePassword(
    const std::string& user, const TSecretText& oldPassword, const TSecretText& newPassword) const
{
    std::vector<std::string> notes;
    TConversationState state;
    state.OldPassword = &oldPassword;
    state.NewPassword = &newPassword;
    state.Notes = &notes;
    TTransaction transaction(FService, user, state);
    if (!transaction.Started())
        return NotStarted(transaction.Status());

    int status = transaction.Step(pam_chauthtok(transaction.Handle(), 0));
    return Finish(transaction, status, std::move(notes), state.RequestedDelayUsec);
}

std::string CurrentUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 when there is no fixed limit; 16384 is then just a starting size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit, so the buffer doubles until it does. Other errors and a
    // missing entry end the loop with found null.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return found != nullptr && found->pw_name != nullptr ? std::string(found->pw_name) : std::string();
}
