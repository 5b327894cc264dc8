// The classic grey look, shared by the form library's controls and the window layer's own
// dialogs: the system colours of buttons and fields, bevelled edges, button faces, sunken
// fields, dotted focus rectangles, and captions with an "&" accelerator underlined.
#pragma once

#include "platform/gdi/Canvas.h"

#include <string>

constexpr COLORREF clBtnFace = clSilver;
constexpr COLORREF clBtnShadow = clGray;
constexpr COLORREF clBtnHighlight = clWhite;
constexpr COLORREF clWindow = clWhite;
constexpr COLORREF clWindowText = clBlack;
constexpr COLORREF clHighlight = clNavy;
constexpr COLORREF clHighlightText = clWhite;
constexpr COLORREF clGrayText = clGray;

// One-pixel edge: topLeft colour on the top and left, bottomRight on the bottom and right.
void Frame3D(TCanvas& canvas, const TRect& rect, COLORREF topLeft, COLORREF bottomRight);
// A push button's face; pressed draws it sunk in. Returns the face inside the edges.
TRect DrawButtonFace(TCanvas& canvas, const TRect& rect, bool pressed, bool isDefault);
// The two-pixel sunken border of an edit field or list; returns the inside.
TRect DrawSunkenField(TCanvas& canvas, const TRect& rect, COLORREF inside);
void DrawFocusRect(TCanvas& canvas, const TRect& rect);
// Caption text without its "&" markers, the accelerator character underlined.
std::string StripAccelerator(const std::string& caption);
int AcceleratorTextWidth(TCanvas& canvas, const std::string& caption);
void DrawAcceleratorText(TCanvas& canvas, int x, int y, const std::string& caption, bool enabled);
