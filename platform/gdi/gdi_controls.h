// GDI's controls for tests: a palette that cannot be created, and counts of
// what is held, so that a test can see that a program frees its objects.
// Programs never see these.
#pragma once

#include <cstdint>
#include <string>

namespace platform::gdi {

// The n-th CreatePalette from now (1 = the next) fails and returns 0; 0
// clears. Reset clears it too.
void FailCreatePalette(uint32_t n);

// GetDeviceCaps reports `value` for `index` from now on, whatever the
// display is: a display that no backend offers (one with no palette size
// and no colour count, say). Reset clears it.
void OverrideDeviceCaps(int index, int value);

// The bitmap faces are read from `folder` (holding 75dpi/ and 100dpi/) in
// place of the X11 font packages' folder; "" goes back to that. Fonts
// realized so far are forgotten.
void UseFontFolder(const std::string& folder);

// GDI objects that a program created and has not deleted (stock objects
// are not counted), and device contexts open now.
uint32_t ObjectsInUse();
uint32_t DeviceContextsInUse();

}  // namespace platform::gdi
