// TPaintBox: a rectangle whose OnPaint draws on its canvas.
#pragma once

#include "platform/forms/Controls.h"

class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);
    TNotifyEvent OnPaint;
    void Paint() override;
};
