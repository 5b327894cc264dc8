// The tray icon in the stored-form loader's registry: "TNotifyIcon", a non-visual component.
// Its stored picture ("Icon.Data", an icon file) is read into the icon without telling the
// shell; its stored Tip goes through the setter and so adds the entry at once, before the
// rest of the form is read. The events bind by handler name.
#pragma once

// Registers the class once; later calls do nothing.
void RegisterNotifyIconClasses();
