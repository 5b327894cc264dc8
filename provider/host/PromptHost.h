// The host side of the provider modules' dialogs: the program that loads "PASSWORD.CPL" and
// "MPR.DLL" installs the factory of its password dialogs here, and exports it to the modules
// under the name LeafPasswordPromptFactory (linking leaf_provider_host does both the export
// and the inclusion of the accessor).
#pragma once

#include "provider/PromptFactory.h"

// Installs the factory the modules will use; null withdraws it. Returns the previous one.
// The factory is not owned and must outlive every module call.
TPasswordPromptFactory* SetPasswordPromptFactory(TPasswordPromptFactory* factory);

extern "C" TPasswordPromptFactory* LeafPasswordPromptFactory();
