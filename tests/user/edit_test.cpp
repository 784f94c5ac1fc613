// Edit fields in a dialog: typing read back as numbers, the editing keys,
// the selection, the limit, read-only and password fields.
#include <gtest/gtest.h>

#include <vector>

#include <windows.h>

#include "user/dialog_fixture.h"

namespace {

using namespace dialog_test;

TEST_F(Dialogs, EditFieldsTypeAndReadAsUnsignedNumbers) {
    TestDialog dialog({
        {"EDIT", "", 11, child | WS_BORDER | WS_TABSTOP, 5, 5, 60, 12},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
    });
    struct Case {
        const char* typed;
        UINT value;
        BOOL translated;
    };
    const Case cases[] = {{"12", 12, TRUE}, {"abc", 0, FALSE},      {"70000", 0, FALSE},
                          {"", 0, FALSE},   {"65535", 65535, TRUE}, {"1x", 0, FALSE}};
    for (const Case& c : cases) {
        UINT value = 99;
        BOOL translated = 7;
        int changes = 0;
        onInit = [&](HWND dlg) {
            SetDlgItemText(dlg, 11, "old");  // selected when the field takes the focus: typing replaces it
            Type(c.typed);
            if (!*c.typed) Key(VK_BACK, '\b');
            Key(VK_RETURN, '\r');
        };
        onEnd = [&](HWND dlg) {
            value = GetDlgItemInt(dlg, 11, &translated, FALSE);
            for (const Heard& h : heard)
                if (h.id == 11 && h.code == EN_CHANGE) ++changes;
        };
        heard.clear();
        EXPECT_EQ(Run(), IDOK);
        EXPECT_EQ(value, c.value) << c.typed;
        EXPECT_EQ(translated, c.translated) << c.typed;
        EXPECT_GE(changes, 1) << c.typed;
    }
}

TEST_F(Dialogs, EditKeysSelectionAndLimit) {
    TestDialog dialog({
        {"EDIT", "", 11, child | WS_BORDER | WS_TABSTOP, 5, 5, 80, 12},
        {"EDIT", "", 12, child | WS_BORDER | WS_TABSTOP | ES_READONLY, 5, 20, 80, 12},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
    });
    char text[32] = "", readOnly[32] = "";
    onInit = [&](HWND dlg) {
        SendDlgItemMessage(dlg, 11, EM_LIMITTEXT, 6, 0);
        SetDlgItemText(dlg, 12, "fixed");
        Type("abcdef");
        Key(VK_HOME);
        Key(VK_DELETE);  // bcdef
        Key(VK_END);
        Key(VK_LEFT, 0, platform::modifierShift);
        Key(VK_LEFT, 0, platform::modifierShift);  // "ef" selected
        Type("XYZ");                               // bcdXYZ: the limit of 6 stops nothing here
        Type("Q");                                 // refused: the field is full
        Key(VK_BACK, '\b');                        // bcdXY
        Key(VK_HOME);
        Untypable();   // refused aloud: the code page has no such character
        Type("\xE9");  // \u00e9, which it has
        Key(VK_TAB, '\t');
        Type("no");   // the read-only field keeps its text
        Untypable();  // and refuses nothing aloud
        Key(VK_RETURN, '\r');
    };
    onEnd = [&](HWND dlg) {
        GetDlgItemText(dlg, 11, text, sizeof text);
        GetDlgItemText(dlg, 12, readOnly, sizeof readOnly);
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_STREQ(text,
                 "\xE9"
                 "bcdXY");
    EXPECT_STREQ(readOnly, "fixed");
    EXPECT_EQ(platform::trace::Active()->beeps.size(), 2u);  // "Q" at the limit, and the untypable key
}

// A password field shows an asterisk for each character and reads back what
// was typed: on the screen it looks like a plain field holding asterisks.
TEST_F(Dialogs, PasswordFieldsShowAsterisks) {
    TestDialog dialog({
        {"EDIT", "", 11, child | WS_BORDER | WS_TABSTOP | ES_PASSWORD, 5, 5, 80, 12},
        {"EDIT", "", 12, child | WS_BORDER | WS_TABSTOP, 5, 25, 80, 12},
        {"BUTTON", "OK", IDOK, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 60, 40, 14},
    });
    char secret[32] = "";
    int differences = -1;
    onInit = [&](HWND) {
        Type("sekrit");
        Key(VK_LEFT);
        Key(VK_BACK, '\b');  // sekrt: the caret moves over the masked text
        Key(VK_TAB, '\t');
        Type("*****");
        Key(VK_TAB, '\t');  // both fields without the focus
        Key(VK_RETURN, '\r');
    };
    onEnd = [&](HWND dlg) {
        GetDlgItemText(dlg, 11, secret, sizeof secret);
        UpdateWindow(GetDlgItem(dlg, 11));
        UpdateWindow(GetDlgItem(dlg, 12));
        RECT masked, plain;
        GetWindowRect(GetDlgItem(dlg, 11), &masked);
        GetWindowRect(GetDlgItem(dlg, 12), &plain);
        const platform::Screen& screen = backend().screen();
        differences = 0;
        for (int y = 0; y < masked.bottom - masked.top; ++y)
            for (int x = 0; x < masked.right - masked.left; ++x) {
                differences += screen.colourAt(masked.left + x, masked.top + y) ==
                                       screen.colourAt(plain.left + x, plain.top + y)
                                   ? 0
                                   : 1;
            }
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_STREQ(secret, "sekrt");
    EXPECT_EQ(differences, 0);
}

}  // namespace
