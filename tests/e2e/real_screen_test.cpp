// The saver on a real X screen, full screen: its first picture is the
// headless run's picture pixel for pixel, and it ends on input exactly as the
// screen saver library's rules say.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "e2e/pictures.h"
#include "e2e/x_intruder.h"
#include "e2e/x_server.h"
#include "e2e/x_window.h"
#include "support/child_process.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test_support::ChildProcess;
using test_support::RunResult;

// The saver ends within a second of input that ends it.
constexpr auto endLimit = 1s;

class RealScreen : public testing::Test {
protected:
    void SetUp() override {
        SELVANE_E2E_X_SCREEN(x);
        ASSERT_TRUE(fs::exists(saverPath)) << saverPath << " is not built";
        ASSERT_TRUE(Installed({"xdotool", "xwd"}));
        display_ = x.display;
        windir_ = NewWindowsDirectory("real");
    }

    void TearDown() override {
        saver_.reset();
        ShowLogOnFailure("the saver", windir_ + "/saver.log");
    }

    // A private Windows directory holding the settings that keep the first
    // picture on the screen.
    std::string NewWindowsDirectory(const std::string& name) {
        const TempDirectory& dir = directories_.emplace_back(name + "-" + std::to_string(directories_.size()));
        std::ofstream(dir / "control.ini") << holdingSettings;
        return dir.string();
    }

    test_support::EnvironmentChanges Environment(const std::string& windir) const {
        return ScreenEnvironment(display_, windir);
    }

    // xdotool with these arguments, separated by spaces, run to its end.
    RunResult Xdotool(const std::string& arguments) const { return Tool(Environment(windir_), "xdotool", arguments); }

    std::unique_ptr<ChildProcess> StartSaver(const std::string& windir, const std::vector<std::string>& options = {},
                                             const std::string& log = "saver.log") {
        std::vector<std::string> argv{saverPath, "/s", std::string("--start-time=") + startTime};
        argv.insert(argv.end(), options.begin(), options.end());
        auto saver = std::make_unique<ChildProcess>(argv, Environment(windir), windir + "/" + log);
        EXPECT_TRUE(saver->started());
        return saver;
    }

    // Waits until the saver's window is on the screen.
    ::testing::AssertionResult WaitForSaverWindow(ChildProcess& saver) {
        return WaitForWindow(Environment(windir_), "^selvane\\.scr$", saver);
    }

    ::testing::AssertionResult Screenshot(Picture& picture) { return e2e::Screenshot(Environment(windir_), picture); }

    // The picture of a headless run with the same start time, size and kind.
    ::testing::AssertionResult HeadlessPicture(const std::string& kind, int width, int height, Picture& picture) {
        return e2e::HeadlessPicture(NewWindowsDirectory("headless-" + kind), width, height, picture,
                                    {"--display=" + kind});
    }

    std::string display_;
    std::string windir_;
    std::list<TempDirectory> directories_;
    std::unique_ptr<ChildProcess> saver_;
};

// --------------------------------------------------------- the first picture

class FirstPicture : public RealScreen, public testing::WithParamInterface<const char*> {};

TEST_P(FirstPicture, IsTheHeadlessSnapshotPixelForPixel) {
    const std::string kind = GetParam();
    Picture before;
    ASSERT_TRUE(Screenshot(before));
    Picture expected;
    ASSERT_TRUE(HeadlessPicture(kind, before.width, before.height, expected));

    saver_ = StartSaver(windir_, {"--display=" + kind});
    // The picture grows part by part; it is done when the screen shows it.
    EXPECT_TRUE(ComesToShow(
        expected, [&](Picture& shown) { return Screenshot(shown); }, *saver_))
        << "on " << kind;
}

INSTANTIATE_TEST_SUITE_P(DisplayKinds, FirstPicture, testing::Values("palette256", "truecolor", "colors16"),
                         [](const auto& info) { return std::string(info.param); });

// ----------------------------------------------------------- ending on input

struct Move {
    int dx, dy;
    bool ends;
};

class MouseMove : public RealScreen, public testing::WithParamInterface<Move> {};

TEST_P(MouseMove, EndsTheSaverFromFourPixelsOn) {
    const Move move = GetParam();
    saver_ = StartSaver(windir_);
    ASSERT_TRUE(WaitForSaverWindow(*saver_));
    ASSERT_TRUE(Succeeded(Xdotool("mousemove_relative -- " + std::to_string(move.dx) + " " + std::to_string(move.dy))));
    const auto code = saver_->waitForExit(move.ends ? endLimit : endLimit + 500ms);
    if (move.ends) {
        ASSERT_TRUE(code.has_value()) << "a move of " << move.dx << ", " << move.dy << " did not end the saver";
        EXPECT_EQ(*code, 0);
    } else {
        EXPECT_FALSE(code.has_value()) << "a move of " << move.dx << ", " << move.dy << " ended the saver";
    }
}

INSTANTIATE_TEST_SUITE_P(Distances, MouseMove,
                         testing::Values(Move{3, 0, false}, Move{-1, 2, false}, Move{4, 0, true}, Move{-2, -2, true},
                                         Move{0, 25, true}));

// --window: the saver in an ordinary window, which the pointer may cross.
struct WindowAction {
    const char* xdotool;
    bool ends;
};

class WindowMode : public RealScreen, public testing::WithParamInterface<WindowAction> {};

TEST_P(WindowMode, EndsOnAKeyOrAClickButNotOnAMove) {
    const WindowAction action = GetParam();
    // In the middle of the screen, under the pointer.
    saver_ = StartSaver(windir_, {"--window=640x480"});
    ASSERT_TRUE(WaitForSaverWindow(*saver_));
    ASSERT_TRUE(Succeeded(Xdotool(action.xdotool)));
    const auto code = saver_->waitForExit(action.ends ? endLimit : endLimit + 500ms);
    if (action.ends) {
        ASSERT_TRUE(code.has_value()) << "xdotool " << action.xdotool << " did not end the saver";
        EXPECT_EQ(*code, 0);
    } else {
        EXPECT_FALSE(code.has_value()) << "xdotool " << action.xdotool << " ended the saver";
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, WindowMode,
                         testing::Values(WindowAction{"mousemove_relative -- 60 40", false},
                                         WindowAction{"click 1", true}, WindowAction{"key space", true}));

TEST_F(RealScreen, AKeyEndsTheSaver) {
    saver_ = StartSaver(windir_);
    ASSERT_TRUE(WaitForSaverWindow(*saver_));
    ASSERT_TRUE(Succeeded(Xdotool("key a")));
    const auto code = saver_->waitForExit(endLimit);
    ASSERT_TRUE(code.has_value()) << "a key did not end the saver";
    EXPECT_EQ(*code, 0);
}

// The key or button that ends the saver, held down a while: the saver's
// window keeps the keyboard and the pointer until it is released, so that
// the release never reaches the program underneath, here xev's window
// under the pointer. (Without a window manager nothing has the keyboard
// once the saver's window is gone; there only the pointer's window shows
// what a release that came too late would reach.)
struct EndingInput {
    const char *press, *release;
    const char* events;  // what xev writes for its release
};

class HeldInput : public RealScreen, public testing::WithParamInterface<EndingInput> {};

TEST_P(HeldInput, IsReleasedBeforeTheSaverGoes) {
    const EndingInput input = GetParam();
    ASSERT_TRUE(Installed({"xev"}));
    ChildProcess xev({"xev", "-geometry", "1024x768+0+0", "-event", "keyboard", "-event", "button"},
                     Environment(windir_), windir_ + "/xev.log");
    Eventually(windowLimit, 50ms, [&] { return !Xdotool("search --onlyvisible --name ^Event\\sTester$").out.empty(); });
    ASSERT_TRUE(Succeeded(Xdotool("mousemove 500 400")));
    const auto xevSaw = [&] {
        std::ifstream log(windir_ + "/xev.log");
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    };

    saver_ = StartSaver(windir_);
    ASSERT_TRUE(WaitForSaverWindow(*saver_));
    ASSERT_TRUE(Succeeded(Xdotool(input.press)));
    EXPECT_FALSE(saver_->waitForExit(500ms).has_value()) << "the saver went while " << input.press << " was held";
    ASSERT_TRUE(Succeeded(Xdotool(input.release)));
    const auto code = saver_->waitForExit(endLimit);
    ASSERT_TRUE(code.has_value()) << "the saver did not end on " << input.press << " and " << input.release;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(xevSaw().find(input.events), std::string::npos) << "xev saw:\n" << xevSaw();
}

INSTANTIATE_TEST_SUITE_P(Inputs, HeldInput,
                         testing::Values(EndingInput{"keydown a", "keyup a", "KeyRelease event"},
                                         EndingInput{"mousedown 1", "mouseup 1", "ButtonRelease event"}),
                         [](const auto& info) { return std::string(info.index == 0 ? "Key" : "Button"); });

// A picture on hold costs no processor time: the saver sleeps until input
// or its next timer comes.
TEST_F(RealScreen, AHeldPictureCostsNoProcessorTime) {
    saver_ = StartSaver(windir_);
    ASSERT_TRUE(WaitForSaverWindow(*saver_));
    const RunResult found = Xdotool("search --name ^selvane\\.scr$ getwindowpid");
    ASSERT_TRUE(Succeeded(found));
    const std::string pid = found.out.substr(0, found.out.find('\n'));
    // The first picture has grown by then.
    std::this_thread::sleep_for(2s);
    const auto before = CpuSeconds(std::stoi(pid));
    std::this_thread::sleep_for(3s);
    const auto after = CpuSeconds(std::stoi(pid));
    ASSERT_TRUE(before && after) << "no processor time of process " << pid;
    EXPECT_TRUE(saver_->running());
    EXPECT_LT(*after - *before, 0.05) << "the saver used " << *after - *before << " s of processor time in 3 s";
}

#ifdef SELVANE_E2E_XLIB
// How another client fares that tries to grab the keyboard and the pointer
// now: GrabSuccess, or AlreadyGrabbed while someone holds them.
struct Grabs {
    int keyboard = -1, pointer = -1;
};

Grabs ProbeGrabs(const std::string& display) {
    Grabs grabs;
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return grabs;
    const Window root = DefaultRootWindow(x);
    grabs.keyboard = XGrabKeyboard(x, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    grabs.pointer = XGrabPointer(x, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                 CurrentTime);
    // Closing lets go of what the probe took.
    XCloseDisplay(x);
    return grabs;
}

// A protected saver on the screen: the password set as a user would, with
// "/a" (2102 and 2103: its new password, typed twice), on a headless
// screen, and the saver's window shown, with nobody holding the input
// before it.
class ProtectedSaver : public RealScreen {
protected:
    void SetUp() override {
        RealScreen::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::ofstream(windir_ + "/events") << "2 click-id 2102\n2.1 type right-one\n2.3 click-id 2103\n"
                                              "2.4 type right-one\n3 key RETURN\n";
        ASSERT_TRUE(Succeeded(test_support::RunProgram(
            {saverPath, "/a", "--headless=640x480", "--events=" + windir_ + "/events"},
            {.environment = {{"WINDIR", windir_}, {"DISPLAY", std::nullopt}}, .timeout = toolLimit})));
        ASSERT_EQ(ProbeGrabs(display_).keyboard, GrabSuccess) << "someone holds the keyboard of " << display_;
        saver_ = StartSaver(windir_);
        ASSERT_TRUE(WaitForSaverWindow(*saver_));
        const RunResult found = Xdotool("search --name ^selvane\\.scr$");
        ASSERT_TRUE(Succeeded(found));
        window_ = static_cast<Window>(std::stoul(found.out));
    }

    // The right password, typed once the prompt is up: it ends the saver.
    ::testing::AssertionResult EndsOnThePassword() {
        if (auto typed = Succeeded(Xdotool("type --delay 20 right-one")); !typed) return typed;
        if (auto typed = Succeeded(Xdotool("key Return")); !typed) return typed;
        const auto code = saver_->waitForExit(5s);
        if (!code) return ::testing::AssertionFailure() << "the right password did not end the saver";
        if (*code != 0) return ::testing::AssertionFailure() << "the saver ended with " << *code;
        return ::testing::AssertionSuccess();
    }

    // The saver's window is mapped and above every other window.
    ::testing::AssertionResult OnTop() const {
        Display* x = XOpenDisplay(display_.c_str());
        if (!x) return ::testing::AssertionFailure() << "no connection to " << display_;
        XWindowAttributes attributes;
        const bool viewable = XGetWindowAttributes(x, window_, &attributes) && attributes.map_state == IsViewable;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
        const Window top = count > 0 ? children[count - 1] : 0;
        if (children) XFree(children);
        XCloseDisplay(x);
        if (!viewable) return ::testing::AssertionFailure() << "the saver's window is not mapped";
        if (top != window_) return ::testing::AssertionFailure() << "window 0x" << std::hex << top << " is over it";
        return ::testing::AssertionSuccess();
    }

    Window window_ = 0;
};

// It holds the keyboard, as a screen locker does, until the right password
// typed into its prompt ends it; then the keyboard is free.
TEST_F(ProtectedSaver, HoldsTheKeyboardUntilTheRightPassword) {
    EXPECT_EQ(ProbeGrabs(display_).keyboard, AlreadyGrabbed) << "the protected saver does not hold the keyboard";
    ASSERT_TRUE(Succeeded(Xdotool("key a")));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(EndsOnThePassword());
    EXPECT_EQ(ProbeGrabs(display_).keyboard, GrabSuccess) << "the keyboard is still held after the saver ended";
}

// What another client does to the saver's window: it takes the focus to a
// window of its own, unmaps the saver's window, or maps a window over it.
// The saver holds the keyboard and the pointer all the same, and its window
// is on top again.
enum class Intrusion { focusTaken, unmapped, coveredOver };

const char* NameOf(Intrusion intrusion) {
    switch (intrusion) {
    case Intrusion::focusTaken: return "FocusTaken";
    case Intrusion::unmapped: return "Unmapped";
    case Intrusion::coveredOver: return "CoveredOver";
    }
    return "";
}
void PrintTo(Intrusion intrusion, std::ostream* out) { *out << NameOf(intrusion); }

class ProtectedSaverIntruded : public ProtectedSaver, public testing::WithParamInterface<Intrusion> {};

TEST_P(ProtectedSaverIntruded, KeepsTheInputAndStaysOnTop) {
    std::unique_ptr<TestWindow> other;
    switch (GetParam()) {
    case Intrusion::focusTaken:
        other = std::make_unique<TestWindow>(display_, 0, 0, 100, 100);
        ASSERT_TRUE(other->made());
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(Succeeded(Xdotool("windowfocus " + other->id())));
        break;
    case Intrusion::unmapped: {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window_));
        ASSERT_TRUE(Succeeded(Xdotool(std::string("windowunmap ") + id)));
        break;
    }
    case Intrusion::coveredOver:
        other = std::make_unique<TestWindow>(display_, 0, 0, 1024, 768);
        ASSERT_TRUE(other->made());
        break;
    }
    // SDL takes a focus change in only after a fifth of a second.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(saver_->running()) << "the saver ended";
    const Grabs grabs = ProbeGrabs(display_);
    EXPECT_EQ(grabs.keyboard, AlreadyGrabbed) << "another client can take the keyboard";
    EXPECT_EQ(grabs.pointer, AlreadyGrabbed) << "another client can take the pointer";
    EXPECT_TRUE(OnTop());
    EXPECT_TRUE(Succeeded(Xdotool("key a")));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(EndsOnThePassword());
}

INSTANTIATE_TEST_SUITE_P(Intrusions, ProtectedSaverIntruded,
                         testing::Values(Intrusion::focusTaken, Intrusion::unmapped, Intrusion::coveredOver),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// The saver's window as it is now, mapped: the one the saver had, or the one
// it made again; 0 when none is.
Window ShownSaverWindow(const test_support::EnvironmentChanges& environment) {
    const RunResult found = Tool(environment, "xdotool", "search --onlyvisible --name ^selvane\\.scr$");
    if (!found.succeeded() || found.out.empty()) return 0;
    return static_cast<Window>(std::stoul(found.out));
}

// Where a window lies, in the root window's coordinates, and the root
// window's own size.
struct Placed {
    int x = 0, y = 0, width = 0, height = 0;
    int rootWidth = 0, rootHeight = 0;
};

Placed PlaceOf(const std::string& display, Window window) {
    Placed placed;
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return placed;
    XWindowAttributes attributes;
    Window child = 0;
    if (XGetWindowAttributes(x, window, &attributes) &&
        XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &placed.x, &placed.y, &child)) {
        placed.width = attributes.width;
        placed.height = attributes.height;
    }
    placed.rootWidth = DisplayWidth(x, DefaultScreen(x));
    placed.rootHeight = DisplayHeight(x, DefaultScreen(x));
    XCloseDisplay(x);
    return placed;
}

// Lines of the saver's log that tell of an X error.
int XErrorLines(const std::string& log) {
    std::istringstream in(ReadFileBytes(log));
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("X error") != std::string::npos) ++lines;
    return lines;
}

// A client that unmaps the saver's window and grabs the keyboard in the
// same flush gets nothing, time after time: unmapping the window frees no
// input.
TEST_F(ProtectedSaver, AnUnmapAndAGrabInOneFlushGetNoKeyboard) {
    Intruder intruder(display_);
    ASSERT_TRUE(intruder.connected());
    int got = 0;
    for (int round = 0; round < 10; ++round) {
        if (intruder.unmapAndGrabKeyboard(window_) == GrabSuccess) ++got;
        // The window is mapped again meanwhile.
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(got, 0) << "another client got the keyboard " << got << " times in 10";
    ASSERT_TRUE(saver_->running()) << "the saver ended";
    EXPECT_TRUE(OnTop());
    EXPECT_TRUE(Succeeded(Xdotool("key a")));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(EndsOnThePassword());
}

// One client takes the focus to a window of its own again and again while
// another grabs the keyboard again and again: the saver holds it without a
// moment's gap, and the keys typed while the focus is elsewhere still come
// to it, its password included.
TEST_F(ProtectedSaver, AFocusStormBesideAGrabLoopNeverGetsTheKeyboard) {
    Intruder focuser(display_), grabber(display_);
    ASSERT_TRUE(focuser.connected() && grabber.connected());
    std::thread storm([&] { focuser.takeFocusFor(8s); });
    const int got = grabber.grabKeyboardFor(4s);
    EXPECT_EQ(got, 0) << "another client got the keyboard " << got << " times in 4 s";
    EXPECT_TRUE(saver_->running()) << "the saver ended";
    EXPECT_TRUE(Succeeded(Xdotool("key a")));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(EndsOnThePassword());
    storm.join();
}

// What another client does to the end of the saver's window: it destroys
// it (xdotool windowclose), or hides it in an unmapped window of its own.
enum class WindowFate { destroyed, hiddenInside };

const char* NameOf(WindowFate fate) { return fate == WindowFate::destroyed ? "Destroyed" : "HiddenInside"; }
void PrintTo(WindowFate fate, std::ostream* out) { *out << NameOf(fate); }

void Befall(Intruder& intruder, WindowFate fate, Window window) {
    if (fate == WindowFate::destroyed)
        intruder.destroy(window);
    else
        intruder.hideInside(window);
}

class ProtectedSaverWindowTaken : public ProtectedSaver, public testing::WithParamInterface<WindowFate> {};

// A protected saver makes its window again, with its hold, and goes on; it
// does not fill its log with X errors meanwhile.
TEST_P(ProtectedSaverWindowTaken, MakesItsWindowAgainAndHoldsOn) {
    Intruder intruder(display_);
    ASSERT_TRUE(intruder.connected());
    Befall(intruder, GetParam(), window_);
    const auto environment = Environment(windir_);
    ASSERT_TRUE(Eventually(3000ms, 50ms,
                           [&] {
                               window_ = ShownSaverWindow(environment);
                               return window_ != 0 && OnTop();
                           }))
        << "the saver has no window on top: " << (saver_->running() ? "it runs without" : "it ended");
    const Placed placed = PlaceOf(display_, window_);
    EXPECT_EQ(placed.width, placed.rootWidth);
    EXPECT_EQ(placed.height, placed.rootHeight);
    EXPECT_FALSE(intruder.grabsAnything()) << "another client can take the keyboard or the pointer";
    std::this_thread::sleep_for(2s);
    EXPECT_LT(XErrorLines(windir_ + "/saver.log"), 10) << ReadFileBytes(windir_ + "/saver.log");
    EXPECT_TRUE(Succeeded(Xdotool("key a")));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(EndsOnThePassword());
}

INSTANTIATE_TEST_SUITE_P(Fates, ProtectedSaverWindowTaken,
                         testing::Values(WindowFate::destroyed, WindowFate::hiddenInside),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

class SaverWindowTaken : public RealScreen, public testing::WithParamInterface<WindowFate> {};

// A saver without a password ends, as on input: never a saver without a
// window.
TEST_P(SaverWindowTaken, EndsTheSaverWithoutPassword) {
    saver_ = StartSaver(windir_);
    ASSERT_TRUE(WaitForSaverWindow(*saver_));
    const Window window = ShownSaverWindow(Environment(windir_));
    ASSERT_NE(window, 0u);
    Intruder intruder(display_);
    ASSERT_TRUE(intruder.connected());
    Befall(intruder, GetParam(), window);
    const auto code = saver_->waitForExit(endLimit);
    ASSERT_TRUE(code.has_value()) << "the saver runs on without its window";
    EXPECT_EQ(*code, 0);
}

INSTANTIATE_TEST_SUITE_P(Fates, SaverWindowTaken, testing::Values(WindowFate::destroyed, WindowFate::hiddenInside),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// A monitor that any client may declare (xrandr --setmonitor), smaller than
// the screen, before the saver starts or while it runs: the saver's window
// covers the whole root window all the same.
class DeclaredMonitor : public RealScreen, public testing::WithParamInterface<bool> {};

TEST_P(DeclaredMonitor, LeavesNoPixelOfTheRootWindowUncovered) {
    const bool whileRunning = GetParam();
    Intruder intruder(display_);
    ASSERT_TRUE(intruder.connected());
    if (!whileRunning && !intruder.declareMonitor(0, 0, 640, 480)) GTEST_SKIP() << "no RandR 1.5 here";
    saver_ = StartSaver(windir_);
    ASSERT_TRUE(WaitForSaverWindow(*saver_));
    if (whileRunning) {
        if (!intruder.declareMonitor(0, 0, 640, 480)) GTEST_SKIP() << "no RandR 1.5 here";
        // The saver looks at the monitors twice a second.
        std::this_thread::sleep_for(1500ms);
    }
    const Placed placed = PlaceOf(display_, ShownSaverWindow(Environment(windir_)));
    EXPECT_EQ(placed.x, 0);
    EXPECT_EQ(placed.y, 0);
    EXPECT_EQ(placed.width, placed.rootWidth);
    EXPECT_EQ(placed.height, placed.rootHeight);
    EXPECT_TRUE(saver_->running());
}

INSTANTIATE_TEST_SUITE_P(When, DeclaredMonitor, testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "WhileItRuns" : "BeforeItStarts"); });

// An override-redirect window raised every millisecond: the saver raises
// its own over it at every change of the stacking order, so that it is on
// top nearly all the time (not always: between the other's raise and its
// own the other shows).
TEST_F(ProtectedSaver, AWindowKeptRaisedOverItIsRaisedOverAtOnce) {
    Intruder intruder(display_);
    ASSERT_TRUE(intruder.connected());
    std::thread raising([&] { intruder.raiseOverFor(4s); });
    std::this_thread::sleep_for(500ms);
    int onTop = 0;
    constexpr int looks = 30;
    for (int i = 0; i < looks; ++i) {
        if (OnTop()) ++onTop;
        std::this_thread::sleep_for(97ms);
    }
    raising.join();
    EXPECT_GE(onTop, looks * 3 / 4) << "the saver was on top at " << onTop << " of " << looks << " looks";
    EXPECT_TRUE(OnTop());
    EXPECT_TRUE(Succeeded(Xdotool("key a")));
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(EndsOnThePassword());
}

// The saver's connection closed by another client (xdotool windowkill),
// the X server still running: the saver ends and says that the connection
// was closed, not that the X server is gone.
TEST_F(ProtectedSaver, AClosedConnectionIsToldAsSuch) {
    Intruder intruder(display_);
    ASSERT_TRUE(intruder.connected());
    intruder.killClientOf(window_);
    const auto code = saver_->waitForExit(5s);
    ASSERT_TRUE(code.has_value()) << "the saver runs on without its connection";
    EXPECT_EQ(*code, 1);
    const std::string log = ReadFileBytes(windir_ + "/saver.log");
    EXPECT_NE(log.find("the connection to the X server " + display_ + " was closed"), std::string::npos) << log;
    EXPECT_EQ(log.find("is gone"), std::string::npos) << log;
}

// A window manager's close request (WM_DELETE_WINDOW), as another client
// can send it to any window.
void RequestClose(const std::string& display, Window window) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &e);
    XSync(x, False);
    XCloseDisplay(x);
}

// A close request is an attempt to end the saver: it asks for the
// password, as a key does.
TEST_F(ProtectedSaver, ACloseRequestAsksForThePassword) {
    RequestClose(display_, window_);
    EXPECT_FALSE(saver_->waitForExit(1500ms).has_value()) << "a close request ended the protected saver";
    // The prompt is up: the password typed now, its first key included, ends it.
    EXPECT_TRUE(EndsOnThePassword());
}

TEST_F(RealScreen, ACloseRequestEndsASaverWithoutPassword) {
    saver_ = StartSaver(windir_);
    ASSERT_TRUE(WaitForSaverWindow(*saver_));
    const RunResult found = Xdotool("search --name ^selvane\\.scr$");
    ASSERT_TRUE(Succeeded(found));
    RequestClose(display_, static_cast<Window>(std::stoul(found.out)));
    const auto code = saver_->waitForExit(endLimit);
    ASSERT_TRUE(code.has_value()) << "a close request did not end the saver";
    EXPECT_EQ(*code, 0);
}
#endif

// The X server's idle time in milliseconds, read between `from` and `until`.
struct IdleReading {
    std::optional<long long> ms;
    std::chrono::steady_clock::time_point from, until;
};

IdleReading ReadIdleTime(const test_support::EnvironmentChanges& environment) {
    IdleReading reading;
    reading.from = std::chrono::steady_clock::now();
    RunResult r = test_support::RunProgram({"xprintidle"}, {.environment = environment, .timeout = toolLimit});
    reading.until = std::chrono::steady_clock::now();
    if (r.succeeded() && !r.out.empty() && std::isdigit(static_cast<unsigned char>(r.out[0])))
        reading.ms = std::stoll(r.out);
    return reading;
}

// A screen saver leaves the desktop's idle time alone, so that the
// desktop's own blanking, power saving or lock still comes.
TEST_F(RealScreen, TheDesktopsIdleTimeRunsOnUnderTheSaver) {
    ASSERT_TRUE(Installed({"xprintidle"}));
    const auto env = Environment(windir_);
    // Some idle time first, so that a reset shows.
    constexpr long long idleFirst = 1500;
    IdleReading before;
    const auto quietLimit = std::chrono::steady_clock::now() + 10s;
    while ((before = ReadIdleTime(env)).ms && *before.ms < idleFirst && before.until < quietLimit)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(before.ms.has_value()) << "xprintidle could not read the idle time of " << display_;
    if (*before.ms < idleFirst) GTEST_SKIP() << "someone is using " << display_ << ": it is never idle";

    saver_ = StartSaver(windir_);
    ASSERT_TRUE(WaitForSaverWindow(*saver_));
    std::this_thread::sleep_until(before.until + 2s);
    const IdleReading after = ReadIdleTime(env);
    ASSERT_TRUE(after.ms.has_value());
    EXPECT_TRUE(saver_->running());

    // The idle time went on by the time that passed between the readings,
    // within half a second either way for a busy machine.
    const auto ms = [](auto duration) {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
    };
    EXPECT_GE(*after.ms, *before.ms + ms(after.from - before.until) - 500)
        << "the idle time was reset while the saver ran";
    EXPECT_LE(*after.ms, *before.ms + ms(after.until - before.from) + 500);
}

TEST_F(RealScreen, ASecondCopyEndsAtOnceAndTheFirstGoesOn) {
    saver_ = StartSaver(windir_);
    ASSERT_TRUE(WaitForSaverWindow(*saver_));
    auto second = StartSaver(windir_, {}, "second.log");
    const auto code = second->waitForExit(endLimit);
    ASSERT_TRUE(code.has_value()) << "the second copy did not end";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(saver_->running());
    std::ifstream log(windir_ + "/second.log");
    std::stringstream said;
    said << log.rdbuf();
    EXPECT_NE(said.str().find("another copy of this screen saver is running on the real screen"), std::string::npos)
        << said.str();
}

// A headless run has a screen of its own: a saver on the real screen with
// the same Windows directory does not turn it away.
TEST_F(RealScreen, AHeadlessRunGoesOnBesideTheSaverOnTheRealScreen) {
    saver_ = StartSaver(windir_);
    ASSERT_TRUE(WaitForSaverWindow(*saver_));
    const std::string png = windir_ + "/headless.png";
    ChildProcess headless({saverPath, "/s", "--headless=64x48", "--run-for=1", "--snapshot=" + png},
                          {{"WINDIR", windir_}}, windir_ + "/headless.log");
    const auto code = headless.waitForExit(pictureLimit);
    ASSERT_TRUE(code.has_value()) << "the headless run did not end";
    EXPECT_EQ(*code, 0);
    // Its snapshot shows a picture, not the bare desktop of a run that never began.
    Picture snapshot;
    std::string error;
    ASSERT_TRUE(ReadPng(png, snapshot, error)) << "the headless run was turned away: " << error;
    constexpr uint32_t desktop = 0x008080;
    EXPECT_TRUE(std::any_of(snapshot.pixels.begin(), snapshot.pixels.end(), [](uint32_t p) { return p != desktop; }))
        << "the headless run was turned away";
    EXPECT_TRUE(saver_->running());
}

}  // namespace
}  // namespace e2e
