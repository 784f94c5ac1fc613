// The message crackers: a procedure written with HANDLE_MSG gets the values
// this platform packs, unpacked; the FORWARD_ macros pack them back.
#include <windowsx.h>

#include "user_fixture.h"

namespace {

using namespace user_test;

// Scroll codes and a notification as the controls send them.
constexpr UINT lineDown = 1, thumbPosition = 4, clicked = 0, selectionChanged = 1;

// One record serves the different messages, and each handler leaves the fields its message lacks
// at zero. The mouse handler borrows id for x, pos for y and code for the key flags.
struct Unpacked {
    UINT message = 0;
    int id = 0, pos = 0;
    HWND control = 0, focus = 0;
    UINT code = 0;
    LPARAM data = 0;
};
// Holds only the latest recorded message. Handlers replace it whole, so nothing from an earlier
// message is left in it.
Unpacked got;
// What the handlers below answer. These are globals that outlive a test, so the fixture sets them
// back to TRUE each time.
BOOL initDialogAnswer = TRUE;
BOOL createAnswer = TRUE;

void Cracked_OnCommand(HWND, int id, HWND hwndCtl, UINT codeNotify) {
    got = Unpacked{WM_COMMAND, id, 0, hwndCtl, 0, codeNotify, 0};
}
void Cracked_OnHScroll(HWND, HWND hwndCtl, UINT code, int pos) {
    got = Unpacked{WM_HSCROLL, 0, pos, hwndCtl, 0, code, 0};
}
void Cracked_OnVScroll(HWND, HWND hwndCtl, UINT code, int pos) {
    got = Unpacked{WM_VSCROLL, 0, pos, hwndCtl, 0, code, 0};
}
BOOL Cracked_OnInitDialog(HWND, HWND hwndFocus, LPARAM lParam) {
    got = Unpacked{WM_INITDIALOG, 0, 0, 0, hwndFocus, 0, lParam};
    return initDialogAnswer;
}
// Records nothing: its answer alone decides whether the window comes into being.
BOOL Cracked_OnCreate(HWND, LPCREATESTRUCT) { return createAnswer; }
void Cracked_OnMouseMove(HWND, int x, int y, UINT keyFlags) { got = Unpacked{WM_MOUSEMOVE, x, y, 0, 0, keyFlags, 0}; }

// HANDLE_MSG expands to a case label and a return, so the rows need no break, and only messages
// without a row reach DefWindowProc.
LRESULT CALLBACK CrackedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        HANDLE_MSG(hwnd, WM_CREATE, Cracked_OnCreate);
        HANDLE_MSG(hwnd, WM_COMMAND, Cracked_OnCommand);
        HANDLE_MSG(hwnd, WM_HSCROLL, Cracked_OnHScroll);
        HANDLE_MSG(hwnd, WM_VSCROLL, Cracked_OnVScroll);
        HANDLE_MSG(hwnd, WM_INITDIALOG, Cracked_OnInitDialog);
        HANDLE_MSG(hwnd, WM_MOUSEMOVE, Cracked_OnMouseMove);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// What a FORWARD_ macro hands on, as it arrives.
MSG forwarded;
// Has a window procedure's signature so that it can stand where a FORWARD_ macro expects the
// function to call. It answers 0, which the forwarding tests see as FALSE.
LRESULT CALLBACK Raw(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    forwarded = MSG{hwnd, msg, wParam, lParam, 0, {0, 0}};
    return 0;
}

class Crackers : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = CrackedProc;
        wc.lpszClassName = "Cracked";
        ASSERT_NE(RegisterClass(&wc), 0);
        // Must be set before CreateWindow, which sends WM_CREATE before it returns: a FALSE left
        // by another test would make the creation fail.
        createAnswer = TRUE;
        initDialogAnswer = TRUE;
        hwnd = CreateWindow("Cracked", "", WS_POPUP, 0, 0, 10, 10, 0, 0, platform::ProgramInstance, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // valid window.
        ASSERT_NE(hwnd, 0);
        // Clears whatever the creation itself may have recorded.
        got = Unpacked{};
    }
    HWND hwnd = 0;
};

TEST_F(Crackers, CommandCarriesTheIdInWParamAndTheControlAndCodeInLParam) {
    struct Case {
        int id;
        HWND control;
        UINT code;
    };
    // An identifier of -1 (a static text's) arrives as -1.
    for (Case c : {Case{IDOK, 0, clicked}, Case{2003, 0x1234, selectionChanged}, Case{-1, 0xFFFE, 0x0300}}) {
        WPARAM wParam = static_cast<WPARAM>(c.id);
        // The control goes in the low word and the code in the high word: control 0x1234 with code
        // 1 gives 0x00011234. The handle 0xFFFE checks that a set top bit does not spill into the
        // code.
        LPARAM lParam = MAKELPARAM(c.control, c.code);
        SendMessage(hwnd, WM_COMMAND, wParam, lParam);
        EXPECT_EQ(got.message, static_cast<UINT>(WM_COMMAND));
        EXPECT_EQ(got.id, c.id);
        EXPECT_EQ(got.control, c.control);
        EXPECT_EQ(got.code, c.code);
        // The macro yields the bare word, so -1 reads as 65535 here, while the handler above
        // received it as -1.
        EXPECT_EQ(GET_WM_COMMAND_ID(wParam, lParam), static_cast<WORD>(c.id));
        EXPECT_EQ(GET_WM_COMMAND_HWND(wParam, lParam), c.control);
        EXPECT_EQ(GET_WM_COMMAND_CMD(wParam, lParam), c.code);

        FORWARD_WM_COMMAND(hwnd, c.id, c.control, c.code, Raw);
        EXPECT_EQ(forwarded.hwnd, hwnd);
        EXPECT_EQ(forwarded.message, static_cast<UINT>(WM_COMMAND));
        EXPECT_EQ(forwarded.wParam, wParam);
        EXPECT_EQ(forwarded.lParam, lParam);
        // The MPS macro expands to two arguments, wParam and lParam with the comma between them,
        // which completes the four that Raw takes.
        Raw(0, WM_COMMAND, GET_WM_COMMAND_MPS(c.id, c.control, c.code));
        EXPECT_EQ(forwarded.wParam, wParam);
        EXPECT_EQ(forwarded.lParam, lParam);
    }
}

TEST_F(Crackers, ScrollsCarryTheCodeInWParamAndThePositionAndControlInLParam) {
    struct Case {
        UINT message, code;
        int pos;
        HWND control;
    };
    // A position below zero arrives below zero.
    for (Case c : {Case{WM_HSCROLL, thumbPosition, 300, 0x0456}, Case{WM_HSCROLL, lineDown, -5, 0xFFFF},
                   Case{WM_VSCROLL, thumbPosition, 32767, 0x0101}, Case{WM_VSCROLL, lineDown, -32768, 0}}) {
        WPARAM wParam = static_cast<WPARAM>(c.code);
        // Here the position is in the low word and the control in the high word: -5 is stored as
        // 0xFFFB. The cases include both ends of the 16-bit range.
        LPARAM lParam = MAKELPARAM(c.pos, c.control);
        SendMessage(hwnd, c.message, wParam, lParam);
        EXPECT_EQ(got.message, c.message);
        EXPECT_EQ(got.code, c.code);
        EXPECT_EQ(got.pos, c.pos);
        EXPECT_EQ(got.control, c.control);
        if (c.message == WM_HSCROLL) {
            EXPECT_EQ(GET_WM_HSCROLL_CODE(wParam, lParam), c.code);
            // The macro's value is taken back to a signed word before comparing, so that 0xFFFB
            // counts as -5. The handler needs no such cast.
            EXPECT_EQ(static_cast<int16_t>(GET_WM_HSCROLL_POS(wParam, lParam)), c.pos);
            EXPECT_EQ(GET_WM_HSCROLL_HWND(wParam, lParam), c.control);
            FORWARD_WM_HSCROLL(hwnd, c.control, c.code, c.pos, Raw);
        } else {
            EXPECT_EQ(GET_WM_VSCROLL_CODE(wParam, lParam), c.code);
            EXPECT_EQ(static_cast<int16_t>(GET_WM_VSCROLL_POS(wParam, lParam)), c.pos);
            EXPECT_EQ(GET_WM_VSCROLL_HWND(wParam, lParam), c.control);
            FORWARD_WM_VSCROLL(hwnd, c.control, c.code, c.pos, Raw);
        }
        EXPECT_EQ(forwarded.message, c.message);
        EXPECT_EQ(forwarded.wParam, wParam);
        EXPECT_EQ(forwarded.lParam, lParam);
        // Both scroll messages are packed alike, so the horizontal macro's pair is compared for
        // the vertical cases too. Its arguments run code, position, control, unlike those of the
        // FORWARD_ macros, which start with the control.
        Raw(0, c.message, GET_WM_HSCROLL_MPS(c.code, c.pos, c.control));
        EXPECT_EQ(forwarded.wParam, wParam);
        EXPECT_EQ(forwarded.lParam, lParam);
    }
}

TEST_F(Crackers, InitDialogGivesTheFocusWindowAndTheCallersValueAndAnswersTheHandlersBool) {
    int record = 0;
    // Only the address matters, and the record is never read. A real pointer shows that the value
    // arrives at full width.
    LPARAM data = reinterpret_cast<LPARAM>(&record);
    for (BOOL answer : {TRUE, FALSE}) {
        initDialogAnswer = answer;
        EXPECT_EQ(SendMessage(hwnd, WM_INITDIALOG, 0x0222, data), answer);
        EXPECT_EQ(got.message, static_cast<UINT>(WM_INITDIALOG));
        EXPECT_EQ(got.focus, 0x0222);
        EXPECT_EQ(got.data, data);
    }
    // FALSE is Raw's 0 handed back, so the macro returns the answer of the procedure it calls.
    EXPECT_FALSE(FORWARD_WM_INITDIALOG(hwnd, 0x0222, data, Raw));
    EXPECT_EQ(forwarded.message, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(forwarded.wParam, 0x0222);
    EXPECT_EQ(forwarded.lParam, data);
}

TEST_F(Crackers, CreateAnswersMinusOneForAFalseHandlerAndMousePositionsKeepTheirSign) {
    // The cracker turns a FALSE from the handler into -1, the answer to WM_CREATE that makes
    // CreateWindow destroy the window and return 0. The fixture's own window already exists and is
    // not affected.
    createAnswer = FALSE;
    EXPECT_EQ(CreateWindow("Cracked", "", WS_POPUP, 0, 0, 10, 10, 0, 0, platform::ProgramInstance, nullptr), 0);
    CREATESTRUCT record{};
    EXPECT_FALSE(FORWARD_WM_CREATE(hwnd, &record, Raw));
    EXPECT_EQ(forwarded.message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(forwarded.lParam, reinterpret_cast<LPARAM>(&record));

    // -4 is packed as 0xFFFC in the low word and has to be widened with its sign, or x would
    // arrive as 65532.
    SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-4, 35));
    EXPECT_EQ(got.id, -4);
    EXPECT_EQ(got.pos, 35);
    EXPECT_EQ(got.code, static_cast<UINT>(MK_LBUTTON));
}

}  // namespace
