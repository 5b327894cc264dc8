// Applies the main form's stored form to a TfrmMain whose constructor has made and named its
// components and registered its event handlers by name. Properties are applied in stored
// order to the form and to the component of each stored object's name: the stage's bounds,
// alignment, events and perspective settings; pictures of images; the timer; the sprites'
// version, transparent colour, stage reference, hit test, frame and sequence lists, current
// frame, mirroring and move event.
//
// Data the scene does not know raises Exception "Unknown property P of N", "Unknown component
// N" or "Event handler H not found", so a damaged resource never starts a half-built scene.
#pragma once

#include "platform/forms/stream/FormData.h"

#include <string_view>

class TForm;

void ApplySceneForm(TForm& form, const TFormObject& tree);
// Reads the stored form of that class from the program's resources and applies it; Exception
// "Stored form X not found" when the program has none.
void LoadSceneForm(TForm& form, std::string_view formClassName);
