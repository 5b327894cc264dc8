/*
 * Keeps a sprite's named sequences and copies, searches, loads and saves them. The list owns its
 * sequences and each sequence owns its steps, handed over as unique_ptr through Add, while the
 * sprite pointer at every level is only borrowed and must outlive its use. Loading and saving run
 * down the same path, list to sequence to step, and the step asks the sprite's version text how
 * long its record is. GetStep is the way playback enters: it looks up the frame by name at that
 * moment, so no frame index is kept here that a changed frame list could make stale.
 */
#include "sprite/Sprsqnce.h"

#include "platform/core/Stream.h"
#include "sprite/Sprframe.h"

#include <algorithm>
#include <array>

// A step's ReadData calls this whenever it has a sprite, so a sprite class that does not override
// it fails before the step consumes a byte.
std::string TVSprite::DataVersion() const
{
    throw EInvalidCast();
}
TFrameList& TVSprite::SpriteFrameList() const
{
    throw EInvalidCast();
}

bool StepsHaveDZ(std::string_view version)
{
    // This is a text comparison, not a numeric one: "1.1" and "1.10" are below "1.1b" (a prefix,
    // and '0' before 'b'), while "1.2" is above it. An empty text is below it too.
    return version.compare("1.1b") >= 0;
}

// ---------------------------------------------------------------------------------------------
// TFrameRef

TFrameRef::TFrameRef(TVSprite* sprite)
    : FSprite(sprite)
{
}

void TFrameRef::Assign(const TPersistent& source)
{
    const auto* step = dynamic_cast<const TFrameRef*>(&source);
    if (!step) {
        TPersistent::Assign(source);
        return;
    }
    FName.Set(step->FName.View());
    // The source's sprite replaces the one given to the constructor, so a copied step resolves its
    // frame against the source's sprite.
    FSprite = step->FSprite;
    FDX = step->FDX;
    FDY = step->FDY;
    FDZ = step->FDZ;
    FTime = step->FTime;
}

void TFrameRef::SetMove(int32_t dx, int32_t dy, int32_t dz)
{
    // Values outside 16 bits wrap: 40000 is stored as -25536.
    FDX = static_cast<int16_t>(dx);
    FDY = static_cast<int16_t>(dy);
    FDZ = static_cast<int16_t>(dz);
}

int32_t TFrameRef::FrameIndex() const
{
    if (!FSprite)
        throw EInvalidCast();
    return FSprite->SpriteFrameList().IndexOf(FName.View());
}

TFrame& TFrameRef::Frame() const
{
    // A name that is not in the list gives -1, which goes on to Frames unchanged and is refused
    // there.
    const int32_t index = FrameIndex(); // checks the sprite first
    return FSprite->SpriteFrameList().Frames(index);
}

void TFrameRef::ReadData(TStream& stream)
{
    // The version must be known before reading, as it decides the record's length. A step without
    // a sprite has an empty version and is read as the short record without DZ.
    const std::string version = FSprite ? FSprite->DataVersion() : std::string();
    std::array<uint8_t, TName::Size> field;
    stream.ReadBuffer(field.data(), field.size());
    // The length byte can hold up to 255; the limit keeps the view inside the field. The whole
    // field has been consumed by then, so the next read starts at DX whatever the name's length.
    const size_t length = std::min<size_t>(field[0], TName::MaxLength);
    SetName(std::string_view(reinterpret_cast<const char*>(field.data() + 1), length));
    FDX = stream.ReadI16();
    FDY = stream.ReadI16();
    FDZ = StepsHaveDZ(version) ? stream.ReadI16() : int16_t(0);
    std::array<uint8_t, TReal48::Size> time;
    stream.ReadBuffer(time.data(), time.size());
    FTime = TReal48::FromBytes(time.data());
}

void TFrameRef::WriteData(TStream& stream) const
{
    stream.WriteBuffer(FName.Bytes().data(), TName::Size);
    stream.WriteI16(FDX);
    stream.WriteI16(FDY);
    stream.WriteI16(FDZ);
    stream.WriteBuffer(FTime.Bytes().data(), TReal48::Size);
}

// ---------------------------------------------------------------------------------------------
// TSequence

TSequence::TSequence(TVSprite* sprite)
    : FName("New Sequence")
    , FSprite(sprite)
{
}

TSequence::~TSequence()
{
    Clear();
}

void TSequence::Assign(const TPersistent& source)
{
    const auto* sequence = dynamic_cast<const TSequence*>(&source);
    if (!sequence) {
        TPersistent::Assign(source);
        return;
    }
    // Without this test Clear would drop the very steps that are about to be copied.
    if (sequence == this)
        return;
    FName.Set(sequence->FName.View());
    FSpare = sequence->FSpare;
    FSprite = sequence->FSprite;
    Clear();
    for (int32_t i = 0; i < sequence->Count(); ++i) {
        auto step = std::make_unique<TFrameRef>(FSprite);
        step->Assign(sequence->FrameRefs(i));
        Add(std::move(step));
    }
}

TFrameRef& TSequence::Add(std::unique_ptr<TFrameRef> step)
{
    // The reference is taken first because step is null after the move; the object itself stays
    // where it is.
    TFrameRef& added = *step;
    AddItem(std::move(step));
    return added;
}

TFrameRef& TSequence::AddStep(std::string_view frameName, int32_t dx, int32_t dy, int32_t dz, const TReal48& time)
{
    auto step = std::make_unique<TFrameRef>(FSprite);
    step->SetName(frameName);
    step->SetMove(dx, dy, dz);
    step->SetTime(time);
    return Add(std::move(step));
}

void TSequence::GetStep(int32_t index, int32_t& frameIndex, int32_t& dx, int32_t& dy, int32_t& dz, TReal48& time) const
{
    if (index == -1) {
        // Even this case needs a first step, so an empty sequence fails here as for a bad index.
        const int32_t first = FrameRefs(0).FrameIndex();
        dx = dy = dz = 0;
        time = TReal48();
        frameIndex = first;
        return;
    }
    const TFrameRef& step = FrameRefs(index);
    // The lookup can raise, so it comes before the outputs are written: on failure the caller's
    // variables keep their values.
    const int32_t found = step.FrameIndex();
    dx = step.DX();
    dy = step.DY();
    dz = step.DZ();
    time = step.Time();
    frameIndex = found;
}

int32_t TSequence::IndexOf(std::string_view frameName) const
{
    // The key is cut to the length a stored name can have, so an overlong name still finds the
    // entry that was stored from it. The result is a step's position, not a frame index.
    const std::string_view key = TName::Cut(frameName);
    for (int32_t i = 0; i < Count(); ++i)
        if (FrameRefs(i).Name().SameAs(key))
            return i;
    return -1;
}

void TSequence::ReadData(TStream& stream)
{
    stream.ReadBuffer(FName.Bytes().data(), TName::Size);
    // A count of zero or below reads no steps. Steps are appended to those already held, and an
    // error midway leaves the ones read before it in place.
    const int16_t steps = stream.ReadI16();
    for (int32_t i = 0; i < steps; ++i) {
        auto step = std::make_unique<TFrameRef>(FSprite);
        step->ReadData(stream);
        Add(std::move(step));
    }
}

void TSequence::WriteData(TStream& stream) const
{
    stream.WriteBuffer(FName.Bytes().data(), TName::Size);
    // The loop runs to the narrowed count, so the number written and the records after it agree.
    const int16_t steps = static_cast<int16_t>(Count());
    stream.WriteI16(steps);
    for (int32_t i = 0; i < steps; ++i)
        FrameRefs(i).WriteData(stream);
}

// ---------------------------------------------------------------------------------------------
// TSequenceList

TSequenceList::TSequenceList(TVSprite* sprite)
    : FSprite(sprite)
{
}

TSequenceList::~TSequenceList()
{
    Clear();
}

void TSequenceList::Assign(const TPersistent& source)
{
    const auto* list = dynamic_cast<const TSequenceList*>(&source);
    if (!list) {
        TPersistent::Assign(source);
        return;
    }
    if (list == this)
        return;
    // The sprite is set before the copies are made, since each new sequence is built with it.
    FSprite = list->FSprite;
    Clear();
    for (int32_t i = 0; i < list->Count(); ++i) {
        auto sequence = std::make_unique<TSequence>(FSprite);
        sequence->Assign(list->Sequences(i));
        Add(std::move(sequence));
    }
}

int32_t TSequenceList::IndexOf(std::string_view name) const
{
    const std::string_view key = TName::Cut(name);
    for (int32_t i = 0; i < Count(); ++i)
        if (Sequences(i).Name().SameAsIgnoringCase(key))
            return i;
    return -1;
}

TSequence& TSequenceList::SequenceByName(std::string_view name) const
{
    // With duplicate names the first one wins. The reference is to the list's own object, so a
    // holder such as TSprite, which keeps its address, must drop it before the sequence is
    // removed.
    const int32_t index = IndexOf(name);
    if (index < 0)
        throw ESprite("SequenceByName: " + std::string(TName::Cut(name)) + " not found");
    return Sequences(index);
}

TSequence& TSequenceList::Add(std::unique_ptr<TSequence> sequence)
{
    TSequence& added = *sequence;
    AddItem(std::move(sequence));
    return added;
}

void TSequenceList::ReadData(TStream& stream)
{
    const int16_t count = stream.ReadI16();
    for (int32_t i = 0; i < count; ++i) {
        auto sequence = std::make_unique<TSequence>(FSprite);
        sequence->ReadData(stream);
        Add(std::move(sequence));
    }
}

void TSequenceList::WriteData(TStream& stream) const
{
    const int16_t count = static_cast<int16_t>(Count());
    stream.WriteI16(count);
    for (int32_t i = 0; i < count; ++i)
        Sequences(i).WriteData(stream);
}
