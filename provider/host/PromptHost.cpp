/*
 * Keeps one process-wide pointer to the prompt factory, which the host swaps in and modules fetch
 * through an unmangled exported function.
 */
#include "provider/host/PromptHost.h"

namespace {
TPasswordPromptFactory* InstalledFactory = nullptr;
}

TPasswordPromptFactory* SetPasswordPromptFactory(TPasswordPromptFactory* factory)
{
    TPasswordPromptFactory* previous = InstalledFactory;
    InstalledFactory = factory;
    return previous;
}

extern "C" __attribute__((visibility("default"))) TPasswordPromptFactory* LeafPasswordPromptFactory()
{
    return InstalledFactory;
}
