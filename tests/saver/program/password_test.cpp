// The password of a protected saver, through the built program: set and
// changed with "/a", asked by the running saver before it ends, stored as a
// salted hash that never holds the password.
#include <gtest/gtest.h>

#include <scrnsave.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "saver/run_saver.h"
#include "scrnsave/password.h"

namespace {

using saver_test::PrivateWindows;
using saver_test::SaverRun;

// The line the headless run writes when its script ends while the saver
// still runs protected: the saver was still running at the end.
constexpr char kStillRunning[] = "the scripted input is over";
constexpr char kWrongOld[] = "message box: Change Password: The old password you typed is not correct";
constexpr char kDifferentNew[] = "message box: Change Password: The new passwords you typed are not the same";

// The value of a key in a section of control.ini, when it is there.
std::optional<std::string> IniValue(const PrivateWindows& windows, const std::string& section, const std::string& key) {
    std::istringstream in(windows.read("control.ini"));
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            inSection = line == "[" + section + "]";
            continue;
        }
        if (inSection && line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    }
    return std::nullopt;
}

std::optional<std::string> StoredHash(const PrivateWindows& windows) {
    return IniValue(windows, "ScreenSaver", "Password");
}

std::optional<std::string> Flag(const PrivateWindows& windows) {
    return IniValue(windows, "ScreenSaver.Selvane", "PWProtected");
}

SaverRun RunWithEvents(PrivateWindows& windows, std::vector<std::string> args, const std::string& events) {
    windows.write("events.txt", events);
    args.push_back("--events=" + windows.file("events.txt").string());
    return saver_test::RunSaver(args, windows.dir());
}

// "T type TEXT" when there is text to type.
std::string Typed(const std::string& at, const std::string& text) {
    return text.empty() ? "" : at + " type " + text + "\n";
}

// "/a" with the three fields filled in (the old one only when it is
// enabled, that is when a password is stored) and OK pressed.
SaverRun ChangePassword(PrivateWindows& windows, const std::string& old, const std::string& fresh,
                        const std::string& again) {
    std::string events;
    if (StoredHash(windows)) events += "2 click-id " + std::to_string(IDC_OLD_PASSWORD) + "\n" + Typed("2.1", old);
    events += "2.3 click-id " + std::to_string(IDC_NEW_PASSWORD) + "\n" + Typed("2.4", fresh);
    events += "2.6 click-id " + std::to_string(IDC_RETYPE_PASSWORD) + "\n" + Typed("2.7", again);
    events += "3 key RETURN\n";
    return RunWithEvents(windows, {"/a", "--headless=640x480"}, events);
}

// No run of four characters of the password stands in the text.
void ExpectNothingOf(const std::string& password, const std::string& text, const std::string& what) {
    for (size_t i = 0; i + 4 <= password.size(); ++i)
        EXPECT_EQ(text.find(password.substr(i, 4)), std::string::npos) << what << " holds part of the password";
}

TEST(Password, SetChangeAndRemoveThroughTheChangeDialog) {
    PrivateWindows windows("password-change");
    const std::string first = "Qz7horseKx9", second = "Bt4stapleWq2";
    struct Step {
        const char* what;
        std::string old, fresh, again;
        const char* message;             // the message box shown, if any
        std::optional<std::string> now;  // the password that verifies afterwards; nullopt: none stored
    } steps[] = {
        {"first set", "", first, first, nullptr, first},
        {"wrong old password", "not-it", second, second, kWrongOld, first},
        {"two different new ones", first, second, second + "x", kDifferentNew, first},
        {"change with the right old password", first, second, second, nullptr, second},
        {"empty new password", second, "", "", nullptr, std::nullopt},
        {"set again once removed", "", first, first, nullptr, first},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const std::optional<std::string> before = StoredHash(windows);
        SaverRun run = ChangePassword(windows, s.old, s.fresh, s.again);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (s.message) {
            EXPECT_NE(run.err.find(s.message), std::string::npos) << run.err;
            EXPECT_EQ(StoredHash(windows), before) << "nothing changes";
        } else {
            EXPECT_EQ(run.err.find("message box"), std::string::npos) << run.err;
        }
        const std::optional<std::string> hash = StoredHash(windows);
        if (!s.now) {
            EXPECT_FALSE(hash) << "the password is removed";
            EXPECT_EQ(Flag(windows), "0");
            continue;
        }
        ASSERT_TRUE(hash);
        EXPECT_EQ(hash->compare(0, 3, "$y$"), 0) << *hash;
        EXPECT_TRUE(platform::scrnsave::PasswordMatches(s.now->c_str(), hash->c_str()));
        EXPECT_EQ(Flag(windows), "1");
        for (const std::string& p : {first, second}) {
            ExpectNothingOf(p, windows.read("control.ini"), "control.ini");
            ExpectNothingOf(p, run.err, "standard error");
            if (p != *s.now) {
                EXPECT_FALSE(platform::scrnsave::PasswordMatches(p.c_str(), hash->c_str()));
            }
        }
    }
}

TEST(Password, TheSamePasswordSetTwiceIsStoredDifferently) {
    PrivateWindows windows("password-salt");
    ASSERT_EQ(ChangePassword(windows, "", "same-password", "same-password").exitCode, 0);
    const std::optional<std::string> one = StoredHash(windows);
    ASSERT_EQ(ChangePassword(windows, "same-password", "same-password", "same-password").exitCode, 0);
    const std::optional<std::string> two = StoredHash(windows);
    ASSERT_TRUE(one && two);
    EXPECT_NE(*one, *two);
    EXPECT_TRUE(platform::scrnsave::PasswordMatches("same-password", two->c_str()));
}

// A saver protected by "right-one", run with these events until `runFor`.
SaverRun RunProtected(PrivateWindows& windows, const std::string& events, int runFor = 30) {
    if (!StoredHash(windows)) {
        SaverRun set = ChangePassword(windows, "", "right-one", "right-one");
        EXPECT_EQ(set.exitCode, 0) << set.err;
    }
    return RunWithEvents(windows, {"/s", "--headless=320x240", "--run-for=" + std::to_string(runFor)}, events);
}

TEST(Password, TheRunningSaverEndsOnlyOnTheRightPassword) {
    const std::string cancel = std::to_string(IDCANCEL);
    struct Case {
        const char* what;
        std::string events;
        bool endsByPassword;
    } cases[] = {
        {"the right password", "2 key\n3 type right-one\n3.2 key RETURN\n", true},
        {"a wrong one: the saver goes on", "2 key\n3 type wrong-one\n3.2 key RETURN\n", false},
        {"Cancel: the saver goes on", "2 key\n3 click-id " + cancel + "\n", false},
        {"Escape: the saver goes on", "2 key\n3 key ESCAPE\n", false},
        {"wrong, then right after the pause",
         "2 key\n3 type wrong-one\n3.2 key RETURN\n6 key\n7 type right-one\n7.2 key RETURN\n", true},
        {"no prompt in the pause after a wrong answer",
         "2 key\n3 type wrong-one\n3.2 key RETURN\n3.4 key\n3.6 type right-one\n3.8 key RETURN\n", false},
        {"Cancel, then right", "2 key\n3 click-id " + cancel + "\n4 key\n5 type right-one\n5.2 key RETURN\n", true},
        // The prompt gives up when nobody types: the next key opens a new
        // one (its own character goes to the saver, not to the field).
        {"the prompt gives up when idle", "2 key\n30 type xright-one\n30.5 key RETURN\n", true},
        {"a move and a click do not end it while it is open",
         "2 key\n2.5 move 50 50\n2.6 click 5 5\n3 type right-one\n3.2 key RETURN\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateWindows windows("password-prompt");
        SaverRun run = RunProtected(windows, c.events, 40);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find(kStillRunning) == std::string::npos, c.endsByPassword) << run.err;
        ExpectNothingOf("right-one", run.err, "standard error");
    }
}

// A saver whose flag is set but whose stored value cannot protect it ends at
// the first key, and says why on standard error.
TEST(Password, TheFlagAloneLocksNobodyOut) {
    const std::string hashEnd(86, 'a');
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        const char* says;
    } cases[] = {
        {"no stored password", std::nullopt, "PWProtected is set, but no password is stored"},
        {"an empty value", "", "PWProtected is set, but no password is stored"},
        {"blanks alone", "   ", "PWProtected is set, but no password is stored"},
        {"a plain text", "hunter22", "is not a password hash"},
        {"a salt without a hash", "$y$j9T$wHyc1sptWAGdToVj0250j.", "is not a password hash"},
        {"an unknown method", "$zz$abcdefgh", "is not a password hash"},
        // About 170 s, and about a day, for every check: the saver checks
        // at its start and at every key.
        {"SHA-512 of 999,999,999 rounds", "$6$rounds=999999999$saltsaltsaltsalt$" + hashEnd,
         "is a password hash that costs too much to check"},
        {"bcrypt of cost 31", "$2b$31$abcdefghijklmnopqrstuu" + std::string(31, 'a'),
         "is a password hash that costs too much to check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateWindows windows("password-flag");
        windows.write("control.ini", "[ScreenSaver.Selvane]\nPWProtected=1\n" +
                                         (c.stored ? "[ScreenSaver]\nPassword=" + *c.stored + "\n" : std::string()));
        // No end but the key: a saver that did not end there would run on.
        SaverRun run = RunWithEvents(windows, {"/s", "--headless=320x240"}, "2 key\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find(kStillRunning), std::string::npos) << "it ends at the key: " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the saver is not protected until a password is set again with /a"), std::string::npos)
            << run.err;
    }
}

// "/a" replaces a value that costs too much to check as it replaces any
// other that is no password: the old password is not asked.
TEST(Password, TheChangeDialogReplacesAHashThatCostsTooMuch) {
    PrivateWindows windows("password-costly");
    windows.write("control.ini",
                  "[ScreenSaver.Selvane]\nPWProtected=1\n[ScreenSaver]\nPassword=$2b$31$"
                  "abcdefghijklmnopqrstuuOeZ2hQ32AyBh8ZYFFLfYoUxWKOV2GcS\n");
    const std::string events = "2.3 click-id " + std::to_string(IDC_NEW_PASSWORD) + "\n2.4 type fresh-one\n" +
                               "2.6 click-id " + std::to_string(IDC_RETYPE_PASSWORD) + "\n2.7 type fresh-one\n" +
                               "3 key RETURN\n";
    SaverRun run = RunWithEvents(windows, {"/a", "--headless=640x480"}, events);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find("message box"), std::string::npos) << run.err;
    const std::optional<std::string> hash = StoredHash(windows);
    ASSERT_TRUE(hash);
    EXPECT_TRUE(platform::scrnsave::PasswordMatches("fresh-one", hash->c_str()));
    EXPECT_EQ(Flag(windows), "1");
}

}  // namespace
