// A provider module without the provider functions, for the screensaver's tests: loading it
// counts up LEAF_FAKE_PROVIDER_LOADS in the environment, so a test can tell whether a module
// was loaded at all.
#include <cstdlib>
#include <string>

__attribute__((constructor)) static void CountLoad()
{
    const char* text = std::getenv("LEAF_FAKE_PROVIDER_LOADS");
    int count = text ? std::atoi(text) : 0;
    setenv("LEAF_FAKE_PROVIDER_LOADS", std::to_string(count + 1).c_str(), 1);
}
