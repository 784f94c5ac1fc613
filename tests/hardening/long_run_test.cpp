// The saver left running: ten thousand pictures (a thousand frames of the
// moving clouds) on a small headless screen in virtual time, in every effect
// and on every display kind. What it holds must not grow from picture to
// picture, and nothing may be left once it has ended.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "in_process_saver.h"
#include "kernel/trace.h"

namespace {

using namespace hardening;

// An odd size: frame rows are padded, and the generator splits unevenly.
constexpr Screen smallScreen{31, 23};
constexpr uint32_t firstMark = 100;

// The resident size of this process, in bytes.
uint64_t ResidentBytes() {
    unsigned long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    if (std::fscanf(f, "%lu %lu", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<uint64_t>(resident) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

struct Mark {
    Held held;
    uint64_t resident = 0;
};

// The headless backend that counts the pictures as the saver draws them and
// ends the run with a key press after the last one. The run keeps no trace,
// as a real one keeps none, so that nothing grows with it.
//
// A still or cycled picture is counted when its timer is armed, at the end
// of its draw; a frame of the moving clouds when the scroll moves on to the
// next frame of its ring. The saver calls into the backend (for input or the
// display's refresh) between any two of these, so none is missed.
class PictureCounter : public platform::HeadlessBackend {
public:
    PictureCounter(platform::HeadlessOptions options, bool movingClouds, uint32_t last)
        : HeadlessBackend(std::move(options)), moving_(movingClouds), last_(last) {}

    bool nextInput(platform::InputEvent& event) override {
        look();
        return HeadlessBackend::nextInput(event);
    }
    bool waitForInput(uint32_t timeoutMs) override {
        look();
        return HeadlessBackend::waitForInput(timeoutMs);
    }
    void waitForRefresh() override {
        look();
        HeadlessBackend::waitForRefresh();
    }

    uint32_t pictures() const { return pictures_; }
    const Mark& atFirstMark() const { return first_; }
    const Mark& atLast() const { return final_; }

private:
    void look() {
        bool next;
        if (moving_) {
            // The first picture, drawn whole, is not a frame of the scroll.
            if (DisplayState.FrameBuffer == nullptr) return;
            next = seenFrame_ && DisplayState.FrameIndex != frameIndex_;
            seenFrame_ = true;
            frameIndex_ = DisplayState.FrameIndex;
        } else {
            next = DisplayState.TimerArmed != 0 && !armed_;
            armed_ = DisplayState.TimerArmed != 0;
        }
        if (!next || pictures_ >= last_) return;
        ++pictures_;
        if (pictures_ == firstMark) first_ = Mark{HeldNow(), ResidentBytes()};
        if (pictures_ == last_) {
            final_ = Mark{HeldNow(), ResidentBytes()};
            platform::InputEvent key;
            key.kind = platform::InputEvent::Kind::keyDown;
            key.key = VK_SPACE;
            key.character = ' ';
            queueInput(key);
        }
    }

    bool moving_;
    uint32_t last_;
    uint32_t pictures_ = 0;
    bool armed_ = false;
    bool seenFrame_ = false;
    int16_t frameIndex_ = 0;
    Mark first_, final_;
};

struct Effect {
    const char* name;
    const char* settings;
    bool movingClouds;
    uint32_t pictures;
};

// The colours cycle every 50 ms: twenty steps a picture, two hundred
// thousand in a run. (At the default 10 ms the palette animations alone make
// a run on palette256 take 6 s, 14 s with the sanitizers.)
const Effect effects[] = {
    {"None", "SpecialEffects=0\n", false, 10000},
    {"Psychedelic", "SpecialEffects=2\nPsycheDelay=50\nPsycheExtra=0\n", false, 10000},
    {"Pepper", "SpecialEffects=2\nPsycheDelay=50\nPsycheExtra=1\n", false, 10000},
    {"Confetti", "SpecialEffects=2\nPsycheDelay=50\nPsycheExtra=2\n", false, 10000},
    {"Terrible", "SpecialEffects=2\nPsycheDelay=50\nPsycheExtra=3\n", false, 10000},
    {"MovingClouds", "SpecialEffects=1\n", true, 1000},
};

constexpr uint64_t residentMargin = 1 << 20;

class LongRun : public testing::TestWithParam<std::tuple<Effect, platform::DisplayKind>> {};

TEST_P(LongRun, MemoryStaysFlat) {
    const auto& [effect, display] = GetParam();
    Screen screen = smallScreen;
    screen.display = display;
    WriteFile(WindowsDirectory() / "control.ini",
              std::string("[ScreenSaver.Selvane]\nTimeOnScreen=1\n") + effect.settings);

    PictureCounter& counter = InstallFresh(
        std::make_unique<PictureCounter>(Options(screen, std::nullopt), effect.movingClouds, effect.pictures));
    platform::trace::Stop();  // as in a real run

    const auto began = std::chrono::steady_clock::now();
    int exitCode = RunSaver();
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf(
        "%s on %s: %u %s in %.0f s of virtual time, %.2f s of real time; "
        "%llu bytes in %u blocks and %u GDI objects held throughout; resident %llu KiB, then %llu KiB\n",
        effect.name, platform::DisplayKindName(display), counter.pictures(),
        effect.movingClouds ? "frames" : "pictures", counter.elapsedMs() / 1000.0, seconds,
        static_cast<unsigned long long>(counter.atLast().held.bytes), counter.atLast().held.blocks,
        counter.atLast().held.gdiObjects, static_cast<unsigned long long>(counter.atFirstMark().resident / 1024),
        static_cast<unsigned long long>(counter.atLast().resident / 1024));

    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(counter.pictures(), effect.pictures);
    EXPECT_EQ(counter.atLast().held, counter.atFirstMark().held);
    if (residentSizeMeaningful) {
        EXPECT_LE(counter.atLast().resident, counter.atFirstMark().resident + residentMargin)
            << "grew from " << counter.atFirstMark().resident << " bytes";
    }
    EXPECT_FALSE(IsWindow(hMainWindow));
    EXPECT_EQ(HeldNow(), Held{});
    EXPECT_TRUE(DisplayMemoryReleased());
    // The moving clouds keep the first picture's palette to the end.
    if (effect.movingClouds) {
        EXPECT_EQ(SaverSettings.MovingClouds, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, LongRun,
                         testing::Combine(testing::ValuesIn(effects),
                                          testing::Values(platform::DisplayKind::palette256,
                                                          platform::DisplayKind::colors16,
                                                          platform::DisplayKind::truecolor)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    platform::DisplayKindName(std::get<1>(info.param));
                         });

}  // namespace
