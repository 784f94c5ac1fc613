// The GDI object table: handles, stock objects, brushes, selection and
// deletion, and the reset to the state at process start.
#include "gdi/objects.h"

#include "backend/backend.h"
#include "gdi/dc.h"
#include "gdi/font.h"
#include "gdi/gdi_controls.h"

namespace platform::gdi {

namespace {

// Dynamic handles are given out from here upwards, in turn.
constexpr HANDLE firstHandle = 0x0010;

// Runs inside the first TheState() call, with `ready` already set. The sixteen objects made here
// take handles 0x0010 to 0x001F in a fresh state, so the first object a program creates gets
// 0x0020.
void CreateStockObjects(State& state) {
    auto brush = [&](int index, COLORREF colour, bool hollow = false) {
        state.stock[index] = AddObject(Brush{colour, hollow}, true);
    };
    brush(WHITE_BRUSH, RGB(255, 255, 255));
    brush(LTGRAY_BRUSH, RGB(192, 192, 192));
    brush(GRAY_BRUSH, RGB(128, 128, 128));
    brush(DKGRAY_BRUSH, RGB(64, 64, 64));
    brush(BLACK_BRUSH, RGB(0, 0, 0));
    brush(NULL_BRUSH, 0, true);
    state.stock[WHITE_PEN] = AddObject(Pen{PS_SOLID, 1, RGB(255, 255, 255)}, true);
    state.stock[BLACK_PEN] = AddObject(Pen{PS_SOLID, 1, RGB(0, 0, 0)}, true);
    state.stock[NULL_PEN] = AddObject(Pen{PS_NULL, 1, 0}, true);
    for (int font :
         {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT})
        state.stock[font] = AddObject(Font{StockFontRequest(font)}, true);

    // The default palette holds the twenty static colours, mapped to the
    // static entries of the system palette.
    Palette palette;
    // The mapping is filled in here because RealizePalette returns early for the default palette
    // and so never sets it.
    palette.entries.resize(20);
    palette.toSystem.resize(20);
    for (int i = 0; i < 20; ++i) {
        const Rgb c = StaticSystemColours[i];
        palette.entries[i] = PALETTEENTRY{c.red, c.green, c.blue, 0};
        // Entries 0-9 map to themselves and 10-19 to the top of the system palette: 10 gives 246,
        // 19 gives 255.
        palette.toSystem[i] = static_cast<uint8_t>(i < 10 ? i : 236 + i);
    }
    state.stock[DEFAULT_PALETTE] = AddObject(std::move(palette), true);
}

void ResetSystemUse(State& state) {
    state.systemUse = {};
    // Fixes 0-9 and 246-255, which leaves 236 entries for realizations to take.
    for (int i = 0; i < 256; ++i) state.systemUse[i].fixed = i < firstFreeEntry || i > lastFreeEntry;
}

// Every device context that has `object` selected gets the default instead,
// so that no context is left holding a deleted object.
void DeselectEverywhere(HGDIOBJ object) {
    for (auto& [handle, entry] : TheState().objects) {
        auto* dc = std::get_if<DeviceContext>(&entry.object);
        if (!dc) continue;
        if (dc->palette == object) dc->palette = DefaultPalette();
        if (dc->brush == object) dc->brush = DefaultBrush();
        if (dc->pen == object) dc->pen = DefaultPen();
        if (dc->font == object) dc->font = DefaultFont();
    }
}

// Walks the whole table, so the cost grows with the number of live objects.
template <typename T>
uint32_t CountOf(bool stock) {
    uint32_t n = 0;
    for (const auto& [handle, entry] : TheState().objects)
        if (entry.stock == stock && std::holds_alternative<T>(entry.object)) ++n;
    return n;
}

}  // namespace

// Builds the state on first use, and again after Reset has cleared `ready`.
State& TheState() {
    static State state;
    if (!state.ready) {
        state.ready = true;  // before the stock objects, which come back here
        CreateStockObjects(state);
        ResetSystemUse(state);
    }
    return state;
}

// The search starts at `nextHandle` and wraps from 0xFFFF to 0x0010, skipping handles still in
// use. Handle 0 is never given out, so it can mean failure.
HANDLE AddObject(Object object, bool stock) {
    State& state = TheState();
    constexpr size_t handleCount = 0x10000 - firstHandle;
    // With all 65520 handles taken, the search below would never end.
    if (state.objects.size() >= handleCount) return 0;
    HANDLE handle = state.nextHandle < firstHandle ? firstHandle : state.nextHandle;
    while (state.objects.count(handle)) handle = handle == 0xFFFF ? firstHandle : HANDLE(handle + 1);
    state.nextHandle = handle == 0xFFFF ? firstHandle : HANDLE(handle + 1);
    state.objects.emplace(handle, Entry{std::move(object), stock});
    return handle;
}

HPALETTE DefaultPalette() { return TheState().stock[DEFAULT_PALETTE]; }
HBRUSH DefaultBrush() { return TheState().stock[WHITE_BRUSH]; }
HPEN DefaultPen() { return TheState().stock[BLACK_PEN]; }
HFONT DefaultFont() { return TheState().stock[SYSTEM_FONT]; }

// Makes the entries free for later realizations; the colours on the display stay as they are. An
// owner left behind would seem to belong to a new palette once its handle is reused.
void ReleaseSystemEntries(HPALETTE palette) {
    for (auto& use : TheState().systemUse) {
        if (!use.fixed && use.owner == palette) use = SystemEntryUse{};
    }
}

// 1 fails the next CreatePalette, 2 lets one through first, and 0 turns this off. Calls with bad
// arguments count too.
void FailCreatePalette(uint32_t n) { TheState().failPaletteIn = n; }

void OverrideDeviceCaps(int index, int value) { TheState().capabilityOverrides[index] = value; }

uint32_t ObjectsInUse() {
    return CountOf<Palette>(false) + CountOf<Brush>(false) + CountOf<Pen>(false) + CountOf<Font>(false);
}

uint32_t DeviceContextsInUse() { return CountOf<DeviceContext>(false); }

// The brush is entered as stock, so DeleteObject leaves it alone, the cached handle stays valid,
// and ObjectsInUse doesn't count it.
HBRUSH SystemBrush(COLORREF colour) {
    auto& brushes = TheState().systemBrushes;
    if (auto it = brushes.find(colour); it != brushes.end()) return it->second;
    HBRUSH brush = AddObject(Brush{colour, false}, true);
    // A failed creation is not cached, so a later call tries again.
    if (brush) brushes.emplace(colour, brush);
    return brush;
}

void Reset() {
    State& state = TheState();
    // Assigned in place, so references to the state stay good, but pointers to objects in the old
    // table do not.
    state = State{};
    TheState();  // the stock objects and the use of the system palette, afresh
    if (Screen* screen = TheScreen()) {
        // A one-pixel screen of the same kind is made only to supply the initial system palette.
        const Screen fresh(screen->kind(), 1, 1);
        for (int i = 0; i < 256; ++i) screen->setSystemEntry(i, fresh.systemPalette()[i]);
    }
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

HGDIOBJ WINAPI GetStockObject(int nIndex) {
    // The bound matches the size of `stock`; an index within it that has no object gives 0.
    if (nIndex < 0 || nIndex > SYSTEM_FIXED_FONT) return 0;
    return TheState().stock[nIndex];
}

HBRUSH WINAPI CreateSolidBrush(COLORREF crColor) { return AddObject(Brush{crColor, false}); }

HGDIOBJ WINAPI SelectObject(HDC hDC, HGDIOBJ hObject) {
    DeviceContext* dc = FindDC(hDC);
    if (!dc) return 0;
    auto& objects = TheState().objects;
    auto it = objects.find(hObject);
    if (hObject == 0 || it == objects.end()) return 0;
    // Palettes are selected with SelectPalette, never with SelectObject.
    auto swap = [&](HANDLE& slot) {
        HANDLE previous = slot;
        slot = hObject;
        return previous;
    };
    // The object's kind picks the slot, and the handle it held is returned so that the caller can
    // put it back.
    if (std::holds_alternative<Brush>(it->second.object)) return swap(dc->brush);
    if (std::holds_alternative<Pen>(it->second.object)) return swap(dc->pen);
    if (std::holds_alternative<Font>(it->second.object)) return swap(dc->font);
    return 0;
}

BOOL WINAPI DeleteObject(HGDIOBJ hObject) {
    auto& objects = TheState().objects;
    auto it = objects.find(hObject);
    if (hObject == 0 || it == objects.end()) return FALSE;
    // Reports success although nothing is removed.
    if (it->second.stock) return TRUE;  // stock objects live for ever
    if (std::holds_alternative<DeviceContext>(it->second.object)) return FALSE;
    // The kind is read first, because erasing the entry invalidates `it`.
    const bool palette = std::holds_alternative<Palette>(it->second.object);
    objects.erase(it);
    DeselectEverywhere(hObject);
    if (palette) ReleaseSystemEntries(hObject);
    return TRUE;
}

}  // extern "C"
