// Checks and changes the password of a user account through PAM. One PAM transaction per call;
// the password travels only from the caller's TSecretText into PAM's own response buffers.
// Messages that PAM modules show (errors, hints) are collected for the caller to display;
// nothing is logged and no password is ever part of a result.
#pragma once

#include "provider/pam/SecretText.h"

#include <string>
#include <vector>

enum class TPamOutcome {
    Accepted, // the password is right / the change was made
    Refused, // wrong password, or the change was rejected
    Unavailable, // PAM could not be started or the service could not do its work
};

struct TPamResult {
    TPamOutcome Outcome = TPamOutcome::Unavailable;
    int Code = 0; // the PAM status of the step that decided
    std::string Message; // pam_strerror of that status, empty when accepted
    std::vector<std::string> Notes; // texts the modules sent (PAM_ERROR_MSG, PAM_TEXT_INFO)
    unsigned RequestedDelayMs = 0; // the failure delay the modules asked for
};

class TPamClient {
public:
    explicit TPamClient(std::string service);

    const std::string& Service() const { return FService; }

    // pam_authenticate, then pam_acct_mgmt (an expired password that must be changed still
    // counts as the right one), then a credential refresh whose outcome does not matter.
    TPamResult Authenticate(const std::string& user, const TSecretText& password) const;

    // pam_chauthtok; prompts for the current password get oldPassword, all others newPassword.
    TPamResult ChangePassword(
        const std::string& user, const TSecretText& oldPassword, const TSecretText& newPassword) const;

private:
    std::string FService;
};

// The login name of the user running this process (from the real user id), empty when the
// account database has no entry for it.
std::string CurrentUserName();
