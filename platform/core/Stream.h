// Byte streams: the abstract TStream with the exact-size reads and writes that raise
// "Stream read error" / "Stream write error", an in-memory stream, and a file stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to count bytes, returns how many were read.
    virtual size_t Read(void* buffer, size_t count) = 0;
    // Writes count bytes, returns how many were written.
    virtual size_t Write(const void* buffer, size_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    int64_t Size();
    int64_t Remaining() { return Size() - Position(); }

    // Exactly count bytes or EReadError / EWriteError.
    void ReadBuffer(void* buffer, size_t count);
    void WriteBuffer(const void* buffer, size_t count);

    // Little-endian fixed-size values.
    uint8_t ReadU8();
    uint16_t ReadU16();
    int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteI16(int16_t value) { WriteU16(static_cast<uint16_t>(value)); }
    void WriteU32(uint32_t value);
    void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }

    // Copies count bytes from source (all of it from its position when count is 0).
    int64_t CopyFrom(TStream& source, int64_t count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes)
        : FBytes(std::move(bytes))
    {
    }
    explicit TMemoryStream(std::span<const uint8_t> bytes)
        : FBytes(bytes.begin(), bytes.end())
    {
    }

    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

    const std::vector<uint8_t>& Bytes() const { return FBytes; }
    std::vector<uint8_t>& Bytes() { return FBytes; }
    void Clear();
    void SaveToFile(const std::string& path) const;
    void LoadFromFile(const std::string& path);

private:
    std::vector<uint8_t> FBytes;
    size_t FPosition = 0;
};

// A read-only view on bytes that someone else keeps alive (compiled-in resources).
class TBytesStream : public TStream {
public:
    explicit TBytesStream(std::span<const uint8_t> bytes)
        : FBytes(bytes)
    {
    }
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* buffer, size_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;

private:
    std::span<const uint8_t> FBytes;
    size_t FPosition = 0;
};

// Reads a whole file; raises EStreamError with "Cannot open file "<path>"" when it cannot.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);
