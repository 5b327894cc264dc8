/*
 * Turns window style bits into border widths, the widest border that applies winning.
 */
#include "platform/ui/FrameInsets.h"

#include "platform/ui/Messages.h"

TFrameInsets FrameInsets(DWORD style, DWORD exStyle)
{
    int border = 0;
    if (style & WS_THICKFRAME)
        border = 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        border = 3;
    else if (style & WS_BORDER)
        border = 1;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a captioned
    // dialog gets 3, 21, 3, 3.
    int caption = (style & WS_CAPTION) == WS_CAPTION ? 18 : 0;
    return { border, border + caption, border, border };
}
