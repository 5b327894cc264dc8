// StoredControls: builds a dialog of ours from its stored form resource. The form's
// constructor makes its components and names them, registers its event handlers by name, then
// calls LoadStoredForm, which reads the resource and applies, in stored order, the properties
// the dialogs of this program carry (bounds, captions, fonts, border, buttons, pictures, tab
// order, visibility) to the form and to the component of each stored object's name, binds
// the stored event names through the form's handler table, and sets the active control last.
//
// Raises Exception "Stored form X not found" for a missing resource, and "Unknown property
// P of N" or "Unknown component N" for data the dialog does not know, so a damaged resource
// never shows a half-built dialog.
#pragma once

#include "platform/forms/Form.h"
#include "platform/forms/stream/FormData.h"

#include <span>
#include <string_view>

void LoadStoredForm(TForm& form, std::string_view formClassName);
void ApplyStoredForm(TForm& form, const TFormObject& tree);
