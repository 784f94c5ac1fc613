// Message boxes as USER's dialogs: each style's buttons, its default (Enter),
// Escape, and scripted answers that click the button they name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "kernel/resources.h"
#include "user/user_fixture.h"

namespace {

using platform::InputEvent;

class Boxes : public user_test::UserTest {
protected:
    void SetUp() override { Start(user_test::ScreenOf(640, 480)); }
    void Key(uint16_t vk, char ch) {
        for (auto kind : {InputEvent::Kind::keyDown, InputEvent::Kind::keyUp}) {
            InputEvent e;
            e.kind = kind;
            e.key = vk;
            e.character = ch;
            backend().queueInput(e);
        }
    }
};

struct BoxCase {
    UINT style;
    int enter;   // what Enter (no answer left) chooses
    int escape;  // what Escape chooses; 0: Escape does nothing, then Enter
};

TEST_F(Boxes, EachStyleHasItsDefaultAndItsEscape) {
    const BoxCase cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, IDOK, IDOK},
        {MB_OKCANCEL | MB_ICONINFORMATION, IDOK, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONSTOP, IDIGNORE, 0},
        {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, IDNO, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES, 0},
        {MB_YESNO | MB_DEFBUTTON3, IDYES, 0},  // no third button: the first
        {MB_RETRYCANCEL, IDRETRY, IDCANCEL},
        {0x000E, IDOK, IDOK},  // a type the original lacks: OK
    };
    testing::internal::CaptureStderr();
    for (const BoxCase& c : cases) {
        // No answer scripted: the box presses Enter itself.
        EXPECT_EQ(MessageBox(0, "text", "Caption", c.style), c.enter) << std::hex << c.style;
        // Escape first: it ends the box or, where nothing answers it, the
        // Enter that follows does.
        Key(VK_ESCAPE, 0x1B);
        EXPECT_EQ(MessageBox(0, "text", "Caption", c.style), c.escape ? c.escape : c.enter) << std::hex << c.style;
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("message box: Caption: text\n"), std::string::npos);
    const auto& boxes = platform::trace::Active()->messageBoxes;
    ASSERT_EQ(boxes.size(), 2 * std::size(cases));
    EXPECT_EQ(boxes[0].answer, IDOK);
    EXPECT_EQ(GetActiveWindow(), 0);  // each box is gone
}

TEST_F(Boxes, ScriptedAnswersClickTheirButtonsInOrder) {
    for (int answer : {IDCANCEL, IDYES, IDNO, IDRETRY}) backend().addAnswer(answer);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(0, "two\nlines", "Caption", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(0, "not a button", "Caption", MB_OK), IDOK);  // YES does not fit: Enter
    EXPECT_EQ(MessageBox(0, "no", "Caption", MB_YESNOCANCEL | MB_DEFBUTTON3), IDNO);
    EXPECT_EQ(MessageBox(0, "retry", "Caption", MB_ABORTRETRYIGNORE), IDRETRY);
    EXPECT_EQ(MessageBox(0, "default", "Caption", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("message box: Caption: two\\nlines\n"), 0u) << err;
    EXPECT_NE(err.find("the answer YES is not a button"), std::string::npos) << err;
}

// A scripted run answers a box once it is on the screen: what the run
// leaves on the screen at its end is the box with its text and button,
// not its frame around what was there before.
TEST_F(Boxes, AScriptedAnswerComesOnceTheBoxHasPainted) {
    // The box's owner is enabled again as the box ends, before it goes: the
    // screen is looked at then.
    HWND owner = Popup(0, 0, 10, 10);
    const platform::Screen& screen = backend().screen();
    int black = 0, white = 0;
    user_test::answer = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (hwnd != owner || message != WM_ENABLE || !wParam) return std::nullopt;
        // The box stands in the middle of the screen; its client area is
        // white with black text and a button.
        for (int y = 200; y < 280; ++y) {
            for (int x = 220; x < 420; ++x) {
                const platform::Rgb c = screen.colourAt(x, y);
                black += c == platform::Rgb{0, 0, 0};
                white += c == platform::Rgb{255, 255, 255};
            }
        }
        return std::nullopt;
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(owner, "Painted before it was answered.", "Caption", MB_OK), IDOK);
    testing::internal::GetCapturedStderr();
    EXPECT_GT(black, 100);
    EXPECT_GT(white, 1000);
}

TEST_F(Boxes, ABoxWithAnOwnerDisablesItWhileItIsUp) {
    HWND owner = Popup(0, 0, 100, 100);
    std::vector<WPARAM> enables;
    user_test::answer = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (hwnd == owner && message == WM_ENABLE) enables.push_back(wParam);
        return std::nullopt;
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(owner, "owned", "Caption", MB_OK), IDOK);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(enables, (std::vector<WPARAM>{FALSE, TRUE}));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

// A backend that looks at each box once it is up and painted, then
// presses Escape: where the box stands, its text and what the screen shows.
class Watching : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    RECT box{}, text{};
    POINT client{};  // the box's client origin on the screen
    int lines = 0;
    bool painted = false;

    int answerMessageBox(const platform::MessageBoxShown&) override {
        // The default button has the focus; the text is the box's static.
        shown_ = GetParent(GetFocus());
        GetWindowRect(shown_, &box);
        GetWindowRect(GetDlgItem(shown_, 0xFFFF), &text);
        RECT c;
        GetClientRect(shown_, &c);
        const int border = ((box.right - box.left) - c.right) / 2;
        client = POINT{static_cast<int16_t>(box.left + border), static_cast<int16_t>(box.bottom - border - c.bottom)};
        TEXTMETRIC tm{};
        HDC dc = GetDC(shown_);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        GetTextMetrics(dc, &tm);
        ReleaseDC(shown_, dc);
        lines = tm.tmHeight > 0 ? (text.bottom - text.top) / tm.tmHeight : 0;
        painted = false;
        return 0;
    }
    // Waiting for input with the box up: everything of it is painted.
    bool waitForInput(uint32_t timeoutMs) override {
        if (shown_ && !painted) {
            painted = true;
            screen().toRgb(pixels_);
            for (auto kind : {platform::InputEvent::Kind::keyDown, platform::InputEvent::Kind::keyUp}) {
                platform::InputEvent e;
                e.kind = kind;
                e.key = VK_ESCAPE;
                e.character = 0x1B;
                queueInput(e);
            }
            return true;
        }
        return HeadlessBackend::waitForInput(timeoutMs);
    }
    // The colour the box showed at a point of its client area.
    uint32_t At(int x, int y) const {
        return pixels_[static_cast<size_t>(client.y + y) * screen_width() + static_cast<size_t>(client.x + x)];
    }

private:
    size_t screen_width() const { return static_cast<size_t>(const_cast<Watching*>(this)->screen().width()); }
    HWND shown_ = 0;
    std::vector<uint32_t> pixels_;
};

class WatchedBoxes : public testing::Test {
protected:
    Watching& Start(int width, int height) {
        auto made = std::make_unique<Watching>(user_test::ScreenOf(width, height));
        Watching& watching = *made;
        platform::InstallBackend(std::move(made));
        platform::ResetPlatform();
        platform::trace::Start();
        return watching;
    }
    static int Show(const std::string& text, UINT style = MB_OK) {
        testing::internal::CaptureStderr();
        int answer = MessageBox(0, text.c_str(), "Caption", style);
        testing::internal::GetCapturedStderr();
        return answer;
    }
};

std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string(i % 3 ? "cloud" : "palette");
    return text;
}

// A long text is broken into lines, and the box stays within the screen's
// width, centred; a short one keeps to one line.
TEST_F(WatchedBoxes, ALongTextWrapsAndTheBoxFitsTheScreen) {
    struct Case {
        int width, height;
        std::string text;
        int leastLines, mostLines;
    };
    const Case cases[] = {
        {640, 480, "Short.", 1, 1},
        {640, 480, Words(120), 4, 30},
        {640, 480, std::string(300, 'x'), 1, 30},               // one word wider than any line
        {640, 480, "first\n" + Words(80) + "\n\nlast", 5, 30},  // line breaks kept, and wrapping between
        {320, 240, Words(40), 4, 30},
    };
    for (const Case& c : cases) {
        Watching& w = Start(c.width, c.height);
        EXPECT_EQ(Show(c.text, MB_OK | MB_ICONINFORMATION), IDOK);
        ASSERT_TRUE(w.painted) << c.text.size();
        EXPECT_GE(w.box.left, 0) << c.text.size();
        EXPECT_LE(w.box.right, c.width) << c.text.size();
        EXPECT_LE(std::abs((w.box.left + w.box.right) - c.width), 1) << c.text.size();
        EXPECT_LE(w.text.right, w.box.right) << c.text.size();
        EXPECT_GE(w.lines, c.leastLines) << c.text.size();
        EXPECT_LE(w.lines, c.mostLines) << c.text.size();
    }
}

// Each of the four icons, at pixels of its own: the face, the mark on it
// and the rim, 12 pixels in from the box's corner.
TEST_F(WatchedBoxes, EachIconIsDrawn) {
    const uint32_t white = 0xFFFFFF, black = 0, yellow = 0xFFFF00, blue = 0x0000FF, red = 0xFF0000;
    struct Pixel {
        int x, y;
        uint32_t colour;
    };
    struct Case {
        UINT style;
        std::vector<Pixel> pixels;  // in the icon's 32 x 32
    };
    const Case cases[] = {
        {MB_ICONEXCLAMATION,
         {{8, 16, yellow}, {15, 10, black}, {15, 24, black}, {15, 21, yellow}, {1, 15, black}, {0, 0, white}}},
        {MB_ICONINFORMATION,
         {{8, 16, white}, {15, 7, blue}, {15, 20, blue}, {15, 11, white}, {1, 15, black}, {0, 0, white}}},
        {MB_ICONQUESTION,
         {{8, 20, white}, {15, 8, blue}, {15, 24, blue}, {15, 22, white}, {30, 16, black}, {0, 0, white}}},
        {MB_ICONSTOP, {{8, 8, red}, {15, 15, white}, {15, 0, black}, {0, 15, black}, {15, 25, red}, {0, 0, white}}},
    };
    for (const Case& c : cases) {
        Watching& w = Start(640, 480);
        EXPECT_EQ(Show("An icon.", MB_OK | c.style), IDOK);
        ASSERT_TRUE(w.painted);
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(w.At(12 + p.x, 12 + p.y), p.colour)
                << std::hex << c.style << std::dec << " at " << p.x << "," << p.y;
        // The text stands right of the icon.
        EXPECT_GE(w.text.left - w.client.x, 12 + 32);
    }
    // No icon: nothing drawn there, and the text begins at the margin.
    Watching& w = Start(640, 480);
    EXPECT_EQ(Show("No icon."), IDOK);
    EXPECT_EQ(w.At(12 + 15, 12 + 15), white);
    EXPECT_EQ(w.text.left - w.client.x, 12);
}

}  // namespace
