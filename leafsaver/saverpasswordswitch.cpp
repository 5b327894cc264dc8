/*
 * Reads or writes the password flag for one command word. RunPasswordSwitch rejects unknown words
 * before WriteFlag touches the registry, and turns an exception from the write into one line on
 * err.
 */
#include "leafsaver/saverpasswordswitch.h"

#include "leafsaver/saverpassword.h"
#include "platform/sys/Registry.h"

#include <exception>

namespace {

void WriteFlag(bool on)
{
    TRegistry registry;
    registry.RootKey = HKEY_CURRENT_USER;
    // A refused key is thrown so that it reaches the caller's catch like a failed write.
    if (!registry.OpenKey(PasswordFlagKey, true))
        throw ERegistryException(std::string("Failed to create the key '") + PasswordFlagKey + "'");
    registry.WriteInteger(PasswordFlagValue, on ? 1 : 0);
    registry.CloseKey();
}

} // namespace

int RunPasswordSwitch(const std::string& word, std::FILE* out, std::FILE* err)
{
    if (word == "status") {
        // An unreadable registry file counts as "on" here, still with exit code 0.
        std::fprintf(out, "%s\n", SaverPasswordInForce() ? "on" : "off");
        return 0;
    }
    if (word != "on" && word != "off") {
        std::fprintf(err, "leafsaver: --password takes on, off or status, not \"%s\"\n", word.c_str());
        return 1;
    }
    try {
        WriteFlag(word == "on");
    } catch (const std::exception& e) {
        std::fprintf(
            err, "leafsaver: the password flag was not written to %s: %s\n", RegistryFileName().c_str(), e.what());
        return 1;
    }
    std::fprintf(out, "%s\n", word.c_str());
    return 0;
}
