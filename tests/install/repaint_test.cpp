// The installer's dialog and its boxes stay whole on the screen: after
// every step the screen is as painted again from nothing, each window as
// painted alone. The box that says the saver is installed comes up over
// the dialog as the dialog's buttons change their look beneath it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <windows.h>

#include "backend/headless/events.h"
#include "kernel/resources.h"
#include "start/start.h"
#include "support/repaint_check.h"

BOOL CALLBACK InstallDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

namespace {

namespace fs = std::filesystem;

struct Script {
    const char* name;
    bool oldCopy;        // the Windows directory holds a selvane.scr of another size
    const char* events;  // the dialog's input and the boxes' answers
};

class InstallerRepaint : public testing::TestWithParam<Script> {};

TEST_P(InstallerRepaint, LeavesTheScreenWholeAfterEveryStep) {
    const Script& s = GetParam();
    const fs::path root = fs::temp_directory_path() / ("selvane-install-repaint-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "current");
    fs::create_directories(root / "windows");
    std::ofstream(root / "current" / "selvane.scr", std::ios::binary) << "a saver";
    if (s.oldCopy) std::ofstream(root / "windows" / "selvane.scr", std::ios::binary) << "an older saver, longer";
    const fs::path before = fs::current_path();
    fs::current_path(root / "current");
    setenv("WINDIR", (root / "windows").c_str(), 1);

    platform::HeadlessOptions options;
    options.width = 640;
    options.height = 480;
    std::string error;
    EXPECT_TRUE(platform::ParseEvents(s.events, "script", options.script, error)) << error;
    auto made = std::make_unique<repaint_check::CheckingBackend>(std::move(options));
    repaint_check::CheckingBackend& run = *made;
    platform::InstallBackend(std::move(made));
    platform::ResetPlatform();
    platform::UseModuleResources(&ProgramResources);
    testing::internal::CaptureStderr();  // the message boxes are told there
    DialogBox(platform::ProgramInstance, MAKEINTRESOURCE(2), 0, InstallDialogProc);
    const std::string told = testing::internal::GetCapturedStderr();
    platform::UseModuleResources(nullptr);
    fs::current_path(before);
    unsetenv("WINDIR");
    fs::remove_all(root);

    EXPECT_NE(told.find("message box"), std::string::npos) << "no box came up";
    EXPECT_EQ(run.faults(), "");
    EXPECT_GE(run.checks(), 2);  // the dialog, and the box over it
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, InstallerRepaint,
    testing::Values(Script{"InstalledBoxOverTheDialog", false, "answer OK\n0.5 click-id 1\n"},
                    Script{"ContinuedByTheKeys", false, "answer OK\n0.3 key TAB\n0.5 key RETURN\n"},
                    Script{"OverwriteAskedThenInstalled", true, "answer YES\nanswer OK\n0.5 click-id 1\n"},
                    Script{"OverwriteRefused", true, "answer NO\nanswer OK\n0.5 click-id 1\n"}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

}  // namespace
