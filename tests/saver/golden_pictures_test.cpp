// Golden pictures: for a table of displays, settings and seeds, the colours
// chosen, the palette and colour table built, two pictures (a new one, then
// the one that continues it, as the moving clouds make it) and the random
// state after them, hashed. The hashes were made once by the Linux build and
// are written here; the Windows build runs this same file (saver_units.exe,
// under Wine in the tests of label "windows"), so both builds must make these
// pictures to the last byte. Every way the saver has of drawing a picture
// must give the same hash: the fast form, the general one (which the fast
// one leaves to whenever the run time's numbers are fed), and for the
// continued picture the one made in slices during a scroll.
//
// Nothing here needs more of the platform than the Windows build has: the
// fixture holds the frame memory, palette block and bitmap header itself, and
// the generator's window (which it invalidates) is a hidden one.
#include <gtest/gtest.h>

#include <crt.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "clouds/clouds.h"
#include "colour/colours.h"
#include "colour/palette.h"
#include "crt/crt_controls.h"
#include "display/display.h"
#include "selvane.h"
#include "settings/settings.h"

#ifndef _WIN32
#include <memory>

#include "backend/backend.h"
#include "start/start.h"
#include "support/fake_backend.h"
#endif

namespace {

#ifdef _WIN32
HINSTANCE ThisProgram() { return GetModuleHandle(nullptr); }
#else
HINSTANCE ThisProgram() { return platform::ProgramInstance; }
#endif

LRESULT CALLBACK PlainWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, message, wParam, lParam);
}

// FNV-1a, 64 bits.
class Fnv1a {
public:
    void add(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t k = 0; k < size; ++k) value_ = (value_ ^ bytes[k]) * 0x100000001b3ull;
    }
    template <typename T>
    void add(const T& value) {
        add(&value, sizeof value);
    }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ull;
};

struct GoldenCase {
    int16_t width, height;
    int16_t paletteSize;  // N: 256, or 16 for a 16-colour display
    BYTE hardwarePalette;
    WORD granularity;  // of the settings; a random one replaces it when randomGranularity is set
    BYTE randomGranularity;
    BYTE randomPalette, predefPalette, fixedPalette;
    WORD paletteIndex;
    int16_t psycheExtra;
    unsigned seed;
    // What the Linux build made: the hash of the two frames, that of the
    // colours (the choices, the palette block and the colour table), and
    // the random state after the pictures.
    uint64_t frames, colours;
    uint32_t state;
};

struct Outcome {
    uint64_t frames = 0, colours = 0;
    uint32_t state = 0;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << std::hex << "0x" << o.frames << "ull, 0x" << o.colours << "ull, 0x" << o.state << std::dec;
}

std::string Describe(const GoldenCase& c) {
    return std::to_string(c.width) + " x " + std::to_string(c.height) + ", N " + std::to_string(c.paletteSize) +
           (c.hardwarePalette ? " (hardware palette)" : "") + ", granularity " +
           (c.randomGranularity ? std::string("random") : std::to_string(c.granularity)) + ", palette " +
           (c.fixedPalette
                ? "fixed " + std::to_string(c.paletteIndex)
                : std::string(c.randomPalette ? "generated" : "") + (c.randomPalette && c.predefPalette ? " or " : "") +
                      (c.predefPalette ? "predefined" : "")) +
           ", extra " + std::to_string(c.psycheExtra) + ", seed " + std::to_string(c.seed);
}

// The ways of drawing the same pictures.
enum class Form { fast, general, sliced };

const char* Name(Form form) {
    switch (form) {
    case Form::fast: return "fast form";
    case Form::general: return "general form (fed numbers)";
    case Form::sliced: return "continued picture in slices";
    }
    return "?";
}

// Two frames as the moving clouds lay them out: frame 1 right above frame 0
// in memory, sharing a row, so that frame 0's top row is frame 1's bottom one.
class GoldenPictureTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
#ifndef _WIN32
        platform::InstallBackend(std::make_unique<test_support::FakeBackend>(
            test_support::FakeDisplay{.width = 1024, .height = 768, .wallClock = 1700000000000}));
#endif
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = ThisProgram();
        wc.lpszClassName = "GoldenPictureWindow";
        RegisterClass(&wc);
    }
    static void TearDownTestSuite() {
#ifndef _WIN32
        platform::InstallBackend(nullptr);
#endif
    }

    void TearDown() override {
        if (window_) DestroyWindow(window_);
        platform::crt::Reset();
        ResetDisplayState();
        ResetSettings();
        ResetPaletteSets();
    }

    Outcome Draw(const GoldenCase& c, Form form) {
        ResetDisplayState();
        ResetSettings();
        ResetPaletteSets();
        platform::crt::Reset();
        ForgetSlicedPicture();
        CloudGenerator.needsSeed = FALSE;  // the seed is the case's, not the clock's

        if (window_) DestroyWindow(window_);
        window_ = CreateWindow("GoldenPictureWindow", "", WS_POPUP, 0, 0, c.width, c.height, 0, 0, ThisProgram(),
                               nullptr);
        EXPECT_NE(window_, static_cast<HWND>(0));

        SaverSettings.Granularity = c.granularity;
        SaverSettings.RandomGranularity = c.randomGranularity;
        SaverSettings.RandomPalette = c.randomPalette;
        SaverSettings.PredefPalette = c.predefPalette;
        SaverSettings.FixedPalette = c.fixedPalette;
        SaverSettings.PaletteIndex = c.paletteIndex;
        SaverSettings.PsycheExtra = c.psycheExtra;

        DisplayState.ScreenWidth = c.width;
        DisplayState.ScreenHeight = c.height;
        DisplayState.RowBytes = (static_cast<DWORD>(c.width) + 3) & ~3u;
        DisplayState.PaletteSize = c.paletteSize;
        SetUsableBand(c.paletteSize);
        DisplayState.HardwarePalette = c.hardwarePalette;
        std::memset(DisplayState.Intensities, FULL_INTENSITY, sizeof DisplayState.Intensities);

        block_.assign((c.paletteSize + 2) * 4, 0);
        DisplayState.PaletteBlock = reinterpret_cast<LOGPALETTE*>(block_.data());
        DisplayState.PaletteBlock->palVersion = 0x300;
        DisplayState.PaletteBlock->palNumEntries = c.paletteSize;
        bitmap_.assign(BITMAPINFO_SIZE, 0);
        DisplayState.BitmapInfo = reinterpret_cast<BITMAPINFO*>(bitmap_.data());

        const DWORD rows = 2 * static_cast<DWORD>(c.height) - 1;
        frames_.assign(static_cast<size_t>(rows) * DisplayState.RowBytes, 0);
        DisplayState.FrameBuffer = frames_.data();
        DisplayState.FrameBufferHandle = 0;  // memory the caller holds
        DisplayState.FrameStart[0] = 0;
        DisplayState.FrameStart[1] = static_cast<DWORD>(c.height - 1) * DisplayState.RowBytes;
        ClearFrames(0, static_cast<DWORD>(frames_.size() - 1));

        // The general form: the generator's own numbers, fed, which leaves
        // its state alone. Each picture draws at most one number a pixel.
        const size_t fed = 2 * static_cast<size_t>(c.width) * c.height + 64;
        srand(c.seed);
        if (form == Form::general) {
            std::vector<int> numbers(fed);
            for (int& n : numbers) n = rand();
            srand(c.seed);
            platform::crt::FeedRandom(std::move(numbers));
        }

        // The colours of the picture, as WM_SAVER_PICKCOLOURS and the start
        // of WM_SAVER_DRAW make them.
        PickColours();
        BuildPalette();
        if (c.hardwarePalette)
            SetUpColourTable();
        else
            CopyColoursToTable();

        // A new picture in frame 1, then frame 0 continues it.
        const int16_t right = static_cast<int16_t>(c.width - 1), bottom = static_cast<int16_t>(c.height - 1);
        DisplayState.CurrentFrame = DisplayState.FrameStart[1];
        DrawCloudPicture(window_, 0, 0, right, bottom, TRUE);
        DisplayState.CurrentFrame = DisplayState.FrameStart[0];
        ClearFrames(0, DisplayState.FrameStart[1] - 1);
        if (form == Form::sliced) {
            EXPECT_TRUE(BeginSlicedPicture(window_));
            for (int slices = 0; !ContinueSlicedPicture(c.width * 16) && slices < 1000000; ++slices) {
            }
        } else {
            DrawCloudPicture(window_, 0, 0, right, bottom, FALSE);
        }
        EXPECT_FALSE(DisplayState.StopFlag);

        unsigned int state = 0;
        if (form == Form::general) {
            const size_t left = platform::crt::FedRandomLeft();
            EXPECT_GT(left, 0u) << "more numbers drawn than fed";
            platform::crt::FeedRandom({});
            srand(c.seed);
            for (size_t k = 0; k < fed - left; ++k) rand();
        }
        EXPECT_NE(crt_get_rand_state(&state), 0);

        Fnv1a frames, colours;
        frames.add(frames_.data(), frames_.size());
        colours.add(SaverSettings.Granularity);
        colours.add(SaverSettings.PaletteIndex);
        colours.add(PaletteSets[GENERATED_SET_INDEX].count);
        colours.add(PaletteSets[GENERATED_SET_INDEX].stops);
        colours.add(DisplayState.Intensities);
        colours.add(block_.data(), block_.size());
        colours.add(bitmap_.data(), bitmap_.size());
        return {frames.value(), colours.value(), state};
    }

    HWND window_ = 0;
    std::vector<BYTE> frames_, block_, bitmap_;
};

// Frame sizes with rows of every padding, both palette sizes and both kinds
// of display, fixed and random granularities (65531 is what a -5 in
// control.ini reads as), every kind of palette choice and every extra.
const GoldenCase goldenCases[] = {
    // w, h, N, hw, gran, rndG, rndP, preP, fixP, idx, extra, seed, frames, colours, state
    {64, 48, 256, 1, 10, 0, 0, 1, 0, 0, 0, 1, 0xd7ba64fe94696c6full, 0xeae4afdf4606654aull, 0xfa2ae974},
    {64, 48, 16, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0x4c13ec26e5639590ull, 0xcd6598e526a5b4d7ull, 0xe5894a9},
    {640, 480, 256, 0, 1, 1, 1, 1, 0, 0, 0, 3, 0x38631d33bb1c583aull, 0x6a1265c956ee6941ull, 0x515d5417},
    {640, 480, 256, 1, 100, 0, 1, 0, 0, 0, 1, 44444, 0x8e7d1743a1094de0ull, 0x59cc8ed055acb55aull, 0xcbf55b7c},
    {640, 480, 16, 0, 10, 0, 0, 0, 1, 4, 3, 5, 0x2bc6a6aaf8822027ull, 0x3e6990c6104d585full, 0x811799ab},
    {1023, 767, 256, 0, 0, 0, 1, 1, 0, 0, 3, 65535, 0xed63a080d54664aeull, 0xa7603d2951cce3b6ull, 0xa3d12740},
    {1023, 767, 256, 1, 65531, 0, 0, 1, 0, 0, 2, 7, 0x2f1b4d81f7ca7e51ull, 0x9196a8780ed2a495ull, 0x5edb90c9},
    {1023, 767, 16, 0, 100, 1, 1, 1, 0, 0, 0, 1700000000, 0x8248b234e7aa2f2bull, 0xc420b205c9e88a66ull, 0xa9837360},
};

TEST_F(GoldenPictureTest, EveryFormMakesTheGoldenPictures) {
    for (const GoldenCase& c : goldenCases) {
        SCOPED_TRACE(Describe(c));
        for (Form form : {Form::fast, Form::general, Form::sliced}) {
            EXPECT_EQ(Draw(c, form), (Outcome{c.frames, c.colours, c.state})) << Name(form);
        }
    }
}

}  // namespace
