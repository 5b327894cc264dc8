// A stored settings dialog written in the test, as the stored forms describe such a dialog.
#pragma once

#include "platform/forms/stream/FormData.h"

TFormObject SampleSettingsForm();
