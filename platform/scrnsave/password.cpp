// The password of a protected saver. It lives in control.ini, key "Password"
// of section "ScreenSaver" (strings 1003 and 1002), as a salted yescrypt hash
// made by libxcrypt; the text typed is never written, shown or kept: every
// buffer that held it is wiped as soon as it has been used.
#include "scrnsave/password.h"

#include "backend/backend.h"
#include "backend/scripted_run.h"

#include <scrnsave.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform::scrnsave {

namespace {

// The prompt gives up after this long without a key typed into it; its
// timer counts that time in ticks.
constexpr UINT promptIdleMs = 20000;
constexpr UINT idleTickMs = 250;
constexpr UINT idleTimer = 1;
// After a wrong answer the next prompt waits 1 s, then 2, 4, ... at most 30.
constexpr DWORD firstPauseMs = 1000;
constexpr DWORD longestPauseMs = 30000;
// A password field, terminator included.
constexpr int fieldSize = maxPasswordLength + 1;

struct PasswordState {
    bool prompting = false;
    UINT idleMs = 0;  // since the prompt opened or was last typed into
    int answer = 0;   // the prompt's, once it is given
    int wrongAnswers = 0;
    DWORD pauseFrom = 0, pauseMs = 0;  // no prompt until pauseMs have passed since pauseFrom
    bool warnedUnusable = false;
} state;

// A field's text, wiped when it goes out of scope.
struct Secret {
    char text[fieldSize] = {};
    Secret() = default;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { explicit_bzero(text, sizeof text); }
};

void ReadField(HWND dlg, int id, Secret& secret) { GetDlgItemText(dlg, id, secret.text, sizeof secret.text); }

// The field empties; the edit control wipes what it held.
void ClearField(HWND dlg, int id) { SetDlgItemText(dlg, id, ""); }

// The stored hash, or an empty text when none is stored.
void ReadStoredHash(char* hash, size_t size) {
    GetPrivateProfileString(PasswordSection, PasswordKey, "", hash, static_cast<int>(size), IniFileName);
}

// Once a process: the saver is not protected, and why.
void SayUnprotected(const char* why) {
    if (state.warnedUnusable) return;
    state.warnedUnusable = true;
    std::fprintf(stderr, "scrnsave: %s; the saver is not protected until a password is set again with /a\n", why);
}

void SayValueUnusable(const char* what) {
    char why[256];
    std::snprintf(why, sizeof why, "the value of %s in section [%s] of %s %s", PasswordKey, PasswordSection,
                  IniFileName, what);
    SayUnprotected(why);
}

// The stored hash, when it is one that the saver can check. A value that
// is there but cannot serve says so.
bool StoredPassword(char* hash, size_t size) {
    ReadStoredHash(hash, size);
    if (hash[0] == '\0') return false;
    switch (JudgeHash(hash)) {
    case HashVerdict::usable: return true;
    case HashVerdict::notAHash: SayValueUnusable("is not a password hash"); break;
    case HashVerdict::tooCostly: SayValueUnusable("is a password hash that costs too much to check"); break;
    }
    return false;
}

void LoadText(HINSTANCE instance, UINT id, char* buffer, int size, const char* usual) {
    if (buffer[0] != '\0') return;
    if (LoadString(instance, id, buffer, size) <= 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", usual);
}

// A dialog stands in the middle of the screen, where the saver is.
void CentreOnScreen(HWND dlg) {
    RECT r;
    GetWindowRect(dlg, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    SetWindowPos(dlg, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE);
}

// A scripted run whose script has come to its end.
bool ScriptOver() {
    Backend* backend = TheBackend();
    ScriptedRun* script = backend ? backend->scriptedRun() : nullptr;
    return script && script->inputOver();
}

bool EndOfScript() {
    if (!ScriptOver()) return false;
    std::fprintf(stderr, "scrnsave: the scripted input is over: the protected saver ends without its password\n");
    return true;
}

void Answer(HWND dlg, int answer) {
    KillTimer(dlg, idleTimer);
    ClearField(dlg, IDC_PASSWORD);
    state.answer = answer;
    EndDialog(dlg, answer);
}

// The prompt paints in the system colours: its controls ask it for theirs
// with WM_CTLCOLOR (the kind in HIWORD(lParam)), which it leaves to the
// dialog manager's default.
BOOL CALLBACK EnterPasswordProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dlg, IDC_PASSWORD, EM_LIMITTEXT, maxPasswordLength, 0);
        CentreOnScreen(dlg);
        state.idleMs = 0;
        SetTimer(dlg, idleTimer, idleTickMs, nullptr);
        return TRUE;
    case WM_TIMER:
        if (wParam != idleTimer) return TRUE;
        state.idleMs += idleTickMs;
        // Nobody answers: the saver goes on. At the end of a scripted run
        // nobody can: the run ends.
        if (state.idleMs >= promptIdleMs || ScriptOver()) Answer(dlg, ScriptOver() ? IDIGNORE : IDABORT);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_PASSWORD:
            // A key typed: the prompt waits its full time again.
            if (HIWORD(lParam) == EN_CHANGE) state.idleMs = 0;
            return TRUE;
        case IDOK: {
            Secret typed;
            ReadField(dlg, IDC_PASSWORD, typed);
            char hash[hashBufferSize];
            const bool right = StoredPassword(hash, sizeof hash) ? PasswordMatches(typed.text, hash) : true;
            Answer(dlg, right ? IDOK : IDNO);
            return TRUE;
        }
        case IDCANCEL: Answer(dlg, IDCANCEL); return TRUE;
        }
        break;
    }
    return FALSE;
}

// What OK finds in the change dialog's three fields. The fields are emptied
// and every copy of what they held is wiped before this returns, so that no
// typed text is in memory while a message box is up.
struct ChangeAsked {
    bool oldRight = false;  // the old password is right, or none is stored
    bool same = false;      // the two new ones are the same
    bool removes = false;   // the new one is empty
    bool hashed = false;    // `made` holds the new one's hash
    char made[hashBufferSize] = {};
};

ChangeAsked ReadChange(HWND dlg) {
    ChangeAsked asked;
    Secret old, fresh, again;
    ReadField(dlg, IDC_OLD_PASSWORD, old);
    ReadField(dlg, IDC_NEW_PASSWORD, fresh);
    ReadField(dlg, IDC_RETYPE_PASSWORD, again);
    for (int id : {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_RETYPE_PASSWORD}) ClearField(dlg, id);
    char hash[hashBufferSize];
    asked.oldRight = !StoredPassword(hash, sizeof hash) || PasswordMatches(old.text, hash);
    asked.same = ConstantTimeEqual(fresh.text, again.text);
    asked.removes = fresh.text[0] == '\0';
    if (asked.oldRight && asked.same && !asked.removes)
        asked.hashed = HashPassword(fresh.text, asked.made, sizeof asked.made);
    return asked;
}

// The new password's hash and the flag, which reach the file together; no
// password removes the key and turns the flag off. The profile service keeps
// writes back, so the file is asked to take them now: true only once they
// are in it.
bool StorePassword(const ChangeAsked& asked) {
    if (!asked.removes && !asked.hashed) return false;
    const bool written = WritePrivateProfileString(PasswordSection, PasswordKey, asked.removes ? nullptr : asked.made,
                                                   IniFileName) &&
                         WritePrivateProfileString(SectionName, PasswordFlagKey, asked.removes ? "0" : "1",
                                                   IniFileName);
    return WritePrivateProfileString(nullptr, nullptr, nullptr, IniFileName) && written;
}

// "/a". A wrong old password or two different new ones leave the dialog
// open, with the fields to type again, and change nothing.
BOOL CALLBACK ChangePasswordProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowText(dlg, PasswordCaption);
        CentreOnScreen(dlg);
        for (int id : {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_RETYPE_PASSWORD})
            SendDlgItemMessage(dlg, id, EM_LIMITTEXT, maxPasswordLength, 0);
        char hash[hashBufferSize];
        if (!StoredPassword(hash, sizeof hash)) {
            EnableWindow(GetDlgItem(dlg, IDC_OLD_PASSWORD), FALSE);
            EnableWindow(GetDlgItem(dlg, IDC_OLD_PASSWORD_LABEL), FALSE);
            SetFocus(GetDlgItem(dlg, IDC_NEW_PASSWORD));
            return FALSE;
        }
        SetFocus(GetDlgItem(dlg, IDC_OLD_PASSWORD));
        return FALSE;
    }
    case WM_COMMAND:
        if (wParam == IDCANCEL) {
            for (int id : {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_RETYPE_PASSWORD}) ClearField(dlg, id);
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        if (wParam != IDOK) break;
        {
            const ChangeAsked asked = ReadChange(dlg);
            if (!asked.oldRight) {
                MessageBox(dlg, PasswordWrongText, PasswordCaption, MB_OK | MB_ICONEXCLAMATION);
                SetFocus(GetDlgItem(dlg, IDC_OLD_PASSWORD));
                return TRUE;
            }
            if (!asked.same) {
                MessageBox(dlg, PasswordMismatchText, PasswordCaption, MB_OK | MB_ICONEXCLAMATION);
                SetFocus(GetDlgItem(dlg, IsWindowEnabled(GetDlgItem(dlg, IDC_OLD_PASSWORD)) ? IDC_OLD_PASSWORD
                                                                                            : IDC_NEW_PASSWORD));
                return TRUE;
            }
            if (!StorePassword(asked)) {
                MessageBox(dlg, "The password cannot be stored.", PasswordCaption, MB_OK | MB_ICONEXCLAMATION);
                return TRUE;
            }
            EndDialog(dlg, IDOK);
            return TRUE;
        }
    }
    return FALSE;
}

// The prompt's own modal loop: like a modal dialog's, but the saver's
// timer and the steps it posts to itself wait until the prompt has closed,
// so that nothing the saver draws covers the prompt, and the saver then goes
// on where it stood. Each such message is kept once.
int RunPrompt(HWND saverWindow) {
    state.answer = 0;
    HWND dlg = CreateDialog(hMainInstance, MAKEINTRESOURCE(DLG_ENTERPASSWORD), saverWindow, EnterPasswordProc);
    if (!dlg) return IDCANCEL;
    const bool disabled = IsWindowEnabled(saverWindow);
    if (disabled) EnableWindow(saverWindow, FALSE);
    std::vector<MSG> held;
    bool quit = false;
    MSG msg;
    while (state.answer == 0 && IsWindow(dlg)) {
        if (!GetMessage(&msg, 0, 0, 0)) {
            quit = true;
            break;
        }
        if (msg.hwnd == saverWindow && (msg.message == WM_TIMER || msg.message >= WM_USER)) {
            bool known = false;
            for (const MSG& m : held)
                known = known || (m.message == msg.message && m.wParam == msg.wParam && m.lParam == msg.lParam);
            if (!known) held.push_back(msg);
            continue;
        }
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (disabled) EnableWindow(saverWindow, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    if (IsWindow(saverWindow)) SetActiveWindow(saverWindow);
    for (const MSG& m : held) PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
    if (quit) {
        // Told to quit (or nothing can ever come): the saver's loop hears it too.
        PostQuitMessage(static_cast<int16_t>(msg.wParam));
        return IDIGNORE;
    }
    return state.answer ? state.answer : IDCANCEL;
}

}  // namespace

void LoadPasswordTexts(HINSTANCE instance) {
    LoadText(instance, IDS_PASSWORD_FLAG_KEY, PasswordFlagKey, sizeof PasswordFlagKey, "PWProtected");
    LoadText(instance, IDS_INI_FILE_NAME, IniFileName, sizeof IniFileName, "control.ini");
    LoadText(instance, IDS_PASSWORD_SECTION, PasswordSection, sizeof PasswordSection, "ScreenSaver");
    LoadText(instance, IDS_PASSWORD_KEY, PasswordKey, sizeof PasswordKey, "Password");
    LoadText(instance, IDS_PASSWORD_MISMATCH, PasswordMismatchText, sizeof PasswordMismatchText,
             "The new passwords are not the same.");
    LoadText(instance, IDS_PASSWORD_CAPTION, PasswordCaption, sizeof PasswordCaption, "Change Password");
    LoadText(instance, IDS_PASSWORD_WRONG, PasswordWrongText, sizeof PasswordWrongText,
             "The old password is not correct.");
}

bool PasswordProtected() {
    if (GetPrivateProfileInt(SectionName, PasswordFlagKey, 0, IniFileName) == 0) return false;
#ifdef SELVANE_NO_PASSWORD_HASH
    if (!state.warnedUnusable) {
        state.warnedUnusable = true;
        std::fprintf(stderr, "scrnsave: there is no password on this backend; the saver is not protected\n");
    }
    return false;
#endif
    char hash[hashBufferSize];
    if (StoredPassword(hash, sizeof hash)) return true;
    if (hash[0] == '\0') {
        char why[256];
        std::snprintf(why, sizeof why,
                      "%s is set, but no password is stored (%s in section [%s] of %s is empty or absent)",
                      PasswordFlagKey, PasswordKey, PasswordSection, IniFileName);
        SayUnprotected(why);
    }
    return false;
}

BOOL CheckPassword(HWND saverWindow) {
    if (state.prompting) return FALSE;
    if (!PasswordProtected()) return TRUE;
    // A run on a screen in memory ends at the end of its script: nobody is
    // there to answer.
    if (EndOfScript()) return TRUE;
    if (state.pauseMs != 0 && GetTickCount() - state.pauseFrom < state.pauseMs) return FALSE;
    state.prompting = true;
    ShowCursor(TRUE);
    const int answer = RunPrompt(saverWindow);
    ShowCursor(FALSE);
    state.prompting = false;
    if (answer != IDOK && EndOfScript()) return TRUE;
    if (answer == IDOK) {
        state.wrongAnswers = 0;
        state.pauseMs = 0;
        return TRUE;
    }
    if (answer == IDNO) {
        // Each wrong answer doubles the pause before the next prompt.
        state.wrongAnswers = std::min(state.wrongAnswers + 1, 16);
        state.pauseMs = std::min<DWORD>(longestPauseMs, firstPauseMs << std::min(state.wrongAnswers - 1, 5));
        state.pauseFrom = GetTickCount();
        MessageBeep(0);
    }
    return FALSE;
}

int ChangePassword(HINSTANCE instance, HWND owner) {
    LoadPasswordTexts(instance);
    DialogBox(instance, MAKEINTRESOURCE(DLG_CHANGEPASSWORD), owner, ChangePasswordProc);
    return 0;
}

void ResetPassword() { state = PasswordState{}; }

}  // namespace platform::scrnsave
