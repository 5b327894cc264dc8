// The integer edit in the stored-form loader's registry: "TZIntEdit", derived from "TEdit"
// (which supplies the edit's own stored properties), with its own Alignment, Digits,
// LeadingZero, Minimum, Maximum, Value and the OnRender event. Bounds are applied in stored
// order with their range checks, so a stored form whose bounds exclude the value it held
// while loading fails with the range error.
#pragma once

// Registers the class once; later calls do nothing.
void RegisterZIntEditClasses();
