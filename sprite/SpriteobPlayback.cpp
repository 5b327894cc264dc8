// Sequence playback of TSprite: PlaySequence, SelectSequence, the timer's tick and the late
// destruction that Release asks for.
#include "sprite/SpriteActiveScope.h"
#include "sprite/Spriteob.h"
#include "sprite/TextRoutines.h"

#include <limits>

namespace {

// A step's display time in milliseconds, to the nearest integer with halves to even; a negative
// time gives 0 (no events).
uint32_t IntervalOf(const TReal48& time)
{
    const int32_t ms = RoundHalfEven(time.ToLongDouble() * 1000.0L);
    return ms < 0 ? 0u : static_cast<uint32_t>(ms);
}

} // namespace

void TSprite::SelectSequence(std::string_view name)
{
    FCurrentSequence = name.empty() ? nullptr : &FSequenceList->SequenceByName(name);
    FStepIndex = 0;
}

std::string TSprite::SequenceName() const
{
    return FCurrentSequence ? FCurrentSequence->Name().Text() : std::string();
}

void TSprite::PlaySequence(std::string_view name, int32_t repeatCount)
{
    std::string sequenceName(name);
    int32_t startStep = 0;
    if (FSequenceList->IndexOf(name) < 0) {
        auto [head, rest] = SplitAt(name, ":");
        sequenceName = head;
        startStep = LeadingInt(rest);
    }
    // Without a name there would be nothing to step through.
    if (TName::Cut(sequenceName).empty())
        throw ESprite("SequenceByName:  not found");
    SelectSequence(sequenceName);
    FRepeatCount = repeatCount;
    FStepIndex = startStep;
    FTimer->SetEnabled(true);
    FJustStarted = true;
    // The tick may destroy a released sprite: nothing of it is touched after this call.
    TimerTick();
}

void TSprite::RestartTimer(uint32_t interval)
{
    if (interval != FTimer->Interval()) {
        FTimer->SetInterval(interval);
        return;
    }
    if (FTimer->Enabled()) {
        FTimer->SetEnabled(false);
        FTimer->SetEnabled(true);
    }
}

void TSprite::DestroyFromTick()
{
    if (FActive > 0) {
        // A handler of this sprite is still running further up: the timer's next event ends it.
        FTimer->SetEnabled(true);
        RestartTimer(1);
        return;
    }
    FTimer->SetEnabled(false);
    Free();
}

void TSprite::TimerTick()
{
    if (FReleasePending) {
        DestroyFromTick();
        return;
    }
    TActiveScope active(*this);
    if (!FCurrentSequence) {
        FTimer->SetEnabled(false);
        return;
    }

    int32_t frameIndex = -1;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dz = 0;
    TReal48 time;
    if (FTimer->Enabled())
        FCurrentSequence->GetStep(FStepIndex, frameIndex, dx, dy, dz, time);
    ++FStepIndex;

    if (FStepIndex == FCurrentSequence->Count()) {
        FStepIndex = 0;
        if (FRepeatCount != -1)
            --FRepeatCount;
        FJustStarted = false;
        if (OnFinishSequence)
            OnFinishSequence(this, FRepeatCount);
        if (FReleasePending) {
            active.Leave();
            DestroyFromTick();
            return;
        }
        if (FRepeatCount == 0)
            FTimer->SetEnabled(false);
        if (FJustStarted) {
            // The handler started a sequence, whose first step has been made already.
            FJustStarted = false;
            return;
        }
    }
    if (!FTimer->Enabled() || !FCurrentSequence)
        return;

    int32_t nextDx = 0;
    int32_t nextDy = 0;
    int32_t nextDz = 0;
    FCurrentSequence->GetStep(FStepIndex, frameIndex, nextDx, nextDy, nextDz, time);
    MoveTo(X() + dx, Y() + dy, Z() + dz, frameIndex, Visible());
    RestartTimer(IntervalOf(time));
}
