// The pieces of the real-screen backend that need no X screen: what the
// desktop's colours become, the texture kept up to date with the screen
// model and the keyboard.
#ifdef SELVANE_HAVE_SDL

#include <gtest/gtest.h>

#include <vector>

#include <windows.h>

#include "backend/screen.h"
#include "backend/sdl/desktop_picture.h"
#include "backend/sdl/input.h"
#include "backend/sdl/monitors.h"
#include "backend/sdl/presenter.h"

namespace platform::sdl {
namespace {

// ------------------------------------------------------ the desktop picture

struct DesktopCase {
    DisplayKind kind;
    uint32_t desktop;   // 0x00RRGGBB
    uint32_t expected;  // the index (palette256, colors16) or colour (truecolor) held
};

class DesktopColour : public testing::TestWithParam<DesktopCase> {};

TEST_P(DesktopColour, BecomesTheNearestColourOfTheDisplayKind) {
    const DesktopCase c = GetParam();
    Screen screen(c.kind, 3, 1);
    DesktopPictureColours colours(screen);
    const std::vector<uint32_t> row{c.desktop, c.desktop, c.desktop};
    colours.putRow(screen, 0, row);
    if (c.kind == DisplayKind::truecolor)
        EXPECT_EQ(screen.rgbRow(0)[2], c.expected);
    else
        EXPECT_EQ(screen.indexRow(0)[2], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Colours, DesktopColour,
    testing::Values(
        // palette256: the static colours keep their places at both ends...
        DesktopCase{DisplayKind::palette256, 0xA6CAF0, 9}, DesktopCase{DisplayKind::palette256, 0xFFFBF0, 246},
        DesktopCase{DisplayKind::palette256, 0xFFFFFF, 255}, DesktopCase{DisplayKind::palette256, 0xC0DCC0, 8},
        // ...black is entry 0, not one of the black free entries after it...
        DesktopCase{DisplayKind::palette256, 0x000000, 0}, DesktopCase{DisplayKind::palette256, 0x101010, 0},
        // ...and anything else takes the nearest of them.
        DesktopCase{DisplayKind::palette256, 0xF01010, 249}, DesktopCase{DisplayKind::palette256, 0x7F7F7F, 248},
        DesktopCase{DisplayKind::palette256, 0x9F9FA5, 247},
        // colors16: the nearest standard colour, ties to the lower index
        // (64, 0, 0 is as near black as dark red).
        DesktopCase{DisplayKind::colors16, 0x400000, 0}, DesktopCase{DisplayKind::colors16, 0x410000, 1},
        DesktopCase{DisplayKind::colors16, 0xC0C0C0, 7}, DesktopCase{DisplayKind::colors16, 0xA6CAF0, 7},
        DesktopCase{DisplayKind::colors16, 0xFFFFFE, 15},
        // truecolor: exact, whatever the high byte held.
        DesktopCase{DisplayKind::truecolor, 0x123456, 0x123456},
        DesktopCase{DisplayKind::truecolor, 0xFF010203, 0x010203}));

TEST(DesktopPicture, FollowsThePaletteAsItStandsAndFitsAnyRowLength) {
    Screen screen(DisplayKind::palette256, 4, 2);
    screen.setSystemEntry(100, Rgb{10, 200, 30});
    DesktopPictureColours colours(screen);
    // A row longer than the screen is cut; a shorter one leaves the rest.
    colours.putRow(screen, 0, std::vector<uint32_t>{0x0BC81E, 0x0AC81E, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF});
    colours.putRow(screen, 1, std::vector<uint32_t>{0xFF0000});
    colours.putRow(screen, 2, std::vector<uint32_t>{0xFF0000});  // below the screen: nothing
    EXPECT_EQ(screen.indexRow(0)[0], 100);
    EXPECT_EQ(screen.indexRow(0)[1], 100);
    EXPECT_EQ(screen.indexRow(0)[3], 255);
    EXPECT_EQ(screen.indexRow(1)[0], 249);
    EXPECT_EQ(screen.indexRow(1)[1], 0);
}

// ------------------------------------------------- the texture and the screen

// SDL without a display: its dummy video driver gives a window whose pixels
// the software renderer draws and reads back.
class Texture : public testing::Test {
protected:
    static constexpr int width = 37, height = 70;  // odd sizes, more than one band

    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("test", 0, 0, width, height, 0);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        ASSERT_NE(renderer_, nullptr) << SDL_GetError();
        std::string error;
        presenter_ = Presenter::Create(renderer_, width, height, error);
        ASSERT_NE(presenter_, nullptr) << error;
    }
    void TearDown() override {
        presenter_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // After a refresh the window shows exactly what the screen model holds.
    void ExpectShown(Screen& screen, bool uploads) {
        EXPECT_EQ(presenter_->upload(screen), uploads);
        presenter_->present();
        screen.refreshed();
        std::vector<uint32_t> shown(width * height);
        ASSERT_EQ(SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, shown.data(), width * 4), 0)
            << SDL_GetError();
        std::vector<uint32_t> expected;
        screen.toRgb(expected);
        for (auto& p : shown) p &= 0xFFFFFFu;
        for (int i = 0; i < width * height; ++i)
            ASSERT_EQ(shown[i], expected[i]) << "at " << i % width << ", " << i / width;
    }

    static void Write(Screen& screen, ScreenRect r, uint8_t index) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) screen.indexRow(y)[x] = index;
        screen.markChanged(r);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<Presenter> presenter_;
};

TEST_F(Texture, FollowsChangedRowsAndPaletteChanges) {
    Screen screen(DisplayKind::palette256, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) screen.indexRow(y)[x] = static_cast<uint8_t>(x * 7 + y);
    presenter_->uploadAll(screen);
    ExpectShown(screen, false);

    // Changes in the last rows, at the end of a band of rows, and across
    // the boundaries of bands.
    Write(screen, ScreenRect{30, height - 1, width, height}, 13);
    ExpectShown(screen, true);
    Write(screen, ScreenRect{3, 31, 9, 32}, 251);
    ExpectShown(screen, true);
    Write(screen, ScreenRect{0, 15, 5, 17}, 252);
    Write(screen, ScreenRect{20, 47, 21, 49}, 250);
    ExpectShown(screen, true);

    // A palette change shows everywhere, with no pixel written.
    screen.setSystemEntry(100, Rgb{1, 2, 3});
    screen.setSystemEntry(200, Rgb{250, 128, 7});
    ExpectShown(screen, true);

    // Nothing changed: nothing uploaded, the picture stays.
    ExpectShown(screen, false);
}

// A window of one monitor shows its part of the screen, black where the
// screen does not reach, and uploads only what changed in its part.
TEST_F(Texture, OfAWindowShowsItsPartOfTheScreen) {
    Screen screen(DisplayKind::palette256, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) screen.indexRow(y)[x] = static_cast<uint8_t>(x * 5 + y * 3);
    // The screen at (0, 0) of the desktop, the window at (20, 10): its top
    // left part shows the screen's bottom right corner.
    const sdl::WindowView view = ViewOf(SDL_Rect{0, 0, width, height}, SDL_Rect{20, 10, width, height});
    // A presenter with a renderer of its own in place of the fixture's.
    presenter_.reset();
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    std::string error;
    presenter_ = Presenter::Create(window_, {width, height, view.source, view.dest}, true, false, error);
    ASSERT_NE(presenter_, nullptr) << error;
    presenter_->uploadAll(screen);
    screen.refreshed();
    const auto expectShown = [&] {
        presenter_->present();
        std::vector<uint32_t> shown(width * height);
        ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window_), nullptr, SDL_PIXELFORMAT_RGB888, shown.data(),
                                       width * 4),
                  0);
        std::vector<uint32_t> all;
        screen.toRgb(all);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool onScreen = x + 20 < width && y + 10 < height;
                const uint32_t expected = onScreen ? all[(y + 10) * width + x + 20] : 0;
                ASSERT_EQ(shown[y * width + x] & 0xFFFFFFu, expected) << "at " << x << ", " << y;
            }
    };
    expectShown();
    Write(screen, ScreenRect{0, 0, 20, 10}, 250);  // outside the window's part
    EXPECT_FALSE(presenter_->upload(screen));
    screen.refreshed();
    Write(screen, ScreenRect{25, 12, 40, 40}, 251);
    EXPECT_TRUE(presenter_->upload(screen));
    screen.refreshed();
    expectShown();
}

bool Same(const SDL_Rect& a, const SDL_Rect& b) { return SDL_RectEquals(&a, &b) == SDL_TRUE; }

TEST(Monitors, MakeOneScreenOfTheirBoundingBox) {
    // A large monitor at the left, a smaller one right of it and lower.
    const std::vector<SDL_Rect> monitors{{0, 0, 1920, 1080}, {1920, 200, 1280, 720}};
    FullScreenPlan x11 = PlanFullScreen(monitors, MonitorChoice::all, true);
    EXPECT_TRUE(Same(x11.screen, {0, 0, 3200, 1080}));
    ASSERT_EQ(x11.windows.size(), 1u);
    EXPECT_TRUE(Same(x11.windows[0].area, x11.screen));

    FullScreenPlan wayland = PlanFullScreen(monitors, MonitorChoice::all, false);
    ASSERT_EQ(wayland.windows.size(), 2u);
    const WindowView right = ViewOf(wayland.screen, wayland.windows[1].area);
    EXPECT_TRUE(Same(right.source, {1920, 200, 1280, 720}));
    EXPECT_TRUE(Same(right.dest, {0, 0, 1280, 720}));

    // The primary alone: the other monitor's window shows only black.
    FullScreenPlan primary = PlanFullScreen(monitors, MonitorChoice::primary, false);
    EXPECT_TRUE(Same(primary.screen, monitors[0]));
    EXPECT_EQ(ViewOf(primary.screen, primary.windows[1].area).source.w, 0);
    // On X11 one window over both shows the primary's part.
    FullScreenPlan primaryX11 = PlanFullScreen(monitors, MonitorChoice::primary, true);
    const WindowView part = ViewOf(primaryX11.screen, primaryX11.windows[0].area);
    EXPECT_TRUE(Same(part.dest, monitors[0]));

    // Each its own: the primary's screen and window cover it alone, on
    // X11 too; the other monitor has a copy of the saver of its own.
    for (bool oneWindow : {false, true}) {
        FullScreenPlan each = PlanFullScreen(monitors, MonitorChoice::each, oneWindow);
        EXPECT_TRUE(Same(each.screen, monitors[0]));
        ASSERT_EQ(each.windows.size(), 1u);
        EXPECT_TRUE(Same(each.windows[0].area, monitors[0]));
    }

    // A monitor left of and above the primary.
    const std::vector<SDL_Rect> shifted{{0, 0, 800, 600}, {-1024, -168, 1024, 768}};
    FullScreenPlan box = PlanFullScreen(shifted, MonitorChoice::all, false);
    EXPECT_TRUE(Same(box.screen, {-1024, -168, 1824, 768}));
    const WindowView first = ViewOf(box.screen, box.windows[0].area);
    EXPECT_TRUE(Same(first.source, {1024, 168, 800, 600}));

    EXPECT_TRUE(PlanFullScreen({}, MonitorChoice::all, true).windows.empty());
}

TEST(Monitors, PaceAtTheSlowestRateUpTo60Hz) {
    struct Case {
        std::vector<int> rates;
        double hz;
    };
    for (const Case& c : {Case{{}, 60}, Case{{0}, 60}, Case{{60}, 60}, Case{{144}, 60}, Case{{240, 120}, 60},
                          Case{{50}, 50}, Case{{144, 30}, 30}, Case{{0, 75}, 60}})
        EXPECT_EQ(PacingRate(c.rates), c.hz)
            << c.rates.size() << " rates, the first " << (c.rates.empty() ? 0 : c.rates[0]);
}

TEST(Monitors, HighDpiScalesByTheNearestWholeMultiple) {
    struct Case {
        float dpi;
        int scale;
    };
    for (const Case& c : {Case{0, 1}, Case{-5, 1}, Case{96, 1}, Case{100, 1}, Case{143, 1}, Case{144, 2}, Case{192, 2},
                          Case{239, 2}, Case{240, 3}, Case{288, 3}, Case{384, 4}, Case{600, 4}, Case{1e9f, 1}})
        EXPECT_EQ(Screen::scaleForDpi(c.dpi), c.scale) << c.dpi << " dpi";
}

TEST_F(Texture, ShowsTruecolorAndColors16Exactly) {
    Screen truecolor(DisplayKind::truecolor, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            truecolor.rgbRow(y)[x] = static_cast<uint32_t>(x * 0x030507 + y * 0x110000) & 0xFFFFFFu;
    truecolor.markChanged(ScreenRect{0, 0, width, height});
    ExpectShown(truecolor, true);

    Screen colors16(DisplayKind::colors16, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) colors16.indexRow(y)[x] = static_cast<uint8_t>((x + y) % 16);
    colors16.markChanged(ScreenRect{0, 0, width, height});
    ExpectShown(colors16, true);
}

// Rows that move turn the texture's ring: a refresh uploads only the rows
// that came in or were written, and the window shows the screen exactly,
// however far the ring has turned.
TEST_F(Texture, TurnsItsRingWithMovedRowsAndUploadsOnlyTheRest) {
    Screen screen(DisplayKind::palette256, width, height);
    uint8_t next = 1;
    const auto fresh = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x) screen.indexRow(y)[x] = static_cast<uint8_t>(next + x);
        ++next;
        screen.markChanged(ScreenRect{0, top, width, bottom});
    };
    fresh(0, height);
    presenter_->uploadAll(screen);
    screen.refreshed();
    // Up by 8, round the ring and more (the last step of a scroll moves 6).
    for (int step = 0; step < 12; ++step) {
        const int by = step == 11 ? 6 : 8;
        screen.moveRows(0, height - by, by);
        fresh(height - by, height);
        ExpectShown(screen, true);
        EXPECT_EQ(presenter_->rowsUploaded(), by) << "step " << step;
    }
    // Down by 5, with a row written among the moved ones.
    screen.moveRows(5, height, -5);
    fresh(0, 5);
    fresh(40, 41);
    ExpectShown(screen, true);
    EXPECT_EQ(presenter_->rowsUploaded(), 6);
    // Two pieces that move alike, as the wrap of a scroll moves them.
    screen.moveRows(0, 30, 8);
    screen.moveRows(30, height - 8, 8);
    fresh(height - 8, height);
    ExpectShown(screen, true);
    EXPECT_EQ(presenter_->rowsUploaded(), 8);
    // Rows that moved alone: the ring stands, the rows are uploaded.
    screen.moveRows(10, 12, 3);
    ExpectShown(screen, true);
    EXPECT_EQ(presenter_->rowsUploaded(), 2);
    // A palette change after the turns: every row again.
    screen.setSystemEntry(next + 3, Rgb{9, 8, 7});
    ExpectShown(screen, true);
    EXPECT_EQ(presenter_->rowsUploaded(), height);
    ExpectShown(screen, false);
}

// A window of one monitor shows its part of the screen: rows that move up
// into it from below its part come in, as new rows do.
TEST_F(Texture, OfAWindowTurnsWithTheRowsOfItsPart) {
    Screen screen(DisplayKind::palette256, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) screen.indexRow(y)[x] = static_cast<uint8_t>(x * 5 + y * 3);
    // The window shows rows 0 to 39 of the screen, columns 0 to 19.
    presenter_.reset();
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    const SDL_Rect part{0, 0, 20, 40};
    std::string error;
    presenter_ = Presenter::Create(window_, {width, height, part, part}, true, false, error);
    ASSERT_NE(presenter_, nullptr) << error;
    presenter_->uploadAll(screen);
    screen.refreshed();
    for (int step = 0; step < 4; ++step) {
        screen.moveRows(0, height - 8, 8);
        for (int y = height - 8; y < height; ++y)
            for (int x = 0; x < width; ++x) screen.indexRow(y)[x] = static_cast<uint8_t>(200 + step);
        screen.markChanged(ScreenRect{0, height - 8, width, height});
        EXPECT_TRUE(presenter_->upload(screen));
        EXPECT_EQ(presenter_->rowsUploaded(), 8) << "step " << step;
        screen.refreshed();
        presenter_->present();
        std::vector<uint32_t> shown(width * height), all;
        ASSERT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(window_), nullptr, SDL_PIXELFORMAT_RGB888, shown.data(),
                                       width * 4),
                  0);
        screen.toRgb(all);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t expected = x < 20 && y < 40 ? all[y * width + x] : 0;
                ASSERT_EQ(shown[y * width + x] & 0xFFFFFFu, expected) << "step " << step << " at " << x << ", " << y;
            }
    }
}

// A window that scales its picture shows it in one piece: moved rows are
// uploaded as written ones.
TEST_F(Texture, ThatIsScaledDoesNotTurn) {
    presenter_.reset();
    std::string error;
    presenter_ = Presenter::Create(renderer_, width / 2, height / 2, error);
    ASSERT_NE(presenter_, nullptr) << error;
    Screen screen(DisplayKind::palette256, width / 2, height / 2);
    presenter_->uploadAll(screen);
    screen.moveRows(0, height / 2 - 4, 4);
    EXPECT_TRUE(presenter_->upload(screen));
    EXPECT_EQ(presenter_->rowsUploaded(), height / 2 - 4);
}

// ------------------------------------------------------------- the keyboard

struct KeyCase {
    SDL_Keycode sym;
    Uint16 mod;
    uint16_t virtualKey;
    char character;
};

class Key : public testing::TestWithParam<KeyCase> {};

TEST_P(Key, HasTheOriginalsCodeAndCharacter) {
    const KeyCase c = GetParam();
    SDL_Keysym key{};
    key.sym = c.sym;
    key.mod = c.mod;
    EXPECT_EQ(VirtualKey(c.sym), c.virtualKey);
    EXPECT_EQ(KeyCharacter(key), c.character);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Key,
    testing::Values(KeyCase{SDLK_a, KMOD_NONE, 'A', 'a'}, KeyCase{SDLK_z, KMOD_LSHIFT, 'Z', 'Z'},
                    KeyCase{SDLK_q, KMOD_CAPS, 'Q', 'Q'}, KeyCase{SDLK_q, KMOD_CAPS | KMOD_RSHIFT, 'Q', 'q'},
                    KeyCase{SDLK_c, KMOD_LCTRL, 'C', 3}, KeyCase{SDLK_7, KMOD_NONE, '7', '7'},
                    KeyCase{SDLK_RETURN, KMOD_NONE, VK_RETURN, '\r'},
                    KeyCase{SDLK_KP_ENTER, KMOD_NONE, VK_RETURN, '\r'}, KeyCase{SDLK_ESCAPE, KMOD_NONE, VK_ESCAPE, 27},
                    KeyCase{SDLK_BACKSPACE, KMOD_NONE, VK_BACK, 8}, KeyCase{SDLK_TAB, KMOD_NONE, VK_TAB, '\t'},
                    KeyCase{SDLK_SPACE, KMOD_NONE, VK_SPACE, ' '}, KeyCase{SDLK_F1, KMOD_NONE, VK_F1, 0},
                    KeyCase{SDLK_F12, KMOD_NONE, VK_F12, 0}, KeyCase{SDLK_LEFT, KMOD_NONE, VK_LEFT, 0},
                    KeyCase{SDLK_LSHIFT, KMOD_LSHIFT, VK_SHIFT, 0}, KeyCase{SDLK_KP_5, KMOD_NONE, 0x65, 0},
                    KeyCase{SDLK_COMMA, KMOD_NONE, 0xBC, ','}, KeyCase{SDLK_x, KMOD_LALT, 'X', 'x'},
                    // A key the original keyboard lacked still counts as a key.
                    KeyCase{SDLK_AUDIOPLAY, KMOD_NONE, anyKey, 0}));

TEST(Text, TravelsBetweenUtf8AndTheProgramsCharacters) {
    EXPECT_EQ(CharacterFromUtf8("a"), 'a');
    EXPECT_EQ(CharacterFromUtf8("\xC3\xA9"), '\xE9');  // é, Latin-1
    EXPECT_EQ(CharacterFromUtf8("\xE2\x82\xAC"), 0);   // €, outside Latin-1
    EXPECT_EQ(CharacterFromUtf8("\xC3"), 0);           // cut short
    EXPECT_EQ(CharacterFromUtf8(""), 0);
    EXPECT_EQ(Utf8FromText("Caf\xE9 ok"), "Caf\xC3\xA9 ok");
}

}  // namespace
}  // namespace platform::sdl

#endif  // SELVANE_HAVE_SDL
