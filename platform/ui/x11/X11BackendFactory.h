// Installs the X11 backend for programs, without bringing X11 headers to their code.
#pragma once

#include <memory>
#include <string>

class TWindowBackend;

// A backend on the named display ("" = $DISPLAY). Throws Exception when no display can be
// opened, so a program can fall back to the headless backend.
std::unique_ptr<TWindowBackend> CreateX11Backend(const std::string& displayName = "");
