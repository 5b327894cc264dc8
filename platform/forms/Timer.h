// TTimer: a component that raises OnTimer every Interval milliseconds while Enabled. An
// interval of 0 raises no events. Setting Interval or Enabled starts the count anew. Events
// come through the message loop; an exception from OnTimer goes to the application's error
// box and the timer keeps running.
#pragma once

#include "platform/forms/Component.h"
#include "platform/ui/Types.h"

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    UINT Interval() const { return FInterval; }
    void SetInterval(UINT interval);
    TNotifyEvent OnTimer;

    // True while a window-system timer runs for this component.
    bool Running() const { return FId != 0; }

private:
    void UpdateTimer();
    bool FEnabled = true;
    UINT FInterval = 1000;
    UINT_PTR FId = 0;
};
