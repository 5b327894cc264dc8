/*
 * Implements byte streams over memory, and whole-file reading and writing. The typed reads and
 * writes go through ReadBuffer and WriteBuffer, which turn a short transfer by the virtual Read or
 * Write into an exception. Both memory-backed streams share the same helpers for seeking and
 * reading, and differ in that only TMemoryStream accepts writes.
 */
#include "Stream.h"

#include "Exceptions.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

// Found by seeking to the end and back, so the position is the same afterwards, but the stream
// must be able to seek.
int64_t TStream::Size()
{
    const int64_t here = Position();
    const int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(here, TSeekOrigin::soBeginning);
    return end;
}

// Makes a single Read call and treats fewer bytes than asked for as an error. Bytes read before
// the shortage stay consumed: the position is not put back.
void TStream::ReadBuffer(void* buffer, size_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, size_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError();
}

uint8_t TStream::ReadU8()
{
    uint8_t b = 0;
    ReadBuffer(&b, 1);
    return b;
}

uint16_t TStream::ReadU16()
{
    uint8_t b[2];
    ReadBuffer(b, 2);
    // The low byte comes first on every machine: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t TStream::ReadU32()
{
    uint8_t b[4];
    ReadBuffer(b, 4);
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

void TStream::WriteU8(uint8_t value) { WriteBuffer(&value, 1); }

void TStream::WriteU16(uint16_t value)
{
    const uint8_t b[2] = { uint8_t(value), uint8_t(value >> 8) };
    WriteBuffer(b, 2);
}

void TStream::WriteU32(uint32_t value)
{
    const uint8_t b[4] = { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
    WriteBuffer(b, 4);
}

int64_t TStream::CopyFrom(TStream& source, int64_t count)
{
    // A count of 0 stands for everything left in the source, and the result is then that number.
    if (count == 0)
        count = source.Remaining();
    uint8_t chunk[65536];
    int64_t left = count;
    while (left > 0) {
        // 150000 bytes go over in pieces of 65536, 65536 and 18928. If a piece fails, the earlier
        // ones are already written.
        const size_t n = static_cast<size_t>(std::min<int64_t>(left, sizeof chunk));
        source.ReadBuffer(chunk, n);
        WriteBuffer(chunk, n);
        left -= static_cast<int64_t>(n);
    }
    return count;
}

namespace {

int64_t SeekWithin(size_t& position, size_t size, int64_t offset, TSeekOrigin origin)
{
    int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = static_cast<int64_t>(position); break;
    case TSeekOrigin::soEnd: base = static_cast<int64_t>(size); break;
    }
    const int64_t target = base + offset;
    // Only the lower end is clamped. In a stream of 10 bytes, −12 from the end gives 0, while +5
    // from the end gives 15, a position past the data.
    position = static_cast<size_t>(std::max<int64_t>(0, target));
    return static_cast<int64_t>(position);
}

size_t ReadWithin(std::span<const uint8_t> bytes, size_t& position, void* buffer, size_t count)
{
    // Besides reporting the end, this keeps the subtraction below from wrapping when the position
    // lies past the data.
    if (position >= bytes.size())
        return 0;
    const size_t n = std::min(count, bytes.size() - position);
    std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return n;
}

} // namespace

size_t TMemoryStream::Read(void* buffer, size_t count) { return ReadWithin(FBytes, FPosition, buffer, count); }

size_t TMemoryStream::Write(const void* buffer, size_t count)
{
    // Without this, an empty write at a position past the end would still enlarge the stream.
    if (count == 0)
        return 0;
    // Writing 2 bytes at position 15 of a 10-byte stream makes it 17 long, with bytes 10 to 14 set
    // to zero.
    if (FPosition + count > FBytes.size())
        FBytes.resize(FPosition + count);
    std::memcpy(FBytes.data() + FPosition, buffer, count);
    FPosition += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) { return SeekWithin(FPosition, FBytes.size(), offset, origin); }

void TMemoryStream::Clear()
{
    FBytes.clear();
    FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& path) const { WriteFileBytes(path, FBytes); }

void TMemoryStream::LoadFromFile(const std::string& path)
{
    // The file is read completely before the assignment, so a file that cannot be opened leaves
    // the old content and position in place.
    FBytes = ReadFileBytes(path);
    FPosition = 0;
}

size_t TBytesStream::Read(void* buffer, size_t count) { return ReadWithin(FBytes, FPosition, buffer, count); }

// This stream is read-only: reporting 0 bytes written makes WriteBuffer raise EWriteError for a
// count above 0.
size_t TBytesStream::Write(const void*, size_t) { return 0; }

int64_t TBytesStream::Seek(int64_t offset, TSeekOrigin origin) { return SeekWithin(FPosition, FBytes.size(), offset, origin); }

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EStreamError("Cannot open file \"" + path + "\"");
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw EStreamError("Cannot create file \"" + path + "\"");
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw EWriteError();
}
