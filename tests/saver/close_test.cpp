// Closing the running saver: the system command Close is swallowed, as the
// library's contract says; the desktop's close of its window (a window
// manager's, the trial window's close box) is the user's input, and ends
// the saver as a key does: at once, or after the password when it is
// protected.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "backend/headless/events.h"
#include "saver_driver.h"
#include "scrnsave/password.h"

namespace {

using saver_test::SaverDriver;

// The user closes the saver's window from the desktop at `closeAtMs`.
class ClosingDesktop : public platform::HeadlessBackend {
public:
    ClosingDesktop(platform::HeadlessOptions options, int64_t closeAtMs)
        : HeadlessBackend(std::move(options)), closeAtMs_(closeAtMs) {}

    bool nextInput(platform::InputEvent& event) override {
        if (!closed_ && elapsedMs() >= closeAtMs_) {
            closed_ = true;
            event = platform::InputEvent{};
            event.kind = platform::InputEvent::Kind::closeRequested;
            return true;
        }
        return HeadlessBackend::nextInput(event);
    }
    bool waitForInput(uint32_t timeoutMs) override {
        if (!closed_) {
            if (elapsedMs() >= closeAtMs_) return true;
            timeoutMs = static_cast<uint32_t>(std::min<int64_t>(timeoutMs, closeAtMs_ - elapsedMs()));
        }
        return HeadlessBackend::waitForInput(timeoutMs);
    }

private:
    int64_t closeAtMs_;
    bool closed_ = false;
};

struct CloseCase {
    const char* name;
    bool protectedByPassword;
    const char* events;  // what the user types after the close
    int64_t endsFromMs, endsBeforeMs;
};

class DesktopClose : public testing::TestWithParam<CloseCase> {};

TEST_P(DesktopClose, EndsTheSaverAsAKeyDoes) {
    const CloseCase& c = GetParam();
    platform::HeadlessOptions options = saver_test::Screen(160, 120);
    options.runForMs = 20000;  // a saver that the close does not end ends here, and fails
    std::string error;
    ASSERT_TRUE(platform::ParseEvents(c.events, "events", options.script, error)) << error;
    auto made = std::make_unique<ClosingDesktop>(std::move(options), 1000);
    ClosingDesktop& backend = *made;
    SaverDriver driver(std::move(made));
    std::string ini = "[ScreenSaver.Selvane]\nTimeOnScreen=0\n";
    if (c.protectedByPassword) {
        char hash[platform::scrnsave::hashBufferSize];
        ASSERT_TRUE(platform::scrnsave::HashPassword("secret", hash, sizeof hash));
        ini += std::string("PWProtected=1\n[ScreenSaver]\nPassword=") + hash + "\n";
    }
    saver_test::WriteControlIni(ini);
    char commandLine[] = "/s";
    testing::internal::CaptureStderr();
    EXPECT_EQ(WinMain(hMainInstance, 0, commandLine, SW_SHOW), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_GE(backend.elapsedMs(), c.endsFromMs);
    EXPECT_LT(backend.elapsedMs(), c.endsBeforeMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopClose,
                         testing::Values(CloseCase{"Unprotected", false, "", 1000, 1100},
                                         // The close brings the prompt; the saver ends on the password.
                                         CloseCase{"Protected", true, "2 type secret\n2.1 key RETURN\n", 2100, 2300}),
                         [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST(SystemCommandClose, IsSwallowed) {
    SaverDriver saver;
    ASSERT_NE(saver.Create(), 0);
    EXPECT_EQ(SendMessage(saver.window(), WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(IsWindow(saver.window()));
    EXPECT_FALSE(saver.RunUntil(WM_CLOSE, 1, 200)) << "the command went on to close the saver";
    EXPECT_TRUE(IsWindow(saver.window()));
}

}  // namespace
