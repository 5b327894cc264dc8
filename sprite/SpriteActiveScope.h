// TSprite::TActiveScope: counts, for as long as it lives, one running operation of a sprite
// (MoveTo, TimerTick), so that a tick never destroys the sprite under a running handler.
#pragma once

#include "sprite/Spriteob.h"

class TSprite::TActiveScope {
public:
    explicit TActiveScope(TSprite& sprite)
        : FSprite(&sprite)
    {
        ++FSprite->FActive;
    }
    ~TActiveScope() { Leave(); }
    TActiveScope(const TActiveScope&) = delete;
    TActiveScope& operator=(const TActiveScope&) = delete;
    // Stops counting before the scope ends.
    void Leave()
    {
        if (FSprite)
            --FSprite->FActive;
        FSprite = nullptr;
    }

private:
    TSprite* FSprite;
};
