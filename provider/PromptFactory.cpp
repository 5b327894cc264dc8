/*
 * Looks up the host's accessor by name among the symbols already loaded and calls it afresh each
 * time.
 */
#include "provider/PromptFactory.h"

#include <dlfcn.h>

TPasswordPromptFactory* FindHostPromptFactory()
{
    void* symbol = dlsym(RTLD_DEFAULT, PromptFactorySymbol);
    if (symbol == nullptr)
        return nullptr;
    auto accessor = reinterpret_cast<TPromptFactoryAccessor>(symbol);
    return accessor();
}
