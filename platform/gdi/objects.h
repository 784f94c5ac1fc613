// GDI's own state: the table of device contexts and GDI objects behind the
// 16-bit handles, and the use of the system palette's entries.
//
// Device contexts and objects share one handle space, so that a context's
// handle is never mistaken for a palette's. Handles are given out in turn
// and reused only after the space wraps, so that a handle deleted twice is
// not, as a rule, a new object by then.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include <windows.h>

#include "backend/backend.h"

namespace platform::gdi {

// Who holds a system palette entry (palette256).
struct SystemEntryUse {
    bool fixed = false;     // a static colour: 0-9 and 246-255
    HPALETTE owner = 0;     // the palette realized into it; 0: free
    bool reserved = false;  // taken by a PC_RESERVED entry: animated, never shared
    bool operator==(const SystemEntryUse&) const = default;
};

// The system palette as a realization left it: who holds each entry and
// the colours on the display.
struct SystemPaletteState {
    std::array<SystemEntryUse, 256> use{};
    std::array<Rgb, 256> colours{};
    bool operator==(const SystemPaletteState&) const = default;
};

struct Palette {
    std::vector<PALETTEENTRY> entries;
    // Counts the changes of the entries.
    uint64_t version = 0;
    // palette256: the system entry that each logical entry maps to, set by
    // the last realization (empty until then).
    std::vector<uint8_t> toSystem;
    // After a realization in the foreground: the version of the entries it
    // mapped and the system palette it left. While both still hold, a new
    // realization would change nothing and map every entry the same way.
    struct Realized {
        uint64_t version = 0;
        SystemPaletteState system;
    };
    std::optional<Realized> realized;
};

struct Brush {
    COLORREF colour = 0;
    bool hollow = false;  // NULL_BRUSH: paints nothing
};

struct Pen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

// A logical font as the program asked for it; what it stands for on the
// screen is found when it is drawn (gdi/font.h).
struct Font {
    LOGFONT logical{};
};

struct DeviceContext {
    HWND window = 0;
    int originX = 0, originY = 0;
    std::vector<ScreenRect> clip;
    HPALETTE palette = 0;
    bool paletteInBackground = false;
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
    int mapMode = MM_TEXT;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = RGB(255, 255, 255);
    int backMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int positionX = 0, positionY = 0;  // the current position, in the context's units
};

using Object = std::variant<DeviceContext, Palette, Brush, Pen, Font>;

struct Entry {
    Object object;
    bool stock = false;
};

struct State {
    std::unordered_map<HANDLE, Entry> objects;
    HANDLE nextHandle = 0;
    std::array<HGDIOBJ, SYSTEM_FIXED_FONT + 1> stock{};
    std::array<SystemEntryUse, 256> systemUse{};
    std::unordered_map<COLORREF, HBRUSH> systemBrushes;  // SystemBrush's, one a colour
    uint32_t failPaletteIn = 0;                          // the n-th CreatePalette from now fails
    std::unordered_map<int, int> capabilityOverrides;    // a test's display
    bool ready = false;                                  // the stock objects exist
};

State& TheState();

// The first free system entry and the last one (palette256).
constexpr int firstFreeEntry = 10;
constexpr int lastFreeEntry = 245;

// Looks a handle up as one kind of object; null when it is not one.
template <typename T>
T* Find(HANDLE handle) {
    auto& objects = TheState().objects;
    auto it = objects.find(handle);
    if (handle == 0 || it == objects.end()) return nullptr;
    return std::get_if<T>(&it->second.object);
}

inline DeviceContext* FindDC(HDC dc) { return Find<DeviceContext>(dc); }
inline Palette* FindPalette(HPALETTE palette) { return Find<Palette>(palette); }
inline Brush* FindBrush(HBRUSH brush) { return Find<Brush>(brush); }
inline Pen* FindPen(HPEN pen) { return Find<Pen>(pen); }
inline Font* FindFont(HFONT font) { return Find<Font>(font); }

// Adds an object and returns its new handle; 0 when the handle space is full.
HANDLE AddObject(Object object, bool stock = false);

HPALETTE DefaultPalette();
HBRUSH DefaultBrush();
HPEN DefaultPen();
HFONT DefaultFont();

// Frees everything the palette holds in the system palette.
void ReleaseSystemEntries(HPALETTE palette);

}  // namespace platform::gdi
