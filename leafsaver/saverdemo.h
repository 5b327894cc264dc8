// saverdemo: renders the screensaver without a display, on the headless screen over a
// generated desktop picture, into an animated image and a few screenshots.
#pragma once

// Writes into outDir; returns 0 on success, 1 with a message on stderr otherwise.
int RenderSaverDemo(const char* outDir);
