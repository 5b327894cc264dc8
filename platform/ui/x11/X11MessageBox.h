// The message box on a real display: a small dialog made of our own windows (grey face,
// the text, one button per answer), modal to its owner, run in a message loop of its own.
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

int RunX11MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
