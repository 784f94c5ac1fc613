// Logical palettes: creation, selection, realization into the system
// palette of a palette256 display, and animation.
#include <algorithm>

#include "backend/backend.h"
#include "gdi/colour_match.h"
#include "gdi/objects.h"
#include "kernel/trace.h"

using namespace platform;
using namespace platform::gdi;

namespace {

constexpr int maxPaletteEntries = 1024;

// Maps each entry of `palette` to a system entry. A foreground palette
// first takes back every entry that other palettes hold, as the palette of
// the active window does; a background palette makes do with what is left.
// Returns the number of system entries whose colour changed.
UINT Realize(HPALETTE handle, Palette& palette, bool background, Screen& screen) {
    auto& use = TheState().systemUse;
    if (!background) {
        for (auto& u : use)
            if (!u.fixed) u = SystemEntryUse{};
    }
    UINT changed = 0;
    // The lowest system entry that no palette holds, or -1. Entries are
    // only taken here, never given back, so the search goes on from the
    // last one found.
    int nextFree = firstFreeEntry;
    auto freeEntry = [&] {
        while (nextFree <= lastFreeEntry && (use[nextFree].fixed || use[nextFree].owner != 0)) ++nextFree;
        return nextFree <= lastFreeEntry ? nextFree : -1;
    };
    auto take = [&](int index, Rgb colour, bool reserved) {
        use[index].owner = handle;
        use[index].reserved = reserved;
        if (!(screen.systemPalette()[index] == colour)) {
            screen.setSystemEntry(index, colour);
            ++changed;
        }
    };
    std::array<bool, 256> shared;
    auto nearestShared = [&](Rgb colour) {
        for (int i = 0; i < 256; ++i) shared[i] = SharedSystemEntry(i);
        return static_cast<uint8_t>(NearestColour(colour, screen.systemPalette(), shared));
    };

    palette.toSystem.assign(palette.entries.size(), 0);
    for (size_t i = 0; i < palette.entries.size(); ++i) {
        const PALETTEENTRY& e = palette.entries[i];
        const Rgb colour = FromEntry(e);
        uint8_t& target = palette.toSystem[i];
        if (e.peFlags & PC_EXPLICIT) {
            target = e.peRed;  // the low word names the entry; a 256-entry palette needs its low byte
            continue;
        }
        if (!(e.peFlags & PC_RESERVED) && !(e.peFlags & PC_NOCOLLAPSE)) {
            int exact = -1;
            for (int s = 0; s < 256 && exact < 0; ++s)
                if (SharedSystemEntry(s) && screen.systemPalette()[s] == colour) exact = s;
            if (exact >= 0) {
                target = static_cast<uint8_t>(exact);
                continue;
            }
        }
        const int free = freeEntry();
        if (free >= 0) {
            take(free, colour, (e.peFlags & PC_RESERVED) != 0);
            target = static_cast<uint8_t>(free);
        } else {
            target = nearestShared(colour);
        }
    }
    return changed;
}

// Records an animation for those who look at what reached the display.
void RecordAnimation(HPALETTE palette, UINT first, UINT count) {
    trace::Trace* t = trace::Active();
    if (!t || !TheBackend()) return;
    t->animations.push_back(
        trace::AnimationRecord{palette, static_cast<int>(first), static_cast<int>(count), TheBackend()->tickCount()});
}

}  // namespace

extern "C" {

HPALETTE WINAPI CreatePalette(const LOGPALETTE FAR* lpLogPalette) {
    State& state = TheState();
    if (state.failPaletteIn > 0 && --state.failPaletteIn == 0) return 0;
    if (!lpLogPalette || lpLogPalette->palNumEntries == 0 || lpLogPalette->palNumEntries > maxPaletteEntries) return 0;
    Palette palette;
    const PALETTEENTRY* first = lpLogPalette->palPalEntry;
    palette.entries.assign(first, first + lpLogPalette->palNumEntries);
    return AddObject(std::move(palette));
}

HPALETTE WINAPI SelectPalette(HDC hDC, HPALETTE hPalette, BOOL bForceBackground) {
    DeviceContext* dc = FindDC(hDC);
    if (!dc || !FindPalette(hPalette)) return 0;
    const HPALETTE previous = dc->palette ? dc->palette : DefaultPalette();
    dc->palette = hPalette;
    dc->paletteInBackground = bForceBackground != FALSE;
    return previous;
}

UINT WINAPI RealizePalette(HDC hDC) {
    DeviceContext* dc = FindDC(hDC);
    Screen* screen = TheScreen();
    if (!dc || !screen || screen->kind() != DisplayKind::palette256) return 0;
    // The default palette's colours are the static ones, always in place.
    if (dc->palette == DefaultPalette()) return 0;
    Palette* palette = FindPalette(dc->palette);
    if (!palette) return 0;
    if (dc->paletteInBackground) {
        // What a background realization maps depends on what others hold.
        palette->realized.reset();
        return Realize(dc->palette, *palette, true, *screen);
    }
    // A foreground realization takes everything back and depends on nothing
    // but the entries: while they and the system palette are as the last
    // one left them, another would change nothing, so it is skipped (the
    // saver realizes at every paint).
    if (palette->realized && palette->realized->version == palette->version &&
        palette->realized->system.use == TheState().systemUse &&
        palette->realized->system.colours == screen->systemPalette())
        return 0;
    const UINT changed = Realize(dc->palette, *palette, false, *screen);
    palette->realized = Palette::Realized{palette->version, {TheState().systemUse, screen->systemPalette()}};
    return changed;
}

void WINAPI AnimatePalette(HPALETTE hPalette, UINT uStartIndex, UINT uEntries, const PALETTEENTRY FAR* lppe) {
    Palette* palette = FindPalette(hPalette);
    if (!palette || !lppe || hPalette == DefaultPalette() || uStartIndex >= palette->entries.size()) return;
    const UINT count = std::min<UINT>(uEntries, static_cast<UINT>(palette->entries.size() - uStartIndex));
    Screen* screen = TheScreen();
    const bool onScreen = screen && screen->kind() == DisplayKind::palette256;
    const auto& use = TheState().systemUse;
    for (UINT k = 0; k < count; ++k) {
        PALETTEENTRY& entry = palette->entries[uStartIndex + k];
        // Only the entries a program reserved for animation change.
        if (!(entry.peFlags & PC_RESERVED)) continue;
        ++palette->version;
        entry.peRed = lppe[k].peRed;
        entry.peGreen = lppe[k].peGreen;
        entry.peBlue = lppe[k].peBlue;
        if (!onScreen || uStartIndex + k >= palette->toSystem.size()) continue;
        // The system entry changes only while this palette still holds it.
        const uint8_t system = palette->toSystem[uStartIndex + k];
        if (use[system].owner == hPalette && use[system].reserved) screen->setSystemEntry(system, FromEntry(entry));
    }
    RecordAnimation(hPalette, uStartIndex, count);
}

UINT WINAPI SetPaletteEntries(HPALETTE hPalette, UINT uStart, UINT cEntries, const PALETTEENTRY FAR* lppe) {
    Palette* palette = FindPalette(hPalette);
    if (!palette || !lppe || hPalette == DefaultPalette() || uStart >= palette->entries.size()) return 0;
    const UINT count = std::min<UINT>(cEntries, static_cast<UINT>(palette->entries.size() - uStart));
    std::copy(lppe, lppe + count, palette->entries.begin() + uStart);
    ++palette->version;
    // The system palette follows at the next realization.
    return count;
}

UINT WINAPI GetPaletteEntries(HPALETTE hPalette, UINT uStart, UINT cEntries, PALETTEENTRY FAR* lppe) {
    const Palette* palette = FindPalette(hPalette);
    if (!palette) return 0;
    if (!lppe) return static_cast<UINT>(palette->entries.size());
    if (uStart >= palette->entries.size()) return 0;
    const UINT count = std::min<UINT>(cEntries, static_cast<UINT>(palette->entries.size() - uStart));
    std::copy(palette->entries.begin() + uStart, palette->entries.begin() + uStart + count, lppe);
    return count;
}

UINT WINAPI GetSystemPaletteEntries(HDC hDC, UINT uStart, UINT cEntries, PALETTEENTRY FAR* lppe) {
    Screen* screen = TheScreen();
    if (!FindDC(hDC) || !screen || screen->kind() != DisplayKind::palette256) return 0;
    constexpr UINT size = 256;
    if (!lppe) return size;
    if (uStart >= size) return 0;
    const UINT count = std::min<UINT>(cEntries, size - uStart);
    for (UINT k = 0; k < count; ++k) {
        const Rgb c = screen->systemPalette()[uStart + k];
        lppe[k] = PALETTEENTRY{c.red, c.green, c.blue, 0};
    }
    return count;
}

}  // extern "C"
