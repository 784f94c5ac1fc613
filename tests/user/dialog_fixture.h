// The world of the dialog and control tests: small dialog templates of the
// test's own, a dialog procedure that writes down what it hears, and input
// given as the user would give it (keys, typing, clicks) on a headless screen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "backend/headless/events.h"
#include "kernel/resources.h"
#include "user/user_fixture.h"

namespace dialog_test {

using platform::DialogItemTemplate;
using platform::DialogTemplate;
using platform::InputEvent;

inline constexpr DWORD child = WS_CHILD | WS_VISIBLE;

// A dialog with a name of its own, found by DialogBox like any of the program's.
struct TestDialog {
    std::vector<DialogItemTemplate> items;
    DialogTemplate tmpl{};
    platform::ModuleResources module{};
    explicit TestDialog(std::vector<DialogItemTemplate> controls) : items(std::move(controls)) {
        tmpl = DialogTemplate{0,   "TEST",       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE,
                              10,  10,           150,
                              100, "Test",       "Helv",
                              8,   items.data(), items.size()};
        module.dialogs = &tmpl;
        module.dialogCount = 1;
        platform::UseModuleResources(&module);
    }
    ~TestDialog() { platform::UseModuleResources(nullptr); }
};

struct Heard {
    UINT message;
    int id;
    UINT code;
    int pos;
};

// What the test's dialog procedure heard, and what it does.
inline std::vector<Heard> heard;
inline std::function<void(HWND)> onInit, onEnd;

inline BOOL CALLBACK RecordingDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (onInit) onInit(dlg);
        return TRUE;
    case WM_COMMAND:
        heard.push_back(Heard{message, static_cast<int16_t>(wParam), HIWORD(lParam), 0});
        if (wParam == IDOK || wParam == IDCANCEL) {
            if (onEnd) onEnd(dlg);
            EndDialog(dlg, wParam);
        }
        return TRUE;
    case WM_HSCROLL:
        heard.push_back(Heard{message, GetDlgCtrlID(static_cast<HWND>(HIWORD(lParam))), wParam,
                              static_cast<int16_t>(LOWORD(lParam))});
        return TRUE;
    default: return FALSE;
    }
}

class Dialogs : public user_test::UserTest {
protected:
    void SetUp() override {
        Start(user_test::ScreenOf(400, 300));
        heard.clear();
        onInit = onEnd = nullptr;
    }
    void TearDown() override {
        onInit = onEnd = nullptr;
        UserTest::TearDown();
    }

    void Key(uint16_t vk, char ch = 0, unsigned modifiers = 0) {
        auto put = [&](InputEvent::Kind kind, uint16_t key, char c) {
            InputEvent e;
            e.kind = kind;
            e.key = key;
            e.character = c;
            backend().queueInput(e);
        };
        if (modifiers & platform::modifierShift) put(InputEvent::Kind::keyDown, VK_SHIFT, 0);
        if (modifiers & platform::modifierAlt) put(InputEvent::Kind::keyDown, VK_MENU, 0);
        put(InputEvent::Kind::keyDown, vk, ch);
        put(InputEvent::Kind::keyUp, vk, ch);
        if (modifiers & platform::modifierAlt) put(InputEvent::Kind::keyUp, VK_MENU, 0);
        if (modifiers & platform::modifierShift) put(InputEvent::Kind::keyUp, VK_SHIFT, 0);
    }
    void Type(const std::string& text) {
        for (char c : text) Key(platform::KeyForCharacter(c), c);
    }
    // A key that typed a character the code page cannot hold.
    void Untypable() {
        InputEvent e;
        e.kind = InputEvent::Kind::keyDown;
        e.untypable = true;
        backend().queueInput(e);
        e.kind = InputEvent::Kind::keyUp;
        e.untypable = false;
        backend().queueInput(e);
    }
    void Mouse(InputEvent::Kind kind, int x, int y) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        backend().queueInput(e);
    }
    void Click(int x, int y) {
        Mouse(InputEvent::Kind::mouseMove, x, y);
        Mouse(InputEvent::Kind::buttonDown, x, y);
        Mouse(InputEvent::Kind::buttonUp, x, y);
    }
    static POINT Centre(HWND dlg, int id) {
        RECT r;
        GetWindowRect(GetDlgItem(dlg, id), &r);
        return POINT{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
    }
    int Run() { return DialogBox(1, "TEST", 0, RecordingDialog); }

    // The ids that had the focus, in turn, as the dialog saw them when each
    // step's input had been taken: a step is queued input, then a look.
    std::vector<int> focusTrail;
    void NoteFocus() { focusTrail.push_back(GetDlgCtrlID(GetFocus())); }
};

// Three tab stops, a disabled one between them and a label that names the
// last; in template order.
inline std::vector<DialogItemTemplate> TabStops() {
    return {
        {"STATIC", "&Name:", 10, child | SS_LEFT, 5, 5, 40, 8},
        {"EDIT", "", 11, child | WS_BORDER | WS_TABSTOP, 50, 5, 40, 12},
        {"BUTTON", "&Box", 12, child | WS_TABSTOP | BS_AUTOCHECKBOX, 5, 20, 60, 10},
        {"BUTTON", "Off", 13, child | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 5, 35, 40, 14},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
        {"BUTTON", "Cancel", IDCANCEL, child | WS_TABSTOP | BS_PUSHBUTTON, 60, 60, 40, 14},
    };
}

// A scroll bar and a drop-down combo box, each a tab stop, and OK.
inline std::vector<DialogItemTemplate> ScrollAndCombo() {
    return {
        {"SCROLLBAR", "", 30, child | WS_TABSTOP | SBS_HORZ, 10, 10, 100, 10},
        {"COMBOBOX", "", 31, child | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 10, 30, 80, 60},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 80, 40, 14},
    };
}

}  // namespace dialog_test
