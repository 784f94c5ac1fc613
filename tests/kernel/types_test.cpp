// The types keep the widths of the 16-bit platform, and the packings that
// programs make of them round-trip.
#include <gtest/gtest.h>

#include <windows.h>

#include <type_traits>

namespace {

static_assert(sizeof(HWND) == 2 && sizeof(HANDLE) == 2 && sizeof(HGLOBAL) == 2 && sizeof(HPALETTE) == 2);
static_assert(sizeof(WPARAM) == 2 && sizeof(UINT) == 2 && std::is_unsigned_v<UINT>);
static_assert(sizeof(LRESULT) == 4 && sizeof(LONG) == 4 && sizeof(DWORD) == 4);
static_assert(sizeof(LPARAM) >= sizeof(void*), "a pointer to the creation record travels in lParam");
static_assert(sizeof(RECT) == 8 && sizeof(POINT) == 4);
static_assert(sizeof(PALETTEENTRY) == 4 && sizeof(RGBQUAD) == 4 && sizeof(BITMAPINFOHEADER) == 40);

TEST(Types, PackingsRoundTrip) {
    struct Case {
        WORD lo, hi;
    };
    for (Case c :
         {Case{0, 0}, Case{1, 2}, Case{0xFFFF, 0}, Case{0, 0xFFFF}, Case{0x8000, 0x7FFF}, Case{0xFFFF, 0xFFFF}}) {
        LONG packed = MAKELONG(c.lo, c.hi);
        EXPECT_EQ(LOWORD(packed), c.lo);
        EXPECT_EQ(HIWORD(packed), c.hi);
        LPARAM asParam = MAKELPARAM(c.lo, c.hi);
        EXPECT_EQ(LOWORD(asParam), c.lo);
        EXPECT_EQ(HIWORD(asParam), c.hi);
    }
    // A mouse position left of or above the window reads back negative.
    LPARAM position = MAKELPARAM(static_cast<WORD>(-3), 7);
    EXPECT_EQ(static_cast<int16_t>(LOWORD(position)), -3);
    EXPECT_EQ(static_cast<int16_t>(HIWORD(position)), 7);
    // A window handle beside a position, as some notifications pack them.
    HWND hwnd = 0xBEEF;
    EXPECT_EQ(static_cast<HWND>(HIWORD(MAKELONG(12, hwnd))), hwnd);
    // A pointer fits in lParam and comes back whole.
    CREATESTRUCT cs{};
    LPARAM pointer = reinterpret_cast<LPARAM>(&cs);
    EXPECT_EQ(reinterpret_cast<CREATESTRUCT*>(pointer), &cs);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

}  // namespace
