// Sprsqnce: sequences of frame steps (TFrameRef, TSequence), the sequence list of a sprite
// (TSequenceList) with its stream, and the sprite interface (TVSprite) they resolve against.
//
// A step names a frame of its owning sprite and carries the moves DX, DY, DZ and a display time.
// Frame names resolve against the sprite's frame list on every request (exact match); sequence
// names match ignoring the case of a–z.
//
// Stream block of a list (little-endian): a 16-bit signed sequence count, then per sequence its
// 81-byte name field as held, a 16-bit signed step count and the step records: the 81-byte name
// field, DX, DY, DZ (16 bits each) and the time (a 6-byte real), 93 bytes. A sprite whose
// version text is below "1.1b" reads steps without DZ (91 bytes). The writer always writes DZ.
// A step's name is set from the stream (length and characters only), so leftover name bytes of
// steps are dropped on reading; sequence names keep theirs.
#pragma once

#include "platform/core/Exceptions.h"
#include "platform/forms/Component.h"
#include "platform/gdi/Types.h"
#include "sprite/Name.h"
#include "sprite/Persistent.h"
#include "sprite/Real48.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TCanvas;
class TStream;
class TFrame;
class TFrameList;
class TSpriteBox;

// Errors of the sprite units.
class ESprite : public Exception {
public:
    using Exception::Exception;
};

// "Abstract Error": an operation that only a derived sprite provides.
class EAbstractError : public Exception {
public:
    EAbstractError()
        : Exception("Abstract Error")
    {
    }
};

// TVSprite: the abstract sprite. It holds visibility and a position and depth of 16 bits each
// (stored values keep their low 16 bits and read back sign-extended) and declares what the
// stage draws through. Sequences need only its data version text and frame list. The base is
// not a sprite: DataVersion and SpriteFrameList raise "Invalid class typecast", the size and
// drawing operations "Abstract Error".
class TVSprite : public TComponent {
public:
    explicit TVSprite(TComponent* owner = nullptr)
        : TComponent(owner)
    {
    }

    // The version text the sprite's data was stored with ("About").
    virtual std::string DataVersion() const;
    virtual TFrameList& SpriteFrameList() const;

    bool Visible() const { return FVisible; }
    int32_t X() const { return GetX(); }
    int32_t Y() const { return GetY(); }
    int32_t Z() const { return GetZ(); }
    int32_t Left() const { return GetLeft(); }
    int32_t Top() const { return GetTop(); }
    int32_t Width() const { return GetWidth(); }
    int32_t Height() const { return GetHeight(); }
    // (Left, Top, Left + Width, Top + Height); empty without a picture.
    TRect BoundsRect() const { return Bounds(GetLeft(), GetTop(), GetWidth(), GetHeight()); }

    virtual void SetVisible(bool value) { FVisible = value; }
    virtual void SetX(int32_t value) { FX = static_cast<int16_t>(value); }
    virtual void SetY(int32_t value) { FY = static_cast<int16_t>(value); }
    virtual void SetZ(int32_t value) { FZ = static_cast<int16_t>(value); }
    virtual int32_t GetX() const { return FX; }
    virtual int32_t GetY() const { return FY; }
    virtual int32_t GetZ() const { return FZ; }
    virtual int32_t GetLeft() const { return GetX(); }
    virtual void SetLeft(int32_t value) { SetX(value); }
    virtual int32_t GetTop() const { return GetY(); }
    virtual void SetTop(int32_t value) { SetY(value); }
    virtual int32_t GetWidth() const { throw EAbstractError(); }
    virtual int32_t GetHeight() const { throw EAbstractError(); }
    // Draws the picture at (x + origin.Left, y + origin.Top); only origin's corner counts.
    virtual void Draw(TCanvas& canvas, int32_t x, int32_t y, const TRect& origin)
    {
        DrawScaled(canvas, x, y, origin, 1.0L);
    }
    virtual void DrawScaled(TCanvas&, int32_t, int32_t, const TRect&, long double) { throw EAbstractError(); }
    // Registers with the stage (or none); a sprite that has no stage ignores it.
    virtual void SetSpriteBox(TSpriteBox*) { }
    // True when BoundsRect and r share at least one pixel.
    virtual bool Intersects(const TRect& r) const { return !IntersectRect(BoundsRect(), r).IsEmpty(); }

private:
    bool FVisible = false;
    int16_t FX = 0;
    int16_t FY = 0;
    int16_t FZ = 0;
};

// True when steps of a sprite with this version text carry DZ ("1.1b" and above, compared byte
// for byte, a proper prefix being smaller).
bool StepsHaveDZ(std::string_view version);

class TFrameRef : public TPersistent {
public:
    explicit TFrameRef(TVSprite* sprite);

    const char* ClassName() const override { return "TFrameRef"; }
    // From a step: name (length byte and characters), sprite, moves and time.
    void Assign(const TPersistent& source) override;

    const TName& Name() const { return FName; }
    TName& Name() { return FName; }
    // Cut to 80; only the length byte and the characters are written.
    void SetName(std::string_view name) { FName.Set(name); }
    TVSprite* Sprite() const { return FSprite; }

    int32_t DX() const { return FDX; }
    int32_t DY() const { return FDY; }
    int32_t DZ() const { return FDZ; }
    // Each stores the low 16 bits.
    void SetMove(int32_t dx, int32_t dy, int32_t dz);
    const TReal48& Time() const { return FTime; }
    void SetTime(const TReal48& time) { FTime = time; }

    // The index of the named frame in the sprite's frame list, or -1. No sprite, or one that
    // is not a sprite: "Invalid class typecast".
    int32_t FrameIndex() const;
    // The named frame; "List index out of bounds" when there is none.
    TFrame& Frame() const;

    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

private:
    TName FName;
    TVSprite* FSprite;
    int16_t FDX = 0;
    int16_t FDY = 0;
    int16_t FDZ = 0;
    TReal48 FTime;
};

class TSequence : public TPersistentList {
public:
    explicit TSequence(TVSprite* sprite);
    ~TSequence() override;

    const char* ClassName() const override { return "TSequence"; }
    // From a sequence: name, spare real, sprite, then copies of the steps.
    void Assign(const TPersistent& source) override;

    const TName& Name() const { return FName; }
    TName& Name() { return FName; }
    TVSprite* Sprite() const { return FSprite; }
    const TReal48& Spare() const { return FSpare; }

    TFrameRef& FrameRefs(int32_t index) const { return ItemAs<TFrameRef>(index); }
    // Appends a step (which should belong to this sequence's sprite).
    TFrameRef& Add(std::unique_ptr<TFrameRef> step);
    // A new step for this sequence's sprite, appended.
    TFrameRef& AddStep(std::string_view frameName, int32_t dx, int32_t dy, int32_t dz, const TReal48& time);

    // The step at index, its frame resolved by name now. Index -1 gives no moves, time 0 and
    // the frame of step 0. A bad index: "List index out of bounds".
    void GetStep(int32_t index, int32_t& frameIndex, int32_t& dx, int32_t& dy, int32_t& dz, TReal48& time) const;
    // The first step whose name equals the key (cut to 80) exactly, or -1.
    int32_t IndexOf(std::string_view frameName) const;

    // One sequence record.
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

private:
    TName FName;
    TReal48 FSpare;
    TVSprite* FSprite;
};

class TSequenceList : public TPersistentList {
public:
    explicit TSequenceList(TVSprite* sprite);
    ~TSequenceList() override;

    const char* ClassName() const override { return "TSequenceList"; }
    // From a sequence list: its sprite, then copies of its sequences.
    void Assign(const TPersistent& source) override;

    TVSprite* Sprite() const { return FSprite; }
    TSequence& Sequences(int32_t index) const { return ItemAs<TSequence>(index); }
    // The first sequence whose name equals the key (cut to 80) ignoring the case of a–z, or -1.
    int32_t IndexOf(std::string_view name) const;
    // ESprite "SequenceByName: <name> not found" when there is none.
    TSequence& SequenceByName(std::string_view name) const;
    TSequence& Add(std::unique_ptr<TSequence> sequence);

    // The stream block (see the top of this file).
    void ReadData(TStream& stream);
    void WriteData(TStream& stream) const;

private:
    TVSprite* FSprite;
};
