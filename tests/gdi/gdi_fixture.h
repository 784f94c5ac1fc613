// The world of GDI's tests: the tests' one fake backend (a screen and a
// count of refreshes) installed fresh for each test with GDI reset, and the
// bitmaps and palettes a program builds.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <windows.h>

#include "backend/backend.h"
#include "gdi/dc.h"
#include "gdi/gdi_controls.h"
#include "kernel/trace.h"
#include "support/fake_backend.h"

namespace gdi_test {

using platform::DisplayKind;
using platform::Rgb;
using platform::ScreenRect;

using test_support::FakeBackend;

// Installs a fake backend of the given kind and size for each test, and
// leaves GDI as a program finds it at start.
class GdiTest : public testing::Test {
protected:
    void TearDown() override {
        platform::gdi::Reset();
        platform::InstallBackend(nullptr);
        platform::trace::Stop();
    }

    FakeBackend& Display(DisplayKind kind, int width = 8, int height = 6) {
        auto backend = std::make_unique<FakeBackend>(
            test_support::FakeDisplay{.kind = kind, .width = width, .height = height, .refreshMs = 16});
        backend_ = backend.get();
        platform::InstallBackend(std::move(backend));
        platform::trace::Start();
        platform::gdi::Reset();
        return *backend_;
    }

    platform::Screen& screen() { return backend_->screen(); }

    // A context of the whole screen.
    HDC ScreenDC() { return platform::gdi::CreateDeviceContext({}); }

    FakeBackend* backend_ = nullptr;
};

// An 8-bit bottom-up bitmap: its header and colour table, and its scan lines
// padded to multiples of 4 bytes. Scan line 0 is the bottom row.
struct Dib {
    Dib(int width, int height) : info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)) {
        BITMAPINFOHEADER& h = header();
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = width;
        h.biHeight = height;
        h.biPlanes = 1;
        h.biBitCount = 8;
        h.biCompression = BI_RGB;
        stride = (width + 3) & ~3;
        bits.assign(static_cast<size_t>(stride) * height, 0);
    }
    BITMAPINFOHEADER& header() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
    uint8_t& at(int x, int scanLine) { return bits[static_cast<size_t>(scanLine) * stride + x]; }
    // Colour table entry v as a palette index (DIB_PAL_COLORS).
    void setIndex(int v, uint16_t logical) { std::memcpy(&info[40 + 2 * v], &logical, 2); }
    // Colour table entry v as a colour (DIB_RGB_COLORS).
    void setColour(int v, Rgb c) {
        const RGBQUAD q{c.blue, c.green, c.red, 0};
        std::memcpy(&info[40 + 4 * v], &q, 4);
    }
    void identityIndexes() {
        for (int v = 0; v < 256; ++v) setIndex(v, static_cast<uint16_t>(v));
    }

    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
    int stride = 0;
};

// Static colour i (0-19) of the system palette: entries 0-9 and 246-255.
inline Rgb StaticColour(int i) { return platform::StaticSystemColours[i]; }

// A logical palette of the given entries, as a program builds one.
inline HPALETTE MakePalette(const std::vector<PALETTEENTRY>& entries) {
    std::vector<uint8_t> block(4 + 4 * entries.size());
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(entries.size());
    if (!entries.empty()) std::memcpy(log->palPalEntry, entries.data(), 4 * entries.size());
    return CreatePalette(log);
}

// The palette shape of a program that keeps the static colours and owns the
// 236 entries between them: 0-9 and 246-255 name the system entries, the
// rest are reserved for animation with the colours that `colour` gives.
template <typename F>
std::vector<PALETTEENTRY> ReservedBandPalette(F colour) {
    std::vector<PALETTEENTRY> entries(256);
    for (int k = 0; k < 256; ++k) {
        if (k < 10 || k > 245) {
            entries[k] = PALETTEENTRY{static_cast<BYTE>(k), 0, 0, PC_EXPLICIT};
        } else {
            const Rgb c = colour(k);
            entries[k] = PALETTEENTRY{c.red, c.green, c.blue, PC_RESERVED};
        }
    }
    return entries;
}

}  // namespace gdi_test
