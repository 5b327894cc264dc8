// Feeds arbitrary bytes to the sequence-list block reader. The first byte picks the owning
// sprite's version text (which decides the step form); the rest is the block. A block that reads
// must write back to a block that reads (in the newer form) and writes again to the same bytes.
#include "platform/core/Exceptions.h"
#include "platform/core/Stream.h"
#include "sprite/Sprframe.h"
#include "sprite/Sprsqnce.h"

#include <cstdlib>
#include <span>
#include <string>

namespace {

class TFuzzSprite : public TVSprite {
public:
    explicit TFuzzSprite(std::string version)
        : FVersion(std::move(version))
    {
    }
    std::string DataVersion() const override { return FVersion; }
    TFrameList& SpriteFrameList() const override { return FFrames; }

private:
    std::string FVersion;
    mutable TFrameList FFrames;
};

std::vector<uint8_t> Write(const TSequenceList& list)
{
    TMemoryStream stream;
    list.WriteData(stream);
    return stream.Bytes();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const char* versions[] = { "", "1.0", "1.1b", "1.1e" };
    TFuzzSprite sprite(versions[data[0] & 3]);
    TBytesStream stream(std::span<const uint8_t>(data + 1, size - 1));
    TSequenceList list(&sprite);
    try {
        list.ReadData(stream);
    } catch (const Exception&) {
        return 0;
    }
    const std::vector<uint8_t> first = Write(list);
    TFuzzSprite newer("1.1e");
    TSequenceList again(&newer);
    TBytesStream firstStream(first);
    again.ReadData(firstStream);
    if (Write(again) != first || firstStream.Position() != static_cast<int64_t>(first.size()))
        std::abort();
    // Lookups over whatever was read.
    for (int32_t i = 0; i < again.Count(); ++i) {
        const TSequence& sequence = again.Sequences(i);
        if (again.IndexOf(sequence.Name().View()) > i)
            std::abort();
        if (sequence.Count() > 0) {
            int32_t frame, dx, dy, dz;
            TReal48 time;
            sequence.GetStep(-1, frame, dx, dy, dz, time);
            if (frame != -1)
                std::abort(); // the fuzz sprite has no frames
        }
    }
    return 0;
}
