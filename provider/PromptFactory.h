// How a provider module gets its dialogs. The modules are loaded into the screensaver and show
// their dialogs with the screensaver's own window system and form library, so that a dialog is
// owned by the scene window and runs inside the scene's keyboard grab. The host program exports
// one C function, LeafPasswordPromptFactory, that hands out the factory of those dialogs; a
// module finds it with dlsym at the moment of use. Module and host are built together, so C++
// objects may cross: only virtual calls do, no other symbol is resolved across.
#pragma once

#include "platform/ui/Types.h"
#include "provider/PasswordPrompt.h"

#include <memory>

class TPasswordPromptFactory {
public:
    virtual ~TPasswordPromptFactory() = default;
    virtual std::unique_ptr<TPasswordPrompt> CreatePasswordPrompt(HWND owner) = 0;
    virtual std::unique_ptr<TChangePasswordPrompt> CreateChangePrompt(HWND owner) = 0;
};

// The exported name of the host's accessor, `TPasswordPromptFactory* LeafPasswordPromptFactory()`;
// it answers null when the host has no dialogs to offer.
inline constexpr const char* PromptFactorySymbol = "LeafPasswordPromptFactory";
using TPromptFactoryAccessor = TPasswordPromptFactory* (*)();

// The host's factory as seen from a module, or null when the host exports none.
TPasswordPromptFactory* FindHostPromptFactory();
