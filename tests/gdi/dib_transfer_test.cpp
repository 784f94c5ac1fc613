// Where the pixels of a bottom-up bitmap land: row padding, bands of scan
// lines, the scroll's partial transfers, source offsets, clipping, headers
// that are not of this kind, and the same memory transferred again moved.
#include <sys/mman.h>
#include <unistd.h>

#include "gdi_fixture.h"

namespace gdi_test {
namespace {

// On a truecolor screen with the colour table v -> (v, 0, 0), the red of a
// pixel is the bitmap value drawn there (0 where nothing was drawn).
class Transfer : public GdiTest {
protected:
    void SetUp() override {
        Display(DisplayKind::truecolor, 8, 6);
        dc = ScreenDC();
    }
    static Dib Numbered(int width, int height) {
        Dib dib(width, height);
        for (int v = 0; v < 256; ++v) dib.setColour(v, Rgb{static_cast<uint8_t>(v), 0, 0});
        for (int s = 0; s < height; ++s)
            for (int x = 0; x < width; ++x) dib.at(x, s) = static_cast<uint8_t>(1 + 10 * s + x);
        return dib;
    }
    int ValueAt(int x, int y) { return screen().colourAt(x, y).red; }

    HDC dc = 0;
};

// Bytes that end exactly where the readable memory ends, so that a read
// past them faults.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<uint8_t>& bytes) {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<uint8_t*>(
            mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + page_, page_, PROT_NONE);
        data_ = base_ + page_ - bytes.size();
        std::copy(bytes.begin(), bytes.end(), data_);
    }
    ~GuardedBytes() { munmap(base_, 2 * page_); }
    const uint8_t* data() const { return data_; }

private:
    size_t page_ = 0;
    uint8_t* base_ = nullptr;
    uint8_t* data_ = nullptr;
};

TEST_F(Transfer, AnOddWidthShowsNoPaddingAndReadsNothingPastTheLastRow) {
    Dib dib = Numbered(5, 3);  // rows of 5 pixels padded to 8 bytes
    for (int s = 0; s < 3; ++s)
        for (int x = 5; x < 8; ++x) dib.at(x, s) = 200;
    // The last row without its padding, at the very end of readable memory.
    const std::vector<uint8_t> bytes(dib.bits.begin(), dib.bits.begin() + 2 * dib.stride + 5);
    const GuardedBytes guarded(bytes);

    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 5, 3, 0, 0, 0, 3, guarded.data(), dib.bmi(), DIB_RGB_COLORS), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(ValueAt(x, y), 1 + 10 * (2 - y) + x) << x << "," << y;
        EXPECT_EQ(ValueAt(5, y), 0);  // the padding never shows
    }
    // A source wider than the bitmap draws only the bitmap's columns.
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 3, 8, 3, 2, 0, 0, 3, guarded.data(), dib.bmi(), DIB_RGB_COLORS), 3);
    EXPECT_EQ(ValueAt(0, 5), 3);
    EXPECT_EQ(ValueAt(2, 5), 5);
    EXPECT_EQ(ValueAt(3, 5), 0);
}

TEST_F(Transfer, BandsFromAnyStartLineMakeUpTheWholePicture) {
    Dib dib = Numbered(4, 6);
    auto band = [&](UINT start, UINT count) {
        return SetDIBitsToDevice(dc, 0, 0, 4, 6, 0, 0, start, count, &dib.at(0, start), dib.bmi(), DIB_RGB_COLORS);
    };
    EXPECT_EQ(band(2, 3), 3);
    // Scan lines 2 to 4 are rows 3 to 1; the rows of the other lines stay untouched.
    EXPECT_EQ(ValueAt(0, 0), 0);
    EXPECT_EQ(ValueAt(0, 1), 41);
    EXPECT_EQ(ValueAt(0, 3), 21);
    EXPECT_EQ(ValueAt(0, 4), 0);
    band(0, 2);
    band(5, 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(ValueAt(x, y), 1 + 10 * (5 - y) + x) << x << "," << y;
}

TEST_F(Transfer, ABandPastTheBitmapsTopDrawsOnlyTheBitmapsLines) {
    Dib dib = Numbered(4, 3);
    dib.bits.resize(dib.bits.size() + 4 * dib.stride, 99);  // more lines given than the bitmap has
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 6, 0, 0, 0, 7, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS), 7);
    EXPECT_EQ(ValueAt(0, 5), 1);   // scan line 0 at the bottom of the destination
    EXPECT_EQ(ValueAt(0, 3), 21);  // scan line 2, the bitmap's top
    EXPECT_EQ(ValueAt(0, 2), 0);   // no scan line 3 in a bitmap of 3
}

TEST_F(Transfer, TheScanLineAtThePointerLandsInTheBottomRowOfAPartialTransfer) {
    // The frame memory holds 6 scan lines; 2 of them, from scan line 3 on,
    // go to the rectangle (0, 1, 8, 2) with a header whose height is 6.
    Dib dib = Numbered(8, 6);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 1, 8, 2, 0, 0, 0, 2, &dib.at(0, 3), dib.bmi(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(ValueAt(0, 2), 31);  // the rectangle's bottom row: scan line 3
    EXPECT_EQ(ValueAt(7, 1), 48);  // the row above it: scan line 4
    for (int y : {0, 3, 4, 5}) EXPECT_EQ(ValueAt(0, y), 0) << y;
    ASSERT_EQ(platform::trace::Active()->transfers.size(), 1u);
    const ScreenRect r = platform::trace::Active()->transfers[0].rect;
    EXPECT_EQ((std::array{r.left, r.top, r.right, r.bottom}), (std::array{0, 1, 8, 3}));
}

TEST_F(Transfer, TheSourceRectangleCountsScanLinesFromTheBottom) {
    Dib dib = Numbered(4, 5);
    SetDIBitsToDevice(dc, 3, 1, 2, 2, 1, 2, 0, 5, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS);
    EXPECT_EQ(ValueAt(3, 2), 22);  // bottom-left of the destination: column 1 of scan line 2
    EXPECT_EQ(ValueAt(4, 2), 23);
    EXPECT_EQ(ValueAt(3, 1), 32);  // scan line 3 one row up
    EXPECT_EQ(ValueAt(4, 1), 33);
    EXPECT_EQ(ValueAt(5, 1), 0);
    EXPECT_EQ(ValueAt(3, 3), 0);
}

TEST_F(Transfer, IsClippedToTheContextsRectanglesAtItsOrigin) {
    platform::gdi::DeviceContextSpec spec;
    spec.window = 7;
    spec.originX = 2;
    spec.originY = 1;
    spec.clip = {ScreenRect{2, 1, 4, 3}, ScreenRect{5, 1, 6, 2}};
    const HDC window = platform::gdi::CreateDeviceContext(spec);
    Dib dib = Numbered(4, 3);
    SetDIBitsToDevice(window, 0, 0, 4, 3, 0, 0, 0, 3, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = (x >= 2 && x < 4 && y >= 1 && y < 3) || (x == 5 && y == 1);
            const int expected = inside ? 1 + 10 * (3 - y) + (x - 2) : 0;
            EXPECT_EQ(ValueAt(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(Transfer, APartlyOffScreenDestinationDrawsItsVisiblePart) {
    Dib dib = Numbered(4, 3);
    SetDIBitsToDevice(dc, -2, -1, 4, 3, 0, 0, 0, 3, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS);
    EXPECT_EQ(ValueAt(0, 0), 13);  // column 2 of scan line 1
    EXPECT_EQ(ValueAt(1, 1), 4);
    EXPECT_EQ(ValueAt(2, 0), 0);
    SetDIBitsToDevice(dc, 30000, 30000, 30000, 30000, 0, 0, 0, 3, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS);
    const ScreenRect r = platform::trace::Active()->transfers.back().rect;
    EXPECT_TRUE(r.empty());
}

TEST_F(Transfer, RefusesBitmapsOfAnotherKind) {
    struct Case {
        const char* name;
        void (*spoil)(BITMAPINFOHEADER&);
    };
    const Case cases[] = {
        {"top-down", [](BITMAPINFOHEADER& h) { h.biHeight = -3; }},
        {"4 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 4; }},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }},
        {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
    };
    for (const Case& c : cases) {
        Dib dib = Numbered(4, 3);
        c.spoil(dib.header());
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 3, 0, 0, 0, 3, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS), 0)
            << c.name;
    }
    Dib dib = Numbered(4, 3);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 3, 0, 0, 0, 3, dib.bits.data(), dib.bmi(), 2), 0);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 3, 0, 0, 0, 3, nullptr, dib.bmi(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 4, 3, 0, 0, 0, 3, dib.bits.data(), nullptr, DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(0, 0, 0, 4, 3, 0, 0, 0, 3, dib.bits.data(), dib.bmi(), DIB_RGB_COLORS), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(ValueAt(x, y), 0);
    EXPECT_TRUE(platform::trace::Active()->transfers.empty());
}

// ------------------------------------------------ the same memory, moved

// The same values moved by a row through another colour table: every row
// shows the new table's colours, none is moved as it was.
TEST_F(Transfer, TheSameValuesMovedThroughAnotherTableShowItsColours) {
    Dib dib = Numbered(8, 12);
    SetDIBitsToDevice(dc, 0, 0, 8, 6, 0, 0, 0, 6, &dib.at(0, 4), dib.bmi(), DIB_RGB_COLORS);
    SetDIBitsToDevice(dc, 0, 0, 8, 6, 0, 0, 0, 6, &dib.at(0, 3), dib.bmi(), DIB_RGB_COLORS);
    for (int v = 0; v < 256; ++v) dib.setColour(v, Rgb{0, static_cast<uint8_t>(v), 0});
    SetDIBitsToDevice(dc, 0, 0, 8, 6, 0, 0, 0, 6, &dib.at(0, 2), dib.bmi(), DIB_RGB_COLORS);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(screen().colourAt(x, y), (Rgb{0, static_cast<uint8_t>(1 + 10 * (7 - y) + x), 0}))
                << x << "," << y;
}

// A strip of scan lines transferred again and again at other offsets, as a
// scroll does, with its memory changed between the transfers: whichever
// rows the screen moves in place of writing them, it shows after every
// transfer what a plain write of the memory as it is then shows.
struct MovedCase {
    const char* name;
    DisplayKind kind;
    UINT use;  // DIB_PAL_COLORS: through a palette that names every system entry
};

void PrintTo(const MovedCase& c, std::ostream* out) { *out << c.name; }

class MovedTransfer : public GdiTest, public testing::WithParamInterface<MovedCase> {
protected:
    static constexpr int width = 11, height = 20, lines = 60;

    void SetUp() override {
        Display(GetParam().kind, width, height);
        dc = ScreenDC();
        strip = std::make_unique<Dib>(width, lines);
        for (int v = 0; v < 256; ++v)
            strip->setColour(v, Rgb{static_cast<uint8_t>(v), static_cast<uint8_t>(v * 7), 99});
        if (GetParam().use == DIB_PAL_COLORS) {
            std::vector<PALETTEENTRY> entries(256);
            for (int k = 0; k < 256; ++k) entries[k] = PALETTEENTRY{static_cast<BYTE>(k), 0, 0, PC_EXPLICIT};
            palette = MakePalette(entries);
            SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
            strip->identityIndexes();
        }
        // What each value shows as: a row of it across the screen.
        Dib one(width, 1);
        one.info = strip->info;
        one.header().biHeight = 1;
        for (int v = 0; v < 256; ++v) {
            std::fill(one.bits.begin(), one.bits.end(), static_cast<uint8_t>(v));
            SetDIBitsToDevice(dc, 0, 0, width, 1, 0, 0, 0, 1, one.bits.data(), one.bmi(), GetParam().use);
            pixelOf[v] = Pixel(0, 0);
        }
        for (int line = 0; line < lines; ++line)
            for (int x = 0; x < width; ++x)
                strip->at(x, line) = static_cast<uint8_t>((line * 37 + x * 11) ^ (line >> 2));
        expected.assign(height, std::vector<uint32_t>(width, 0));
    }

    uint32_t Pixel(int x, int y) {
        return GetParam().kind == DisplayKind::truecolor ? screen().rgbRow(y)[x] : screen().indexRow(y)[x];
    }

    // n scan lines from `line` on to rows y .. y + n - 1, through `hdc`.
    void Show(int line, int y, int n, HDC hdc = 0) {
        SetDIBitsToDevice(hdc ? hdc : dc, 0, y, width, n, 0, 0, 0, n, &strip->at(0, line), strip->bmi(),
                          GetParam().use);
        for (int k = 0; k < n; ++k)
            for (int x = 0; x < width; ++x) expected[y + n - 1 - k][x] = pixelOf[strip->at(x, line + k)];
    }

    void ExpectShown(const char* step) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) ASSERT_EQ(Pixel(x, y), expected[y][x]) << step << ": " << x << "," << y;
    }

    HDC dc = 0;
    HPALETTE palette = 0;
    std::unique_ptr<Dib> strip;
    uint32_t pixelOf[256] = {};
    std::vector<std::vector<uint32_t>> expected;
};

TEST_P(MovedTransfer, ShowsWhatAPlainWriteShows) {
    Show(30, 0, height);
    ExpectShown("the first");

    // Up by 3 rows: row y shows what row y + 3 showed, and only the 3 rows
    // that came in are written (the display need convert no other).
    Show(27, 0, height);
    ExpectShown("up by 3");
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(screen().writtenSinceRefresh(y, 0, width), y >= height - 3) << "row " << y;
        if (y < height - 3) {
            EXPECT_EQ(screen().heldRow(y), y + 3) << "row " << y;
        }
    }

    // A pixel of a shown line changes in memory: its row is written, not moved.
    strip->at(4, 35) ^= 0x55;
    strip->at(0, 40) ^= 0x0F;
    Show(24, 0, height);
    ExpectShown("up by 3 over changed memory");

    // Two pieces, as the wrap of the scroll: the upper rows move down (the
    // rows below them keep theirs until the second piece), the lower ones
    // come again where they are.
    Show(35, 0, 12);
    ExpectShown("the upper piece");
    Show(24, 12, 8);
    ExpectShown("the lower piece");

    // Up by 15 of 20 rows, then down by 2.
    Show(9, 0, height);
    ExpectShown("up by 15");
    Show(11, 0, height);
    ExpectShown("down by 2");

    // The same lines at the same place after a change (scan line 20, row
    // 10): the rows that show what they showed are no change for a display,
    // but still one for the pace.
    strip->at(7, 20) ^= 0xFF;
    Show(11, 0, height);
    ExpectShown("again in place");
    for (int y = 0; y < height; ++y) {
        if (y != 10) {
            EXPECT_FALSE(screen().writtenSinceRefresh(y, 0, width)) << "row " << y;
        }
        EXPECT_EQ(screen().heldRow(y), y);
        EXPECT_TRUE(screen().changedSinceRefresh(ScreenRect{0, y, width, y + 1})) << "row " << y;
    }

    // Through a context clipped in two halves: written, never moved.
    platform::gdi::DeviceContextSpec spec;
    spec.window = 7;
    spec.clip = {ScreenRect{0, 0, 5, height}, ScreenRect{5, 0, width, height}};
    const HDC halves = platform::gdi::CreateDeviceContext(spec);
    if (GetParam().use == DIB_PAL_COLORS) {
        SelectPalette(halves, palette, FALSE);
        RealizePalette(halves);
    }
    Show(13, 0, height, halves);
    ExpectShown("in two halves");
    Show(10, 0, height);
    ExpectShown("after the halves");
}

INSTANTIATE_TEST_SUITE_P(Kinds, MovedTransfer,
                         testing::Values(MovedCase{"palette256_identity", DisplayKind::palette256, DIB_PAL_COLORS},
                                         MovedCase{"palette256_colours", DisplayKind::palette256, DIB_RGB_COLORS},
                                         MovedCase{"colors16", DisplayKind::colors16, DIB_RGB_COLORS},
                                         MovedCase{"truecolor", DisplayKind::truecolor, DIB_RGB_COLORS}),
                         [](const testing::TestParamInfo<MovedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gdi_test
