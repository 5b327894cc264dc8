// The entry points through which a backend reports what happened outside: input, a window
// closed or moved by the user, a region to show again. The core turns them into messages
// for the right window (focus for keys, capture or the window under the pointer for mouse).
#pragma once

#include "platform/ui/Types.h"

#include <optional>

enum class TMouseAction { Move, Down, Up };
enum class TMouseKey { Left, Right, Middle };

// A key went down or up. ch is the character the key gives with the current modifiers, as a
// Unicode code point (0 for none); TranslateMessage posts it as WM_CHAR.
void BackendKey(WORD virtualKey, bool down, uint32_t ch);
// The pointer, in screen coordinates.
void BackendMouse(TMouseAction action, TMouseKey key, TPoint screen);
// The user asked the window manager to close a top-level window.
void BackendCloseRequest(HWND window);
// The window manager moved or resized a top-level window (frame included).
void BackendWindowMoved(HWND window, const TRect& windowRect);
// The backend lost what a window showed; the core pushes the rectangle again.
void BackendExpose(HWND window, const TRect& clientRect);

// The tick at which the next timer is due, if any (a backend that keeps virtual time uses
// it to move its clock in due order).
std::optional<uint32_t> NextTimerDue();
// Dispatches every pending message without waiting; a WM_QUIT stays pending for the loop
// that owns it.
void PumpPendingMessages();
