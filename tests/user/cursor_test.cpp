// The cursor, stock cursors and icons, system metrics, message boxes and beeps.
#include "kernel/trace.h"
#include "user_fixture.h"

namespace {

using namespace user_test;

// Adds nothing to UserTest: both tests use the fixture's own set-up, with its 64 x 48 screen.
class Services : public UserTest {};

TEST_F(Services, TheCursorShowsWhileTheCounterIsNotNegativeAndACursorIsSet) {
    EXPECT_TRUE(backend().cursorVisible());
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(backend().cursorVisible());
    // Hides nest: from -2 the first show only gets back to -1, so the cursor stays hidden until a
    // second show brings the counter to 0.
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(backend().cursorVisible());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(backend().cursorVisible());
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    EXPECT_NE(arrow, 0);
    EXPECT_NE(LoadCursor(0, IDC_WAIT), 0);
    EXPECT_NE(LoadCursor(0, IDC_WAIT), arrow);
    EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(5)), 0);
    // SetCursor returns the cursor it replaces. Getting arrow back shows that the arrow was set
    // from the start and that loading a stock cursor again yields the same handle.
    EXPECT_EQ(SetCursor(0), arrow);
    EXPECT_FALSE(backend().cursorVisible());
    EXPECT_EQ(SetCursor(arrow), 0);
    EXPECT_TRUE(backend().cursorVisible());
    // A class without a cursor hides it when the cursor comes over it.
    Popup(0, 0, 64, 48);
    // The window covers the whole screen, so the move lands on it. The cursor was visible just
    // before, so only this move can have hidden it.
    platform::InputEvent move;
    move.kind = platform::InputEvent::Kind::mouseMove;
    move.x = 3;
    backend().queueInput(move);
    DispatchAll();
    EXPECT_FALSE(backend().cursorVisible());
}

TEST_F(Services, MetricsIconsBoxesAndBeeps) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 64);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 48);
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
    EXPECT_EQ(GetSystemMetrics(999), 0);
    EXPECT_NE(LoadIcon(0, IDI_APPLICATION), 0);
    EXPECT_EQ(LoadIcon(0, "nothing"), 0);

    backend().addAnswer(IDNO);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(0, "Go on?", "Selvane", MB_YESNO | MB_ICONQUESTION), IDNO);
    // A null caption becomes "Error" in the trace. MB_DEFBUTTON2 makes No the default button, so
    // IDNO needs no second queued answer.
    EXPECT_EQ(MessageBox(0, "Sure?", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("message box: Selvane: Go on?\n"), std::string::npos) << err;
    EXPECT_NE(err.find("message box: Error: Sure?\n"), std::string::npos) << err;
    const auto& boxes = platform::trace::Active()->messageBoxes;
    // Stops the test here on a wrong count, before boxes[0] could index an empty vector.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].style, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));

    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(platform::trace::Active()->beeps, std::vector<unsigned>{MB_ICONEXCLAMATION});
    EXPECT_EQ(DialogBox(1, MAKEINTRESOURCE(2003), 0, nullptr), -1);
}

}  // namespace
