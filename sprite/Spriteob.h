// Spriteob: the sprite (TSprite). A sprite owns, or shares with the sprite it was copied from,
// a frame list and a sequence list; it shows one frame at a time at a 16-bit position and depth
// and redraws itself whenever what it shows changes. MoveTo is the one operation that changes
// what a sprite shows: it raises OnMove and OnMove3D first (the handlers may change the target
// or release the sprite), then stores and asks its stage to redraw one union rectangle when the
// old and new pictures overlap, two rectangles otherwise. Without a stage the sprite draws on
// its owner form through a saved background (BackSave).
//
// Playback: PlaySequence starts a sequence ("name" or "name:step") and makes its first step at
// once; the sprite's own timer makes the rest. Release marks the sprite; its next tick destroys
// it. A sprite is never destroyed while one of its own handlers runs: a tick that meets the mark
// inside a handler leaves the destruction to the timer's next event.
#pragma once

#include "platform/forms/Timer.h"
#include "sprite/Sprframe.h"
#include "sprite/Sprsqnce.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TSpriteBox;
class TSprite;

enum class THitTest : uint8_t { htNone, htRect, htPixel };

// The plot mode is a set of TPlot flags held in one byte.
enum TPlot : uint8_t { BufferBackground = 1, PlotTransparent = 2 };
using TPlotMode = uint8_t;

using TOnMoveEvent = std::function<void(TObject* Sender, int32_t& X, int32_t& Y)>;
using TOnMove3DEvent = std::function<void(TObject* Sender, int32_t& X, int32_t& Y, int32_t& Z)>;
using TOnFinishSequence = std::function<void(TObject* Sender, int32_t& RepeatCount)>;
using TOnHitEvent = std::function<void(TObject* Sender, TSprite* HitWhom)>;

// The data version a sprite reports and starts with.
constexpr const char* SpriteDataVersion = "1.1e";

class TSprite : public TVSprite {
public:
    explicit TSprite(TComponent* owner);
    // A sprite owned by Source's owner that shares Source's frame and sequence lists, on the
    // same stage at the same place and depth, showing the same frame index, invisible, idle,
    // with Source's handlers. No event is raised while it is built.
    static TSprite* CreateCopy(TSprite& source);
    ~TSprite() override;

    // TVSprite
    std::string DataVersion() const override { return FDataVersion; }
    TFrameList& SpriteFrameList() const override { return *FFrameList; }
    void SetVisible(bool value) override;
    void SetX(int32_t value) override;
    void SetY(int32_t value) override;
    void SetZ(int32_t value) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    void DrawScaled(TCanvas& canvas, int32_t x, int32_t y, const TRect& origin, long double scale) override;

    // Published properties.
    std::string About() const { return SpriteDataVersion; }
    // Stores the data version the sequence-list reader consults.
    void SetAbout(const std::string& version) { FDataVersion = version; }
    COLORREF Transparent() const { return FFrameList->TransparentColor(); }
    // Re-keys every frame; draws nothing.
    void SetTransparent(COLORREF color) { FFrameList->SetTransparentColor(color); }
    TSpriteBox* SpriteBox() const { return FSpriteBox; }
    // Leaves the old stage and registers with the new one; draws nothing.
    void SetSpriteBox(TSpriteBox* box) override;
    THitTest HitTest() const { return FHitTest; }
    void SetHitTest(THitTest value) { FHitTest = value; }
    TPlotMode Plotmode() const { return FPlotmode; }
    void SetPlotmode(TPlotMode value) { FPlotmode = value; }
    TFrameList& FrameList() const { return *FFrameList; }
    void SetFrameList(const TFrameList& list) { FFrameList->Assign(list); }
    TSequenceList& SequenceList() const { return *FSequenceList; }
    // Copies the sequences in; the current sequence is dropped.
    void SetSequenceList(const TSequenceList& list);
    // The name of the current frame, empty without one.
    std::string CurrentFrame() const;
    // An empty name and "None" change nothing; an unknown name raises ESprite
    // "Frame not found: <name>" and changes nothing.
    void SetCurrentFrame(std::string_view name);
    int32_t FrameIndex() const { return FFrameIndex; }
    // -1 changes nothing; any other index runs MoveTo, even the current one.
    void SetFrameIndex(int32_t index);
    bool MirrorX() const { return FMirrorX; }
    void SetMirrorX(bool value);
    bool MirrorY() const { return FMirrorY; }
    void SetMirrorY(bool value);

    TOnMoveEvent OnMove;
    TOnMove3DEvent OnMove3D;
    TOnFinishSequence OnFinishSequence;
    TOnHitEvent OnHit;

    // Raises the move events, then (unless the sprite was released in them) stores the new
    // state and shows the change. An index outside the frame list raises "List index out of
    // bounds" after the events and before anything is stored.
    void MoveTo(int32_t x, int32_t y, int32_t z, int32_t newIndex, bool newVisible);
    // MoveTo to where the sprite is, when it is visible.
    void Redraw();
    // Raises OnHit once for every other visible sprite of the stage that this one touches:
    // overlapping rectangles for htRect, a pixel opaque in both pictures for htPixel.
    virtual void CheckHits();

    // The current frame drawn on any canvas at (x, y) at scale 1, transparently or opaquely,
    // without mirroring; changes nothing and asks the stage for nothing.
    void DrawTransparentTo(TCanvas& canvas, int32_t x, int32_t y);
    void DrawOpaqueTo(TCanvas& canvas, int32_t x, int32_t y);
    // The frame list's mask strip while a frame is current, else null.
    TBitmap* CurrentMask() const;

    TBitmap* BackSave() const { return FBackSave.get(); }
    bool SharedLists() const { return FSharedLists; }

    // Playback.
    // Name is a sequence name, or a sequence name, ":" and a start step. An unknown (or empty)
    // sequence name raises ESprite "SequenceByName: <name> not found" and changes nothing.
    void PlaySequence(std::string_view name, int32_t repeatCount);
    // Makes a sequence current without playing (none for an empty name); step index 0.
    void SelectSequence(std::string_view name);
    std::string SequenceName() const;
    // Marks the sprite; its next tick destroys it.
    void Release() { FReleasePending = true; }
    // One playback step: the timer's event.
    void TimerTick();

    TSequence* CurrentSequence() const { return FCurrentSequence; }
    int32_t StepIndex() const { return FStepIndex; }
    int32_t RepeatCount() const { return FRepeatCount; }
    void SetRepeatCount(int32_t count) { FRepeatCount = count; }
    bool JustStarted() const { return FJustStarted; }
    bool ReleasePending() const { return FReleasePending; }
    TTimer& Timer() const { return *FTimer; }

private:
    // Counts the frames of this sprite's own operations that are running (MoveTo, TimerTick).
    class TActiveScope;

    TFrame* FrameOrNull(int32_t index) const;
    TCanvas* OwnerCanvas() const;
    // Stores the depth; when it changed, the stage re-sorts.
    void StoreZ(int32_t z);
    void ShowWithStage(TFrame* oldFrame, const TRect& oldRect, int32_t oldZ, TFrame* newFrame, const TRect& newRect);
    void ShowWithoutStage(
        TCanvas& target, TFrame* oldFrame, const TRect& oldRect, TFrame* newFrame, const TRect& newRect);
    bool PixelsMeet(const TSprite& other, const TRect& overlap) const;
    // Sets the timer's interval and starts its count anew.
    void RestartTimer(uint32_t interval);
    // Destroys the sprite from a tick, or leaves it to the timer's next event while another of
    // its operations is still running.
    void DestroyFromTick();

    std::string FDataVersion = SpriteDataVersion;
    std::unique_ptr<TFrameList> FOwnFrameList;
    std::unique_ptr<TSequenceList> FOwnSequenceList;
    TFrameList* FFrameList = nullptr;
    TSequenceList* FSequenceList = nullptr;
    TSequence* FCurrentSequence = nullptr;
    TPlotMode FPlotmode = BufferBackground | PlotTransparent;
    int32_t FFrameIndex = -1;
    std::unique_ptr<TTimer> FTimer;
    int32_t FRepeatCount = 0;
    int32_t FStepIndex = 0;
    bool FSharedLists = false;
    bool FReleasePending = false;
    TSpriteBox* FSpriteBox = nullptr;
    THitTest FHitTest = THitTest::htNone;
    bool FMirrorY = false;
    bool FMirrorX = false;
    std::unique_ptr<TBitmap> FBackSave;
    bool FJustStarted = false;
    int FActive = 0;
};
