// Colour matching for the three display kinds.
#include "gdi/colour_match.h"

#include <array>

namespace platform::gdi {

namespace {

constexpr uint32_t paletteIndexTag = 0x01;  // PALETTEINDEX(i): entry i of the context's palette
constexpr uint32_t paletteRgbTag = 0x02;    // PALETTERGB: the nearest entry of the context's palette

// Builds the mask afresh on each call, because realizations change which entries are shared. With
// nothing shared the answer is entry 0.
int NearestSharedSystemEntry(Rgb colour, const Screen& screen) {
    std::array<bool, 256> allowed;
    for (int i = 0; i < 256; ++i) allowed[i] = SharedSystemEntry(i);
    return NearestColour(colour, screen.systemPalette(), allowed);
}

}  // namespace

int NearestColour(Rgb colour, std::span<const Rgb> set, std::span<const bool> allowed) {
    int best = -1;
    int bestDistance = 0;
    for (size_t i = 0; i < set.size(); ++i) {
        // An empty `allowed` admits the whole set; a shorter one shuts out the entries past its
        // end.
        if (!allowed.empty() && (i >= allowed.size() || !allowed[i])) continue;
        const int d = SquaredDistance(colour, set[i]);
        // The strict comparison keeps the earlier of two equal distances, so stopping at an exact
        // match cannot change the result.
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
            if (d == 0) break;
        }
    }
    // An empty set, or one with nothing allowed, gives 0, which a caller cannot tell from a match
    // with entry 0.
    return best < 0 ? 0 : best;
}

bool SharedSystemEntry(int index) {
    const SystemEntryUse& use = TheState().systemUse[index & 0xFF];
    // A fixed entry counts whatever its owner; any other needs an owner and must not be reserved.
    return use.fixed || (use.owner != 0 && !use.reserved);
}

uint8_t SystemIndexOf(const Palette& palette, int logical, const Screen& screen) {
    if (palette.entries.empty()) return 0;
    // Indices past the end wrap: 20 in a palette of 16 entries becomes 4. `logical` must not be
    // negative, as % keeps the sign.
    logical %= static_cast<int>(palette.entries.size());
    // The realized mapping comes first; entries it does not cover fall through to the rules below.
    if (static_cast<size_t>(logical) < palette.toSystem.size()) return palette.toSystem[logical];
    const PALETTEENTRY& e = palette.entries[logical];
    if (e.peFlags & PC_EXPLICIT) return e.peRed;  // the low byte of the index; the display has 256 entries
    return static_cast<uint8_t>(NearestSharedSystemEntry(FromEntry(e), screen));
}

uint32_t PixelForColour(const Screen& screen, Rgb colour) {
    switch (screen.kind()) {
    // Searches the whole system palette, reserved entries included, unlike the plain colours in
    // PixelForColorRef.
    case DisplayKind::palette256: return static_cast<uint32_t>(NearestColour(colour, screen.systemPalette()));
    case DisplayKind::colors16: return static_cast<uint32_t>(NearestColour(colour, StandardColours));
    case DisplayKind::truecolor: return Rgb32(colour);
    }
    return 0;
}

uint32_t PixelForPaletteEntry(const Screen& screen, const Palette& palette, int logical) {
    if (palette.entries.empty()) return 0;
    logical %= static_cast<int>(palette.entries.size());
    if (screen.kind() == DisplayKind::palette256) return SystemIndexOf(palette, logical, screen);
    return PixelForColour(screen, FromEntry(palette.entries[logical]));
}

uint32_t PixelForColorRef(const Screen& screen, const DeviceContext& dc, COLORREF colour) {
    // The top byte selects the form: 0x01000005 has tag 1 and low word 5, so it means palette
    // entry 5.
    const uint32_t tag = colour >> 24;
    const Palette* palette = FindPalette(dc.palette);
    if (palette && !palette->entries.empty()) {
        if (tag == paletteIndexTag) return PixelForPaletteEntry(screen, *palette, LOWORD(colour));
        if (tag == paletteRgbTag) {
            // Copied in entry order, so the match is a logical index, which still has to be turned
            // into a pixel value.
            std::vector<Rgb> colours;
            colours.reserve(palette->entries.size());
            for (const auto& e : palette->entries) colours.push_back(FromEntry(e));
            return PixelForPaletteEntry(screen, *palette, NearestColour(FromColorRef(colour), colours));
        }
    }
    // A plain colour on a palette display takes a colour that no palette
    // animates, so that a filled area never changes colour by itself.
    if (screen.kind() == DisplayKind::palette256)
        return static_cast<uint32_t>(NearestSharedSystemEntry(FromColorRef(colour), screen));
    return PixelForColour(screen, FromColorRef(colour));
}

}  // namespace platform::gdi
