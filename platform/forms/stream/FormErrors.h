// The error of the stored-form reader and writer: a form whose bytes or tree break the format.
// Input that merely ends early raises EReadError ("Stream read error") instead.
#pragma once

#include "platform/core/Exceptions.h"

#include <cstdint>
#include <string>

class EInvalidStoredForm : public Exception {
public:
    EInvalidStoredForm()
        : Exception("Invalid stream format")
    {
    }
    using Exception::Exception;

    // "Unknown value type 0xNN" for a value tag the format does not have.
    static EInvalidStoredForm UnknownValueType(uint8_t tag);
};
