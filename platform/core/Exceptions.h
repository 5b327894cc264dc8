// The exception classes of the platform layer. Every error the system reports is a C++
// exception carrying the message text the user or caller sees; the platform's own errors
// (lists, streams, bitmaps) carry fixed texts.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message)
        : std::runtime_error(message)
    {
    }
    std::string Message() const { return what(); }
};

// "Stream read error" / "Stream write error".
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EReadError : public EStreamError {
public:
    EReadError()
        : EStreamError("Stream read error")
    {
    }
};

class EWriteError : public EStreamError {
public:
    EWriteError()
        : EStreamError("Stream write error")
    {
    }
};

// "List index out of bounds".
class EListError : public Exception {
public:
    EListError()
        : Exception("List index out of bounds")
    {
    }
};

// "Bitmap image is not valid" and other picture errors.
class EInvalidGraphic : public Exception {
public:
    EInvalidGraphic()
        : Exception("Bitmap image is not valid")
    {
    }
    using Exception::Exception;
};

// "Cannot assign a %s to a %s".
class EConvertError : public Exception {
public:
    using Exception::Exception;
    static EConvertError CannotAssign(const std::string& source, const std::string& target)
    {
        return EConvertError("Cannot assign a " + source + " to a " + target);
    }
};

// "Invalid class typecast".
class EInvalidCast : public Exception {
public:
    EInvalidCast()
        : Exception("Invalid class typecast")
    {
    }
};

// "Division by zero".
class EDivByZero : public Exception {
public:
    EDivByZero()
        : Exception("Division by zero")
    {
    }
};

// "Out of memory" for sizes no picture of ours can have.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};
