// A prompt factory for the modules that hands out the test's scripted prompts and records the
// owner windows it was asked for.
#pragma once

#include "provider/PromptFactory.h"
#include "tests/password/ScriptedPrompts.h"

#include <vector>

class TScriptedFactory : public TPasswordPromptFactory {
public:
    // The scripts live in the factory, not in the prompts it hands out, so turns run on across
    // prompts: if the first password prompt is asked once, the next one created starts at
    // Answers[1].
    TScriptedPasswordPrompt Password;
    TScriptedChangePrompt Change;
    // One entry per Create call of either kind, in call order, added even if the prompt is never
    // asked.
    std::vector<HWND> Owners;

    std::unique_ptr<TPasswordPrompt> CreatePasswordPrompt(HWND owner) override
    {
        Owners.push_back(owner);
        return std::make_unique<TForwardPassword>(Password);
    }
    std::unique_ptr<TChangePasswordPrompt> CreateChangePrompt(HWND owner) override
    {
        Owners.push_back(owner);
        return std::make_unique<TForwardChange>(Change);
    }

private:
    // The caller owns and may destroy this forwarder; the answers, notes and wipe check stay in
    // the factory for the test to read.
    class TForwardPassword : public TPasswordPrompt {
    public:
        explicit TForwardPassword(TScriptedPasswordPrompt& target)
            : FTarget(target)
        {
        }
        bool AskPassword(const std::string& user, const std::string& note, TSecretText& password) override
        {
            return FTarget.AskPassword(user, note, password);
        }

    private:
        // Held by reference, so the factory must outlive each prompt it made.
        TScriptedPasswordPrompt& FTarget;
    };
    class TForwardChange : public TChangePasswordPrompt {
    public:
        explicit TForwardChange(TScriptedChangePrompt& target)
            : FTarget(target)
        {
        }
        bool AskChange(const std::string& user, const std::string& note, TSecretText& oldPassword,
            TSecretText& newPassword, TSecretText& confirmation) override
        {
            return FTarget.AskChange(user, note, oldPassword, newPassword, confirmation);
        }
        void ShowChanged(const std::string& message) override { FTarget.ShowChanged(message); }

    private:
        TScriptedChangePrompt& FTarget;
    };
};
