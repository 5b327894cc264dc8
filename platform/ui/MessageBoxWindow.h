// The window layer's own message box, for a backend with a real display: a small dialog made
// of our own windows (grey face, the text, one button per answer), modal to its owner, run in
// the window layer's modal loop.
// Enter chooses the first button, Escape and the close box the cancelling one (Cancel, No,
// or OK when it is the only one). A quit message that arrives meanwhile ends the box with
// its cancelling answer and is left for the program's own loop.
#pragma once

#include "platform/ui/Types.h"

#include <string>
#include <vector>

// The buttons of a message box type, first one first (IDOK, IDCANCEL ...).
std::vector<int> MessageBoxButtons(UINT type);
// The answer Escape and closing give.
int MessageBoxCancelAnswer(UINT type);

int RunMessageBoxWindow(HWND owner, const std::string& text, const std::string& caption, UINT type);
