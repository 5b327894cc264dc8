// Prompts that answer from a script, standing in for the dialogs: each entry is one showing of
// the prompt; a missing entry (std::nullopt) is a cancel. They record the notes they were shown
// and check that the buffers they filled last time were wiped before they are asked again.
#pragma once

#include "provider/PasswordPrompt.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class TScriptedPasswordPrompt : public TPasswordPrompt {
public:
    std::vector<std::optional<std::string>> Answers;
    std::vector<std::string> Notes;
    std::vector<std::string> Users;
    bool LeftUnwiped = false;
    std::function<void()> OnAsk;

    bool AskPassword(const std::string& user, const std::string& note, TSecretText& password) override
    {
        if (OnAsk)
            OnAsk();
        LeftUnwiped = LeftUnwiped || !password.Empty();
        Users.push_back(user);
        Notes.push_back(note);
        std::size_t turn = Notes.size() - 1;
        if (turn >= Answers.size() || !Answers[turn])
            return false;
        password.Assign(*Answers[turn]);
        return true;
    }
};

struct TChangeAnswer {
    std::string Old;
    std::string New;
    std::string Confirmation;
};

class TScriptedChangePrompt : public TChangePasswordPrompt {
public:
    std::vector<std::optional<TChangeAnswer>> Answers;
    std::vector<std::string> Notes;
    std::vector<std::string> Shown;
    bool LeftUnwiped = false;

    bool AskChange(const std::string& user, const std::string& note, TSecretText& oldPassword, TSecretText& newPassword,
        TSecretText& confirmation) override
    {
        LeftUnwiped = LeftUnwiped || !oldPassword.Empty() || !newPassword.Empty() || !confirmation.Empty();
        Notes.push_back(note);
        std::size_t turn = Notes.size() - 1;
        if (turn >= Answers.size() || !Answers[turn])
            return false;
        oldPassword.Assign(Answers[turn]->Old);
        newPassword.Assign(Answers[turn]->New);
        confirmation.Assign(Answers[turn]->Confirmation);
        return true;
    }
    void ShowChanged(const std::string& message) override { Shown.push_back(message); }
};
