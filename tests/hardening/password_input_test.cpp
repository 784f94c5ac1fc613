// What "/a" does with what is typed, the saver run in the test's process: a
// character that the fields cannot hold is refused aloud as it is typed,
// and nothing of the three texts is in memory while one of its message
// boxes is up (whenever a box comes up, the live part of the stack, from the
// box's frame to the stack's top, which holds every frame of the dialog that
// shows it, is searched for each text).
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backend/headless/events.h"
#include "in_process_saver.h"

namespace {

using namespace hardening;

// The stack's top (its highest address) on this thread.
const char* StackTop() {
    pthread_attr_t attr;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    return static_cast<const char*>(base) + size;
}

// Reads the stack byte by byte, its padding between locals too.
__attribute__((no_sanitize("address"), noinline)) bool OnTheStack(const char* from, const std::string& text) {
    const char* top = StackTop();
    if (!top || from >= top) return false;
    const size_t n = text.size();
    for (const volatile char* p = from; p + n <= top; ++p) {
        size_t i = 0;
        while (i < n && p[i] == text[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

class WatchingBackend : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    std::vector<std::string> secrets;  // on the heap: the test's own frames hold none of them
    std::vector<std::string> found;    // "BOX TEXT: SECRET" for each text found while a box was up

    __attribute__((noinline)) int answerMessageBox(const platform::MessageBoxShown& box) override {
        char here = 0;
        for (const std::string& secret : secrets) {
            if (OnTheStack(&here, secret)) found.push_back(box.text + ": " + secret);
        }
        return HeadlessBackend::answerMessageBox(box);
    }
};

struct ChangeRun {
    std::vector<std::string> boxes;  // their texts
    size_t beeps = 0;
    std::vector<std::string> found;  // the texts found while a box was up
    std::string stored;              // the hash in control.ini afterwards
};

// The hash that control.ini holds, empty for none.
std::string ReadHash() {
    char hash[platform::scrnsave::hashBufferSize];
    GetPrivateProfileString("ScreenSaver", "Password", "", hash, sizeof hash, "control.ini");
    return hash;
}

// "/a" with these events, on a control.ini that holds this password (none
// when empty), watching for these texts.
ChangeRun RunChangeDialog(const std::string& stored, const std::string& events, std::vector<std::string> secrets) {
    PrivateWindows windows("password-input");
    if (!stored.empty()) {
        char hash[platform::scrnsave::hashBufferSize];
        EXPECT_TRUE(platform::scrnsave::HashPassword(stored.c_str(), hash, sizeof hash));
        WriteFile(windows.file("control.ini"),
                  "[ScreenSaver.Selvane]\nPWProtected=1\n[ScreenSaver]\nPassword=" + std::string(hash) + "\n");
    }
    platform::HeadlessOptions options = Options(Screen{640, 480}, 10000);
    std::string error;
    EXPECT_TRUE(platform::ParseEvents(events, "events", options.script, error)) << error;
    WatchingBackend& backend = InstallFresh(std::make_unique<WatchingBackend>(std::move(options)));
    backend.secrets = std::move(secrets);
    char commandLine[] = "/a";
    EXPECT_EQ(WinMain(platform::ProgramInstance, 0, commandLine, SW_SHOW), 0);
    ChangeRun run;
    for (const auto& box : platform::trace::Active()->messageBoxes) run.boxes.push_back(box.text);
    run.beeps = platform::trace::Active()->beeps.size();
    run.found = backend.found;
    run.stored = ReadHash();
    return run;
}

// The events that type into the three fields (the old one only when given),
// press OK, and Escape once any box has been answered.
std::string Typing(const std::string& old, const std::string& fresh, const std::string& again) {
    std::string events;
    if (!old.empty()) events += "1 click-id " + std::to_string(IDC_OLD_PASSWORD) + "\n1.1 type " + old + "\n";
    return events + "1.2 click-id " + std::to_string(IDC_NEW_PASSWORD) + "\n1.3 type " + fresh + "\n" +
           "1.4 click-id " + std::to_string(IDC_RETYPE_PASSWORD) + "\n1.5 type " + again +
           "\n2 key RETURN\n3 key ESCAPE\n";
}

TEST(PasswordInput, NoTypedTextIsInMemoryWhileAChangeDialogsBoxIsUp) {
    struct Case {
        const char* what;
        std::string old, fresh, again;
        const char* box;
    } cases[] = {
        {"a wrong old password", "Wrong-old-one-41", "First-new-one-52", "First-new-one-52", "old password"},
        {"two different new ones", "Right-old-one-30", "Second-new-one-63", "Second-new-one-74", "new passwords"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChangeRun run = RunChangeDialog("Right-old-one-30", Typing(c.old, c.fresh, c.again),
                                              {c.old, c.fresh, c.again});
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_NE(run.boxes[0].find(c.box), std::string::npos) << run.boxes[0];
        EXPECT_TRUE(run.found.empty()) << run.found.front();
    }
}

// "éé" and "пароль12" typed into both new fields: each Cyrillic letter is
// refused with a beep as it is typed, and the password is what the fields
// took and showed, "éé12".
TEST(PasswordInput, ACharacterTheFieldsCannotHoldIsRefusedAloudAsItIsTyped) {
    const std::string typed =
        "\xC3\xA9\xC3\xA9\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C"
        "12";
    const ChangeRun run = RunChangeDialog("", Typing("", typed, typed), {});
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(run.beeps, 12u);
    ASSERT_FALSE(run.stored.empty());
    EXPECT_TRUE(
        platform::scrnsave::PasswordMatches("\xE9\xE9"
                                            "12",
                                            run.stored.c_str()));
}

}  // namespace
