// The moving clouds: the ring of frames, the seamless strip, the scroll
// steps and their pace, the end on input, and what the real screen's
// texture shows of them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <crt.h>

#include "clouds_reference.h"
#include "kernel/trace.h"
#include "saver_driver.h"

#ifdef SELVANE_HAVE_SDL
#include <SDL.h>

#include "backend/sdl/presenter.h"
#endif

namespace {

using saver_test::SaverDriver;
using saver_test::Screen;
using saver_test::WriteControlIni;

using Rows = std::vector<std::vector<uint8_t>>;

const char* const MovingClouds = "[ScreenSaver.Selvane]\nTimeOnScreen=2\nSpecialEffects=1\n";

// The current frame, row by row from the top of the screen.
Rows FrameRows() {
    Rows rows(DisplayState.ScreenHeight);
    for (int y = 0; y < DisplayState.ScreenHeight; y++)
        for (int x = 0; x < DisplayState.ScreenWidth; x++) rows[y].push_back(SaverDriver::FrameByte(x, y));
    return rows;
}

Rows ScreenRows(SaverDriver& saver) {
    Rows rows(DisplayState.ScreenHeight);
    for (int y = 0; y < DisplayState.ScreenHeight; y++)
        for (int x = 0; x < DisplayState.ScreenWidth; x++) rows[y].push_back(saver.ScreenIndex(x, y));
    return rows;
}

// Follows the scroll through `pictures` new pictures, checking every step
// against the strip that the picture on the screen and the new one make.
void FollowScroll(SaverDriver& saver, int pictures, std::vector<int>* frameOrder = nullptr,
                  std::vector<int>* stepsPerScroll = nullptr) {
    const int height = DisplayState.ScreenHeight;
    for (int picture = 0; picture < pictures; picture++) {
        Rows shown = FrameRows();
        MSG msg;
        ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
        ASSERT_EQ(msg.message, WM_SAVER_SCROLLNEXT);
        ASSERT_TRUE(saver.Step());
        if (frameOrder) frameOrder->push_back(DisplayState.FrameIndex);
        Rows next = FrameRows();
        // The new picture continues the one on the screen without a seam.
        ASSERT_EQ(next[0], shown[height - 1]) << "picture " << picture;

        // The strip: the picture on the screen, then the new one below its shared row.
        Rows strip = shown;
        strip.insert(strip.end(), next.begin() + 1, next.end());
        int moved = 0, steps = 0;
        while (PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && msg.message == WM_SAVER_SCROLLSTEP) {
            ASSERT_TRUE(saver.Step());
            steps++;
            moved = std::min(moved + 8, height - 1);
            Rows screen = ScreenRows(saver);
            for (int y = 0; y < height; y++)
                ASSERT_EQ(screen[y], strip[moved + y]) << "picture " << picture << " step " << steps << " row " << y
                                                       << " frame " << DisplayState.FrameIndex;
        }
        if (stepsPerScroll) stepsPerScroll->push_back(steps);
        // At the end the screen is exactly a paint of the new frame.
        ASSERT_EQ(ScreenRows(saver), next) << "picture " << picture;
    }
}

void StartMoving(SaverDriver& saver) {
    WriteControlIni(MovingClouds);
    ASSERT_NE(saver.Create(), 0);
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_DRAW));
    ASSERT_EQ(DisplayState.FrameIndex, 2);
}

TEST(MovingClouds, TheRingRunsTwoOneZeroAndTheStripHasNoSeam) {
    SaverDriver saver(Screen(40, 30));
    StartMoving(saver);
    std::vector<int> order;
    FollowScroll(saver, 6, &order);
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2, 1, 0, 2}));
}

// The pictures made a slice at a time during the scroll before them are
// the pictures the plain generator makes one after the other from the
// random numbers that follow the first picture: frame and order alike.
// Frames on which the making is spread over many steps, over one (the
// rest at the next picture's step), too narrow to be made in slices, and
// so large that the first picture of the scroll is made a slice a message.
TEST(MovingClouds, PicturesMadeDuringTheScrollAreThePlainGeneratorsInOrder) {
    for (auto [width, height] : {std::pair{200, 120}, {64, 9}, {45, 30}, {13, 40}, {2049, 4000}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        SaverDriver saver(Screen(width, height));
        StartMoving(saver);
        unsigned int plain = 0;  // the plain generator's run-time state
        ASSERT_NE(crt_get_rand_state(&plain), 0);
        for (int picture = 0; picture < 7; picture++) {
            const Rows shown = FrameRows();
            // The plain picture: a cleared frame under the shown one's bottom row.
            const DWORD rowBytes = DisplayState.RowBytes;
            std::vector<BYTE> expected(static_cast<size_t>(rowBytes) * height,
                                       static_cast<BYTE>(DisplayState.FirstUsable));
            std::memcpy(&expected[static_cast<size_t>(height - 1) * rowBytes], shown[height - 1].data(), width);
            clouds_reference::Frame f;
            f.pixels = expected.data();
            f.width = static_cast<int16_t>(width);
            f.height = static_cast<int16_t>(height);
            f.rowBytes = rowBytes;
            f.first = DisplayState.FirstUsable;
            f.count = DisplayState.UsableCount;
            f.granularity = SaverSettings.Granularity;
            clouds_reference::Trace trace;
            unsigned int live = 0;
            ASSERT_NE(crt_get_rand_state(&live), 0);
            crt_set_rand_state(plain);
            clouds_reference::DrawCloudPicture(f, 0, 0, static_cast<int16_t>(width - 1),
                                               static_cast<int16_t>(height - 1), false, trace);
            ASSERT_NE(crt_get_rand_state(&plain), 0);
            crt_set_rand_state(live);

            MSG msg;
            ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
            ASSERT_EQ(msg.message, WM_SAVER_SCROLLNEXT);
            // The picture's step, or its slices one after the other.
            int slices = 0;
            while (PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && msg.message == WM_SAVER_SCROLLNEXT) {
                ASSERT_TRUE(saver.Step());
                slices++;
            }
            // Only the first picture of the scroll, and only on a frame of
            // a few slices (of 2 to 4 million pixels), is made over messages.
            if (picture == 0 && width * height > 8000000)
                EXPECT_GT(slices, 1);
            else
                EXPECT_EQ(slices, 1) << "picture " << picture;
            const Rows next = FrameRows();
            for (int y = 0; y < height; y++)
                ASSERT_EQ(0,
                          std::memcmp(next[y].data(), &expected[static_cast<size_t>(height - 1 - y) * rowBytes], width))
                    << "picture " << picture << " row " << y;
            while (PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE) && msg.message == WM_SAVER_SCROLLSTEP)
                ASSERT_TRUE(saver.Step());
        }
    }
}

TEST(MovingClouds, PaddedRowsScrollExactly) {
    // 13 pixels across: rows of 16 bytes in memory.
    SaverDriver saver(Screen(13, 21));
    StartMoving(saver);
    EXPECT_EQ(DisplayState.RowBytes, 16u);
    FollowScroll(saver, 4);
}

TEST(MovingClouds, AScrollOf480RowsTakesSixtySteps) {
    SaverDriver saver(Screen(8, 480));
    StartMoving(saver);
    std::vector<int> steps;
    FollowScroll(saver, 3, nullptr, &steps);
    EXPECT_EQ(steps, (std::vector<int>{60, 60, 60}));
}

TEST(MovingClouds, OneStepPerRefreshAndNoTimer) {
    SaverDriver saver(Screen(16, 121));  // 120 rows a scroll: 15 full steps
    StartMoving(saver);
    int64_t start = saver.backend().elapsedMs();
    uint64_t refreshes = saver.backend().refreshes();
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_SCROLLSTEP, 15 * 4));
    EXPECT_EQ(platform::user::TimerCount(), 0u);  // TimeOnScreen does nothing here
    // Each full-screen step waits for the display's next refresh.
    EXPECT_GE(saver.backend().refreshes() - refreshes, 59u);
    EXPECT_NEAR(static_cast<double>(saver.backend().elapsedMs() - start), 60 * 1000.0 / 60, 40.0);
    EXPECT_EQ(saver.Count(WM_TIMER), 0);
}

TEST(MovingClouds, TheColoursOfTheFirstPictureStay) {
    SaverDriver saver(Screen(16, 16));
    StartMoving(saver);
    std::vector<PALETTEENTRY> first(DisplayState.PaletteBlock->palPalEntry,
                                    DisplayState.PaletteBlock->palPalEntry + 256);
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_SCROLLNEXT, 5));
    EXPECT_EQ(std::memcmp(first.data(), DisplayState.PaletteBlock->palPalEntry, 256 * sizeof(PALETTEENTRY)), 0);
    EXPECT_EQ(saver.Count(WM_SAVER_MAKEPALETTE), 0);  // sent once, by the first draw
}

TEST(MovingClouds, InputDuringAStepEndsTheEffectAndTheSaver) {
    SaverDriver saver(Screen(32, 64));
    StartMoving(saver);
    ASSERT_TRUE(saver.RunUntil(WM_SAVER_SCROLLSTEP, 3));
    size_t transfers = platform::trace::Active()->transfers.size();
    saver.Key();
    ASSERT_TRUE(saver.Step());  // the step pumps, finds the key, and stops
    EXPECT_EQ(saver.dispatched.back(), WM_SAVER_SCROLLSTEP);
    EXPECT_EQ(platform::trace::Active()->transfers.size(), transfers);
    EXPECT_TRUE(saver.RunToEnd(10));
    EXPECT_EQ(saver.Count(WM_SAVER_SCROLLSTEP), 4);
}

TEST(MovingClouds, InputDuringAGenerationEndsTheEffectAndTheSaver) {
    SaverDriver saver(Screen(64, 48));
    StartMoving(saver);
    saver.Key();
    ASSERT_TRUE(saver.Step());
    EXPECT_EQ(saver.dispatched.back(), WM_SAVER_SCROLLNEXT);
    EXPECT_TRUE(saver.RunToEnd(10));
    EXPECT_EQ(saver.Count(WM_SAVER_SCROLLSTEP), 0);
    EXPECT_FALSE(IsWindow(saver.window()));
}

#ifdef SELVANE_HAVE_SDL

// A headless screen that the real screen's texture follows: at each refresh
// the texture is brought up to date as the real screen's backend does it,
// drawn into a window of SDL's dummy display, and read back, which must give
// exactly the screen model's colours (a plain conversion of every pixel).
class PresentedScreen : public platform::HeadlessBackend {
public:
    explicit PresentedScreen(platform::HeadlessOptions options) : HeadlessBackend(options) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Counted: the backend before this one may end after it has begun.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        video_ = true;
        window_ = SDL_CreateWindow("test", 0, 0, options.width, options.height, 0);
        renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        std::string error;
        if (renderer_) presenter_ = platform::sdl::Presenter::Create(renderer_, options.width, options.height, error);
        if (presenter_) presenter_->uploadAll(screen());
    }
    ~PresentedScreen() override {
        presenter_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ready() const { return presenter_ != nullptr; }

    void waitForRefresh() override {
        if (presenter_ && presenter_->upload(screen())) {
            presenter_->present();
            uploads.push_back(presenter_->rowsUploaded());
            const int width = screen().width(), height = screen().height();
            std::vector<uint32_t> shown(static_cast<size_t>(width) * height), expected;
            SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, shown.data(), width * 4);
            screen().toRgb(expected);
            for (size_t i = 0; i < shown.size(); i++)
                if ((shown[i] & 0xFFFFFFu) != expected[i]) {
                    mismatches.push_back(uploads.size());
                    break;
                }
        }
        HeadlessBackend::waitForRefresh();
    }

    std::vector<int> uploads;        // the rows each refresh uploaded
    std::vector<size_t> mismatches;  // the refreshes whose window showed otherwise

private:
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<platform::sdl::Presenter> presenter_;
};

// Through three pictures of the ring and into the fourth (a wrap with its
// two pieces among them), on an odd size: every refresh shows the screen
// exactly, and each scroll step uploads only the rows that came in.
TEST(MovingClouds, TheRealScreensTextureShowsEveryStepAndUploadsOnlyTheNewRows) {
    for (platform::DisplayKind kind : {platform::DisplayKind::palette256, platform::DisplayKind::truecolor}) {
        SCOPED_TRACE(platform::DisplayKindName(kind));
        auto backend = std::make_unique<PresentedScreen>(Screen(97, 61, kind));
        PresentedScreen& shown = *backend;
        ASSERT_TRUE(shown.ready()) << SDL_GetError();
        SaverDriver saver(std::move(backend));
        StartMoving(saver);
        ASSERT_TRUE(saver.RunUntil(WM_SAVER_SCROLLSTEP));
        const size_t scrolling = shown.uploads.size();
        ASSERT_TRUE(saver.RunUntil(WM_SAVER_SCROLLNEXT, 4));
        EXPECT_EQ(shown.mismatches, std::vector<size_t>{});
        ASSERT_GT(shown.uploads.size(), scrolling + 25);
        for (size_t i = scrolling + 1; i < shown.uploads.size(); i++) EXPECT_LE(shown.uploads[i], 8) << "refresh " << i;
    }
}

#endif  // SELVANE_HAVE_SDL

}  // namespace
