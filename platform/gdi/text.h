// Text output beside the API: the underline that USER's DrawText puts under
// a mnemonic character.
#pragma once

#include <windows.h>

namespace platform::gdi {

// An underline in the context's text colour under `width` pixels of text
// whose cell's top left is (x, top), at the place and thickness the
// selected font gives an underline; nothing outside `clip` (when given) is
// drawn. False for an unknown context.
bool DrawUnderline(HDC dc, int x, int top, int width, const RECT* clip);

}  // namespace platform::gdi
