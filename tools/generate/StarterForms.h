// The two stored forms of the saverstarter as trees for the stored-form writer: the hidden
// main window TfrmStartScreensaver (tray icon and start timer) and the settings dialog
// TfrmSettings, with their properties in stored order. Both carry the monitor icon file.
#pragma once

#include "platform/forms/stream/FormData.h"

#include <cstdint>
#include <vector>

TFormObject BuildStarterMainForm(const std::vector<uint8_t>& monitorIco);
TFormObject BuildSettingsForm(const std::vector<uint8_t>& monitorIco);
