// The cloud generator: the worked 5 x 5 picture, the arithmetic of a point,
// the pump points and invalidations, the seeding, SkewedRandom, and the fast
// generator against the plain one kept in clouds_reference.
#include <gtest/gtest.h>

#include <crt.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "clouds/clouds.h"
#include "crt/crt_controls.h"
#include "display/display.h"
#include "gdi/dc.h"
#include "kernel/kernel_controls.h"
#include "kernel/trace.h"
#include "random/skewed_random.h"
#include "saver/clouds_reference.h"
#include "settings/settings.h"
#include "start/start.h"
#include "support/fake_backend.h"
#include "user/user_controls.h"

namespace {

using clouds_reference::Rectangle;

constexpr BYTE kPadding = 0xA5;                  // the bytes that round a row up to a multiple of 4
constexpr int64_t kStartOfTime = 1700000000123;  // the wall clock of these tests, in ms

// A display for the generator's tests: a virtual clock and no input.
using CloudBackend = test_support::FakeBackend;

LRESULT CALLBACK PlainWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, message, wParam, lParam);
}

// One picture to draw with both generators.
struct Picture {
    int16_t width, height;
    uint16_t count;
    uint16_t granularity;
    bool progressive;
    unsigned seed;
};

std::string Describe(const Picture& p) {
    return std::to_string(p.width) + " x " + std::to_string(p.height) + ", count " + std::to_string(p.count) +
           ", granularity " + std::to_string(p.granularity) + (p.progressive ? ", progressive" : ", continue") +
           ", seed " + std::to_string(p.seed);
}

// The byte of value 0 for a palette of `count` usable entries: 10 when a
// 256-entry palette leaves 236 of them, else 0.
int16_t FirstFor(uint16_t count) { return count == 236 ? 10 : 0; }

class CloudTest : public testing::Test {
public:
    void SetUp() override {
        auto backend = std::make_unique<CloudBackend>(
            test_support::FakeDisplay{.kind = platform::DisplayKind::palette256,
                                      .width = 64,
                                      .height = 64,
                                      .wallClock = kStartOfTime,
                                      .waitsPassTime = true,
                                      .refreshMs = 16});
        backend_ = backend.get();
        platform::InstallBackend(std::move(backend));
        ResetPlatformParts();
        platform::trace::Start();
        ResetDisplayState();
        ResetSettings();
        CloudGenerator.needsSeed = FALSE;

        WNDCLASS wc{};
        wc.lpfnWndProc = PlainWindowProc;
        wc.hInstance = platform::ProgramInstance;
        wc.lpszClassName = "CloudTestWindow";
        RegisterClass(&wc);
    }

    void TearDown() override {
        if (window_) DestroyWindow(window_);
        ResetDisplayState();
        ResetPlatformParts();
        platform::InstallBackend(nullptr);
        platform::trace::Stop();
    }

    // No windows, classes, blocks or fed numbers left from another test.
    static void ResetPlatformParts() {
        platform::user::Reset();
        platform::gdi::Reset();
        platform::kernel::Reset();
        platform::crt::Reset();
    }

    // A cleared frame of the saver's layout (rows padded to multiples of 4
    // bytes, bottom-up), with a window of its size to invalidate.
    void UseFrame(int16_t width, int16_t height, uint16_t count, uint16_t granularity) {
        if (window_) DestroyWindow(window_);
        window_ = CreateWindow("CloudTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, 0, 0,
                               platform::ProgramInstance, nullptr);
        ASSERT_NE(window_, 0);
        const int16_t first = FirstFor(count);
        DisplayState.ScreenWidth = width;
        DisplayState.ScreenHeight = height;
        DisplayState.RowBytes = (static_cast<DWORD>(width) + 3) & ~3u;
        DisplayState.FirstUsable = first;
        DisplayState.UsableCount = count;
        DisplayState.CurrentFrame = 0;
        DisplayState.FrameBufferHandle = 0;
        memory_.assign(static_cast<size_t>(DisplayState.RowBytes) * height, kPadding);
        for (int y = 0; y < height; ++y) std::memset(&memory_[Offset(0, y)], first, width);
        DisplayState.FrameBuffer = memory_.data();
        SaverSettings.Granularity = granularity;
        platform::trace::Active()->clear();
    }

    size_t Offset(int x, int y) const {
        return static_cast<size_t>(DisplayState.ScreenHeight - 1 - y) * DisplayState.RowBytes + x;
    }
    BYTE& Pixel(int x, int y) { return memory_[Offset(x, y)]; }
    int Value(int x, int y) { return Pixel(x, y) - DisplayState.FirstUsable; }

    // The top row a continue-mode picture inherits from the one before it;
    // with anyBytes, bytes of every kind, the unset one among them.
    void CarryTopRow(unsigned seed, bool anyBytes) {
        srand(seed);
        const uint16_t count = DisplayState.UsableCount;
        for (int x = 0; x < DisplayState.ScreenWidth; ++x) {
            const int r = rand();
            if (anyBytes)
                Pixel(x, 0) = static_cast<BYTE>(r);
            else if (count > 1)  // a set value, 1 .. count - 1
                Pixel(x, 0) = static_cast<BYTE>(DisplayState.FirstUsable + 1 + r % (count - 1));
        }
    }

    clouds_reference::Frame ReferenceFrame(std::vector<BYTE>& copy) const {
        clouds_reference::Frame f;
        f.pixels = copy.data();
        f.width = DisplayState.ScreenWidth;
        f.height = DisplayState.ScreenHeight;
        f.rowBytes = DisplayState.RowBytes;
        f.first = DisplayState.FirstUsable;
        f.count = DisplayState.UsableCount;
        f.granularity = SaverSettings.Granularity;
        return f;
    }

    void Draw(bool progressive) {
        DrawCloudPicture(window_, 0, 0, static_cast<int16_t>(DisplayState.ScreenWidth - 1),
                         static_cast<int16_t>(DisplayState.ScreenHeight - 1), progressive);
    }

    // The invalidations of the generator's window, as inclusive rectangles.
    std::vector<Rectangle> Invalidations() const {
        std::vector<Rectangle> out;
        for (const platform::trace::InvalidationRecord& r : platform::trace::Active()->invalidations)
            if (r.window == window_)
                out.push_back({static_cast<int16_t>(r.rect.left), static_cast<int16_t>(r.rect.top),
                               static_cast<int16_t>(r.rect.right - 1), static_cast<int16_t>(r.rect.bottom - 1)});
        return out;
    }

    testing::AssertionResult SameFrame(const std::vector<BYTE>& expected) const {
        for (size_t i = 0; i < memory_.size(); ++i) {
            if (memory_[i] != expected[i]) {
                const size_t row = i / DisplayState.RowBytes;
                return testing::AssertionFailure() << "first difference at x " << i % DisplayState.RowBytes << ", y "
                                                   << DisplayState.ScreenHeight - 1 - static_cast<long>(row)
                                                   << ": byte " << int(memory_[i]) << ", expected " << int(expected[i]);
            }
        }
        return testing::AssertionSuccess();
    }

    // Draws the picture with the reference and with the saver's generator
    // from the same seed, and checks frame, invalidations and the random
    // numbers that follow.
    void ExpectSameAsReference(const Picture& p, bool anyTopRow) {
        SCOPED_TRACE(Describe(p));
        UseFrame(p.width, p.height, p.count, p.granularity);
        if (!p.progressive) CarryTopRow(p.seed ^ 0x5A5A, anyTopRow);
        ExpectSameDrawing(p.progressive, p.seed, {});
    }

    // The same on the frame as it stands, the first random numbers fed.
    void ExpectSameDrawing(bool progressive, unsigned seed, const std::vector<int>& firstNumbers) {
        std::vector<BYTE> expected = memory_;
        clouds_reference::Trace trace;
        srand(seed);
        platform::crt::FeedRandom(firstNumbers);
        clouds_reference::DrawCloudPicture(ReferenceFrame(expected), 0, 0,
                                           static_cast<int16_t>(DisplayState.ScreenWidth - 1),
                                           static_cast<int16_t>(DisplayState.ScreenHeight - 1), progressive, trace);
        const int nextExpected = rand();

        platform::trace::Active()->clear();
        srand(seed);
        platform::crt::FeedRandom(firstNumbers);
        Draw(progressive);
        EXPECT_TRUE(SameFrame(expected));
        EXPECT_EQ(rand(), nextExpected) << "the pictures took different amounts of random numbers";
        EXPECT_EQ(Invalidations(), trace.invalidations);
    }

    CloudBackend* backend_ = nullptr;
    HWND window_ = 0;
    std::vector<BYTE> memory_;
};

// ----------------------------------------------------------- the 5 x 5 picture

TEST_F(CloudTest, WorkedFiveByFivePicture) {
    UseFrame(5, 5, 236, 10);
    std::vector<int> numbers = {10000, 20000, 30000, 5000};
    for (int d :
         {10000, -10000, 0, 5000, 12000, -12000, 4000, -4000, 8000, -8000, 2000, -2000, 14000, -14000, 6000, -6000})
        numbers.push_back(16383 + d);
    platform::crt::FeedRandom(numbers);

    Draw(true);

    const int expected[5][5] = {{78, 111, 129, 146, 155},
                                {69, 100, 120, 148, 164},
                                {65, 98, 127, 156, 182},
                                {43, 92, 130, 170, 211},
                                {39, 96, 137, 182, 234}};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(Pixel(x, y), expected[y][x] + 10) << "at (" << x << ", " << y << ")";
    EXPECT_EQ(platform::crt::FedRandomLeft(), 0u);
    EXPECT_EQ(CloudGenerator.pumpStep, 0);
    EXPECT_EQ(CloudGenerator.scale, 80);
    EXPECT_EQ(CloudGenerator.shift, 18);
    // One invalidation per quadrant and none for a pump point: there is none.
    const std::vector<Rectangle> quadrants = {{0, 0, 2, 2}, {2, 0, 4, 2}, {0, 2, 2, 4}, {2, 2, 4, 4}};
    EXPECT_EQ(Invalidations(), quadrants);
    // The pump at the end painted the last quadrant.
    RECT update;
    EXPECT_FALSE(GetUpdateRect(window_, &update, FALSE));
}

// ------------------------------------------------------------ one point

struct MidpointCase {
    const char* what;
    uint16_t count;
    int16_t scale;
    WORD shift;
    int16_t dist;
    int a, b;  // the values at the edge's ends
    int r;     // the random number drawn
    int expected;
};

TEST_F(CloudTest, DisplaceMidpointArithmetic) {
    const MidpointCase cases[] = {
        {"a negative displacement is floored", 236, 80, 18, 4, 155, 234, 16383 - 10000, 182},
        {"a positive one is truncated", 236, 80, 18, 4, 78, 155, 16383 + 10000, 129},
        {"an average of x.5 rounds up", 236, 0, 18, 4, 3, 4, 0, 4},
        {"at or below 0 gives 1", 236, 800, 18, 4, 1, 1, 0, 1},
        {"count or more gives count - 1", 236, 800, 18, 4, 234, 234, 32767, 235},
        {"granularity 0 is the plain average", 236, 0, 18, 600, 3, 200, 32767, 102},
        {"the product wraps at 32 bits", 236, 26 * 8, 18, 640, 100, 100, 32767, 1},
        {"just below the wrap it does not", 236, 26 * 8, 18, 600, 100, 100, 32767, 235},
        {"sixteen colours", 16, 80, 22, 4, 7, 9, 32767, 9},
        {"two colours are always 1", 2, 800, 25, 600, 1, 1, 0, 1},
        {"one colour is always 0", 1, 800, 25, 600, 0, 0, 32767, 0},
    };
    for (const MidpointCase& c : cases) {
        SCOPED_TRACE(c.what);
        UseFrame(641, 1, c.count, 1);
        CloudGenerator.scale = c.scale;
        CloudGenerator.shift = c.shift;
        PutCloudValue(0, 0, static_cast<int16_t>(c.a));
        PutCloudValue(c.dist, 0, static_cast<int16_t>(c.b));
        platform::crt::FeedRandom({c.r});
        DisplaceMidpoint(0, 0, static_cast<int16_t>(c.dist / 2), 0, c.dist, 0);
        EXPECT_EQ(GetCloudValue(static_cast<int16_t>(c.dist / 2), 0), c.expected);
        EXPECT_EQ(platform::crt::FedRandomLeft(), 0u);
    }
}

TEST_F(CloudTest, PointsOutsideTheFrameReadZeroAndAreNotWritten) {
    UseFrame(3, 2, 236, 10);
    PutCloudValue(-1, 0, 50);
    PutCloudValue(3, 0, 50);
    PutCloudValue(0, 2, 50);
    PutCloudValue(0, -1, 50);
    for (BYTE b : memory_) EXPECT_TRUE(b == 10 || b == kPadding);
    memory_[Offset(3, 0)] = 99;  // the padding right of the top row
    EXPECT_EQ(GetCloudValue(3, 0), 0);
    EXPECT_EQ(GetCloudValue(-1, 1), 0);
}

// The same 3 x 3 rectangle through the general form (fed numbers) and the
// fast one (the generator's own).
TEST_F(CloudTest, CentreIsNeitherDisplacedNorClamped) {
    for (bool fed : {true, false}) {
        SCOPED_TRACE(fed ? "fed numbers" : "the generator's numbers");
        UseFrame(3, 3, 236, 100);
        CloudGenerator.pumpStep = 100;
        CloudGenerator.scale = 800;
        CloudGenerator.shift = 18;
        // Corners 0, 0, 0 and 1; the edge midpoints already set.
        PutCloudValue(0, 2, 1);
        for (auto [x, y] : {std::pair{1, 0}, {2, 1}, {1, 2}, {0, 1}})
            PutCloudValue(static_cast<int16_t>(x), static_cast<int16_t>(y), 50);
        platform::crt::Reset();  // no fed number left from the round before
        srand(77);
        if (fed) platform::crt::FeedRandom({32767});
        SubdivideQuadrant(0, 0, 2, 2);
        EXPECT_EQ(Value(1, 1), 0);
        EXPECT_EQ(Value(1, 0), 50);
        if (fed) {
            EXPECT_EQ(platform::crt::FedRandomLeft(), 1u) << "no number is drawn for a centre";
        } else {
            unsigned state = 0;
            ASSERT_NE(crt_get_rand_state(&state), 0);
            EXPECT_EQ(state, 77u) << "no number is drawn for a centre";
        }
    }
}

struct ShiftCase {
    uint16_t count;
    WORD shift;
    int cornerFromHighest;  // the corner value of random number 32767
};

TEST_F(CloudTest, DisplacementShiftAndCornerValuesByColourCount) {
    const ShiftCase cases[] = {
        {236, 18, 18}, {17, 18, 3}, {16, 22, 15}, {5, 22, 3}, {4, 24, 3}, {3, 24, 0}, {2, 25, 1}, {1, 25, 0},
    };
    for (const ShiftCase& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        UseFrame(5, 5, c.count, 10);
        platform::crt::FeedRandom({32767, 0});
        Draw(true);
        EXPECT_EQ(CloudGenerator.shift, c.shift);
        // (0, 0) is drawn first, (4, 0) second; a corner is set before any
        // midpoint, and a set one stays.
        EXPECT_EQ(Value(0, 0), c.cornerFromHighest);
        EXPECT_EQ(Value(4, 0), c.count == 1 ? 0 : 1);
    }
}

TEST_F(CloudTest, CornerValuesFoldOntoZeroWithTwoHundredThirtySixColours) {
    // t + 1 runs up to 254 and folds 236 .. 254 onto 0 .. 18: 236 of the
    // 32768 random numbers give 0, and none gives 235.
    UseFrame(5, 5, 236, 10);
    CloudGenerator.shift = 18;
    std::vector<int> every(32768);
    for (int r = 0; r < 32768; ++r) every[r] = r;
    platform::crt::FeedRandom(every);
    std::vector<int> times(236);
    for (int r = 0; r < 32768; ++r) {
        const int v = RandomCornerValue();
        ASSERT_TRUE(v >= 0 && v < 236) << "r " << r;
        times[v]++;
        if (r == 30207) {
            EXPECT_EQ(v, 234);
        }
        if (r == 30208) {
            EXPECT_EQ(v, 0) << "the first number to fold";
        }
    }
    EXPECT_EQ(times[0], 236);
    EXPECT_EQ(times[235], 0);
}

TEST_F(CloudTest, GranularityZeroDependsOnlyOnTheCorners) {
    std::vector<std::vector<BYTE>> pictures;
    for (uint16_t granularity : {0, 0, 1}) {
        UseFrame(65, 33, 236, granularity);
        srand(static_cast<unsigned>(pictures.size()) * 1000 + 1);
        platform::crt::FeedRandom({100, 9000, 20000, 32000});
        Draw(true);
        pictures.push_back(memory_);
    }
    EXPECT_EQ(pictures[0], pictures[1]) << "the displacements drew on the random numbers";
    EXPECT_NE(pictures[0], pictures[2]);
    // The top edge's midpoint is the plain average of the two top corners.
    UseFrame(65, 33, 236, 0);
    platform::crt::FeedRandom({100, 9000, 20000, 32000});
    Draw(true);
    EXPECT_EQ(Value(32, 0), (Value(0, 0) + Value(64, 0) + 1) >> 1);
}

// ------------------------------------------------ pump points and invalidations

TEST_F(CloudTest, TwelvePumpPointsOnUsualScreenWidths) {
    const std::array<std::pair<int16_t, int16_t>, 4> screens = {{{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}};
    for (auto [width, height] : screens) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        UseFrame(width, height, 236, 20);
        srand(4242);
        Draw(true);
        EXPECT_EQ(CloudGenerator.pumpStep, width / 8);
        // Each pump point invalidates the top-left quarter of its rectangle,
        // each quadrant itself once it is done.
        const std::vector<Rectangle> made = Invalidations();
        ASSERT_EQ(made.size(), 12u + 4u);
        for (const Rectangle& r : made) {
            if (r[2] - r[0] < width / 2 - 1) {
                EXPECT_EQ(r[2] - r[0], width / 8) << "a pump point's quarter spans pumpStep";
            }
        }
        if (width == 640) {
            // The first pump point splits (159, 0)-(319, 119).
            const Rectangle firstQuarter = {159, 0, 239, 59};
            EXPECT_EQ(made[0], firstQuarter);
        }
    }
}

TEST_F(CloudTest, ContinueModeInvalidatesNothing) {
    UseFrame(640, 480, 236, 20);
    CarryTopRow(3, false);
    srand(99);
    Draw(false);
    EXPECT_TRUE(Invalidations().empty());
}

TEST_F(CloudTest, ContinueModeKeepsTheTopRowAndWritesEveryOtherPixelOnce) {
    UseFrame(640, 480, 236, 50);
    CarryTopRow(17, false);
    const std::vector<BYTE> before = memory_;

    std::vector<BYTE> expected = memory_;
    clouds_reference::Trace trace;
    trace.writes.assign(memory_.size(), 0);
    srand(5);
    clouds_reference::DrawCloudPicture(ReferenceFrame(expected), 0, 0, 639, 479, false, trace);
    srand(5);
    Draw(false);

    EXPECT_TRUE(SameFrame(expected));
    for (int x = 0; x < 640; ++x) {
        ASSERT_EQ(Pixel(x, 0), before[Offset(x, 0)]) << "top row changed at x " << x;
        ASSERT_EQ(trace.writes[Offset(x, 0)], 0u);
    }
    for (int y = 1; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(trace.writes[Offset(x, y)], 1u) << "at (" << x << ", " << y << ")";
}

// A stop raised before the draw is seen at the first pump point; each
// quadrant then ends at its own first one.
TEST_F(CloudTest, StopEndsEachQuadrantAtItsFirstPumpPoint) {
    // Narrow frames put the pump points among the smallest rectangles.
    for (auto [width, height] : {std::pair<int16_t, int16_t>{640, 480}, {64, 48}, {45, 30}, {12, 40}}) {
        for (bool progressive : {true, false}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) +
                         (progressive ? ", progressive" : ", continue"));
            UseFrame(width, height, 236, 30);
            if (!progressive) CarryTopRow(8, false);
            std::vector<BYTE> expected = memory_;
            clouds_reference::Trace trace;
            trace.stopAtPumpPoints = true;
            srand(11);
            clouds_reference::DrawCloudPicture(ReferenceFrame(expected), 0, 0, static_cast<int16_t>(width - 1),
                                               static_cast<int16_t>(height - 1), progressive, trace);

            srand(11);
            DisplayState.StopFlag = TRUE;
            Draw(progressive);
            EXPECT_TRUE(SameFrame(expected));
            EXPECT_EQ(Invalidations(), trace.invalidations);
            EXPECT_EQ(RegionStack.top, -1);
            int unset = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) unset += Value(x, y) == 0;
            EXPECT_GT(unset, width * height / 2) << "the picture went on after the stop";
        }
    }
}

// ------------------------------------------------------------------ seeding

TEST_F(CloudTest, OnlyTheFirstPictureSeedsTheRandomSource) {
    CloudGenerator.needsSeed = TRUE;
    const unsigned seconds = static_cast<unsigned>(kStartOfTime / 1000);

    UseFrame(33, 17, 236, 40);
    std::vector<BYTE> expected = memory_;
    clouds_reference::Trace trace;
    srand(seconds & 0xFFFF);
    clouds_reference::DrawCloudPicture(ReferenceFrame(expected), 0, 0, 32, 16, true, trace);
    const int afterFirst = rand();

    srand(12345);  // whatever came before is replaced by the seed from the clock
    Draw(true);
    EXPECT_TRUE(SameFrame(expected));
    EXPECT_FALSE(CloudGenerator.needsSeed);
    EXPECT_EQ(rand(), afterFirst);

    // The second picture goes on with the sequence as it stands.
    backend_->wallClock += 5000;
    UseFrame(33, 17, 236, 40);
    expected = memory_;
    srand(777);
    clouds_reference::DrawCloudPicture(ReferenceFrame(expected), 0, 0, 32, 16, true, trace);
    srand(777);
    Draw(true);
    EXPECT_TRUE(SameFrame(expected));
}

// ------------------------------------------------------------- SkewedRandom

struct SkewedCase {
    int16_t lo, hi, towards;
    int kFirst, kLast;  // k = (r mod 100) + 1
    int16_t expected;
};

TEST_F(CloudTest, SkewedRandomTable) {
    const SkewedCase cases[] = {
        {1, 100, 1, 1, 1, 100},      {1, 100, 1, 2, 2, 50},        {1, 100, 1, 3, 3, 33},
        {1, 100, 1, 4, 4, 25},       {1, 100, 1, 5, 5, 20},        {1, 100, 1, 10, 10, 10},
        {1, 100, 1, 26, 33, 3},      {1, 100, 1, 34, 50, 2},       {1, 100, 1, 51, 100, 1},
        {0, 100, 0, 1, 1, 100},      {0, 100, 0, 2, 2, 49},        {0, 100, 0, 3, 3, 32},
        {0, 100, 0, 4, 4, 24},       {0, 100, 0, 5, 5, 19},        {0, 100, 0, 10, 10, 9},
        {0, 100, 0, 26, 33, 2},      {0, 100, 0, 34, 50, 1},       {0, 100, 0, 51, 100, 0},
        {10, 255, 255, 1, 1, 10},    {10, 255, 255, 2, 2, 134},    {10, 255, 255, 3, 3, 175},
        {10, 255, 255, 4, 4, 196},   {10, 255, 255, 5, 5, 208},    {10, 255, 255, 10, 10, 233},
        {10, 255, 255, 56, 71, 254}, {10, 255, 255, 72, 100, 255},
    };
    for (const SkewedCase& c : cases) {
        for (int k = c.kFirst; k <= c.kLast; ++k) {
            // The same k from a small and from a large random number.
            for (int r : {k - 1, 32700 + k - 1 <= 32767 ? 32700 + k - 1 : 32600 + k - 1}) {
                platform::crt::FeedRandom({r});
                EXPECT_EQ(SkewedRandom(c.lo, c.hi, c.towards), c.expected)
                    << "lo " << c.lo << ", hi " << c.hi << ", towards " << c.towards << ", k " << k << ", r " << r;
            }
        }
    }
    // With lo 1 the result is exactly 100 / k.
    for (int k = 1; k <= 100; ++k) {
        platform::crt::FeedRandom({k - 1});
        EXPECT_EQ(SkewedRandom(1, 100, 1), 100 / k) << "k " << k;
    }
}

// ---------------------------------------------- the fast generator and the plain one

TEST_F(CloudTest, SameAsThePlainGenerator) {
    // Thin frames are kept short: once one side can no longer be halved,
    // the subdivision visits each point of the other again and again.
    const std::array<std::pair<int16_t, int16_t>, 20> sizes = {{
        {5, 5},   {1, 1},    {2, 2},   {3, 7},   {7, 3},     {2, 9},   {16, 16}, {15, 40},  {24, 24},   {37, 23},
        {64, 64}, {101, 67}, {1, 300}, {3, 500}, {17, 1000}, {500, 1}, {700, 2}, {1000, 3}, {641, 479}, {1920, 1080},
    }};
    const uint16_t counts[] = {236, 16, 4, 2, 1};
    const uint16_t granularities[] = {0, 1, 26, 100, 65535};
    unsigned seed = 1;
    for (auto [width, height] : sizes) {
        const bool large = width * height > 100000;
        for (uint16_t count : counts) {
            for (uint16_t granularity : granularities) {
                for (bool progressive : {true, false}) {
                    seed = seed * 69069u + 12345u;
                    // The large frames take every count and granularity, but
                    // not every pairing of them.
                    if (large && (seed >> 16) % 3 != 0 && !(count == 236 && granularity == 26)) continue;
                    ExpectSameAsReference({width, height, count, granularity, progressive, seed >> 8},
                                          (seed >> 4) % 2 == 0);
                    if (HasFailure()) return;
                }
            }
        }
    }
}

TEST_F(CloudTest, SameAsThePlainGeneratorOnManySeeds) {
    // Granularities past 100 too, whose scale reaches the ends of 16 bits:
    // 4095 and 4096 give 32760 and -32768.
    const uint16_t large[] = {4095, 4096, 4097, 8191, 12345, 32768, 40000};
    for (unsigned seed = 0; seed < 200; ++seed) {
        const uint16_t granularity = seed % 3 == 0 ? large[seed / 3 % 7] : static_cast<uint16_t>(seed % 101);
        ExpectSameAsReference({160, 120, 236, granularity, seed % 2 == 0, seed * 2654435761u}, seed % 4 == 1);
    }
}

// The screens the benchmarks time and the usual others, where the draws
// made ahead are refilled many times over: the run time's whole state
// afterwards must be the plain generator's, not only its next number. (At
// 1024 x 768 and 1280 x 1024 a quadrant's rectangles at one depth are all
// of one width, elsewhere of two.)
TEST_F(CloudTest, SameStateAfterLargeScreens) {
    for (auto [width, height] :
         {std::pair<int16_t, int16_t>{1920, 1080}, {3840, 2160}, {1024, 768}, {1280, 1024}, {1366, 768}, {2560, 1440}})
        for (uint16_t granularity : {10, 100, 127, 128})
            for (bool progressive : {true, false}) {
                const Picture p{width, height, 236, granularity, progressive, 77u + granularity};
                SCOPED_TRACE(Describe(p));
                UseFrame(p.width, p.height, p.count, p.granularity);
                if (!progressive) CarryTopRow(p.seed ^ 0x5A5A, false);
                std::vector<BYTE> expected = memory_;
                clouds_reference::Trace trace;
                srand(p.seed);
                clouds_reference::DrawCloudPicture(ReferenceFrame(expected), 0, 0, static_cast<int16_t>(width - 1),
                                                   static_cast<int16_t>(height - 1), progressive, trace);
                unsigned int expectedState = 0, state = 0;
                ASSERT_NE(crt_get_rand_state(&expectedState), 0);
                srand(p.seed);
                Draw(progressive);
                ASSERT_NE(crt_get_rand_state(&state), 0);
                EXPECT_TRUE(SameFrame(expected));
                EXPECT_EQ(state, expectedState);
            }
}

// Frames in which a set point can hold value 0, or a byte lies below the
// first usable entry: every test of a point must then be made.
TEST_F(CloudTest, SameAsThePlainGeneratorOnUnusualFrames) {
    constexpr int kFoldsToZero = 30208;  // a corner value of 0 with 236 colours
    struct Unusual {
        const char* what;
        bool progressive;
        std::vector<int> firstNumbers;
        std::function<void(CloudTest&)> prepare;
    };
    const std::vector<Unusual> cases = {
        {"the top left corner is 0", true, {kFoldsToZero}, nullptr},
        {"every corner is 0", true, {kFoldsToZero, kFoldsToZero, kFoldsToZero, kFoldsToZero}, nullptr},
        {"the bottom corners are 0",
         false,
         {kFoldsToZero, kFoldsToZero},
         [](CloudTest& t) { t.CarryTopRow(3, false); }},
        {"unset holes in the top row",
         false,
         {},
         [](CloudTest& t) {
             t.CarryTopRow(4, false);
             for (int x = 0; x < DisplayState.ScreenWidth; x += 7)
                 t.Pixel(x, 0) = static_cast<BYTE>(DisplayState.FirstUsable);
             t.Pixel(DisplayState.ScreenWidth - 1, 0) = static_cast<BYTE>(DisplayState.FirstUsable);
         }},
        {"bytes below the first entry amid the cleared frame",
         true,
         {},
         [](CloudTest& t) {
             for (int y = 5; y < DisplayState.ScreenHeight; y += 11)
                 for (int x = 3; x < DisplayState.ScreenWidth; x += 13)
                     t.Pixel(x, y) = static_cast<BYTE>((x * y) % DisplayState.FirstUsable);
         }},
        {"bytes above the last entry amid the cleared frame",
         true,
         {},
         [](CloudTest& t) {
             for (int y = 2; y < DisplayState.ScreenHeight; y += 5)
                 for (int x = 1; x < DisplayState.ScreenWidth; x += 3)
                     t.Pixel(x, y) = static_cast<BYTE>(250 + (x + y) % 6);
         }},
    };
    for (const Unusual& c : cases) {
        for (auto [width, height] : {std::pair<int16_t, int16_t>{161, 97}, {640, 480}}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(width) + " x " + std::to_string(height));
            UseFrame(width, height, 236, 12);
            if (c.prepare) c.prepare(*this);
            ExpectSameDrawing(c.progressive, 77, c.firstNumbers);
        }
    }

    // One set byte amid the cleared frame, in each stretch of a row that the
    // look at the frame before a picture reads at its own pace (64 bytes a
    // step, then 16, then one).
    for (int x : {3, 140, 160}) {
        SCOPED_TRACE("one set byte in column " + std::to_string(x));
        UseFrame(161, 97, 236, 12);
        Pixel(x, 50) = static_cast<BYTE>(DisplayState.FirstUsable + 40);
        ExpectSameDrawing(true, 77, {});
    }

    // Bands of usable entries whose last byte lies at or past 255: with the
    // second, edge values wrap round to the bytes below the band.
    for (auto [first, count] : {std::pair<int16_t, uint16_t>{200, 56}, {201, 56}, {250, 200}}) {
        SCOPED_TRACE("first " + std::to_string(first) + ", count " + std::to_string(count));
        UseFrame(161, 97, count, 30);
        DisplayState.FirstUsable = first;
        std::fill(memory_.begin(), memory_.end(), static_cast<BYTE>(first));
        ExpectSameDrawing(true, 5, {});
    }
}

// The general form, which takes fed numbers, against the reference on the
// generator's own numbers fed in.
TEST_F(CloudTest, FedNumbersGiveTheGeneratorsPicture) {
    for (const Picture& p : {Picture{641, 479, 236, 26, true, 31}, Picture{37, 23, 1, 5, false, 32},
                             Picture{3, 7, 16, 100, true, 33}, Picture{200, 9, 4, 65535, false, 34}}) {
        SCOPED_TRACE(Describe(p));
        UseFrame(p.width, p.height, p.count, p.granularity);
        if (!p.progressive) CarryTopRow(p.seed, true);
        std::vector<BYTE> expected = memory_;
        clouds_reference::Trace trace;
        srand(p.seed);
        clouds_reference::DrawCloudPicture(ReferenceFrame(expected), 0, 0, static_cast<int16_t>(p.width - 1),
                                           static_cast<int16_t>(p.height - 1), p.progressive, trace);

        // Every point of a one-colour picture stays unset and is drawn again
        // and again: feed plenty.
        srand(p.seed);
        std::vector<int> numbers(static_cast<size_t>(p.width) * p.height * 8 + 100);
        for (int& n : numbers) n = rand();
        platform::crt::FeedRandom(numbers);
        Draw(p.progressive);
        EXPECT_TRUE(SameFrame(expected));
        EXPECT_EQ(Invalidations(), trace.invalidations);
        platform::crt::FeedRandom({});
    }
}

// -------------------------------------------------------------- bad frames

TEST_F(CloudTest, RegionBeyondTheFrameWritesOnlyInsideIt) {
    UseFrame(19, 10, 236, 30);
    std::vector<BYTE> expected = memory_;
    clouds_reference::Trace trace;
    srand(21);
    clouds_reference::DrawCloudPicture(ReferenceFrame(expected), -5, -3, 30, 14, true, trace);
    srand(21);
    DrawCloudPicture(window_, -5, -3, 30, 14, TRUE);
    EXPECT_TRUE(SameFrame(expected));
    for (int y = 0; y < 10; ++y) EXPECT_EQ(memory_[Offset(19, y)], kPadding);
}

TEST_F(CloudTest, FrameNotInsideItsMemoryIsNotDrawn) {
    UseFrame(64, 48, 236, 30);
    const std::vector<BYTE> cleared = memory_;

    // A frame memory block one byte short of the frame.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 64 * 48 - 1);
    ASSERT_NE(block, 0);
    DisplayState.FrameBufferHandle = block;
    srand(1);
    Draw(true);
    EXPECT_EQ(memory_, cleared);
    GlobalFree(block);
    DisplayState.FrameBufferHandle = 0;

    // Rows shorter than the frame is wide.
    DisplayState.RowBytes = 63;
    Draw(true);
    EXPECT_EQ(memory_, cleared);
    DisplayState.RowBytes = 64;

    // No frame memory at all.
    DisplayState.FrameBuffer = nullptr;
    Draw(true);
    DisplayState.FrameBuffer = memory_.data();

    // Regions turned inside out or past the 16-bit midpoints.
    DrawCloudPicture(window_, 10, 0, 5, 47, TRUE);
    DrawCloudPicture(window_, 0, 0, 63, -1, TRUE);
    DrawCloudPicture(window_, 0, 0, 20000, 47, TRUE);
    EXPECT_EQ(memory_, cleared);
}

}  // namespace
