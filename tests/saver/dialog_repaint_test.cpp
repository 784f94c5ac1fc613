// The saver's dialogs stay whole on the screen: the settings dialog with
// its list opened and closed by the mouse and the keys, a message box over
// it, its system menu and moves; the password dialogs and their boxes; and
// the prompt over the running saver. After every step of each script the
// screen must be as painted again from nothing, each window as painted
// alone. And the band above the controls follows what is typed into the
// combo box, as it follows Up and Down.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "backend/headless/events.h"
#include "kernel/trace.h"
#include "resources/resource.h"
#include "saver_driver.h"
#include "scrnsave/password.h"
#include "support/repaint_check.h"

namespace {

using saver_test::SaverDriver;

// Where the scripts click, measured as the dialog opens: @drop is the
// combo box's button, @item the list's third item when it is open,
// @caption a point of the caption and @moved one 60 and 40 from it.
std::map<std::string, POINT> places;
bool measureOnly = false;

BOOL CALLBACK MeasuredDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    BOOL result = SCREENSAVERCONFIGUREDIALOG(dlg, message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        RECT combo, frame;
        GetWindowRect(GetDlgItem(dlg, IDC_PSYCHE_EXTRA), &combo);
        GetWindowRect(dlg, &frame);
        const int line = combo.bottom - combo.top;
        places["@drop"] = POINT{static_cast<int16_t>(combo.right - 4), static_cast<int16_t>(combo.top + line / 2)};
        places["@item"] = POINT{static_cast<int16_t>(combo.left + 10),
                                static_cast<int16_t>(combo.bottom + line * 5 / 2)};
        places["@caption"] = POINT{static_cast<int16_t>((frame.left + frame.right) / 2),
                                   static_cast<int16_t>(frame.top + 8)};
        places["@moved"] = POINT{static_cast<int16_t>(places["@caption"].x + 60),
                                 static_cast<int16_t>(places["@caption"].y - 20)};
        if (measureOnly) EndDialog(dlg, IDCANCEL);
    }
    return result;
}

std::string WithPlaces(std::string text) {
    for (const auto& [name, p] : places) {
        for (size_t at; (at = text.find(name)) != std::string::npos;)
            text.replace(at, name.size(), std::to_string(p.x) + " " + std::to_string(p.y));
    }
    return text;
}

struct Script {
    const char* name;
    const char* ini;        // control.ini before, after its section's line
    const char* option;     // "/c", "/a" or "/s"
    const char* events;     // @names stand for the places above
    bool readOnly = false;  // control.ini cannot be written
};

class SaverRepaint : public testing::TestWithParam<Script> {
protected:
    std::unique_ptr<SaverDriver> driver_;
};

TEST_P(SaverRepaint, LeavesTheScreenWholeAfterEveryStep) {
    const Script& s = GetParam();
    auto start = [&](const std::string& events) -> repaint_check::CheckingBackend& {
        platform::HeadlessOptions options = saver_test::Screen(640, 600);
        std::string error;
        EXPECT_TRUE(platform::ParseEvents(events, "script", options.script, error)) << error;
        auto made = std::make_unique<repaint_check::CheckingBackend>(std::move(options));
        repaint_check::CheckingBackend& backend = *made;
        driver_.reset();
        driver_ = std::make_unique<SaverDriver>(std::move(made));
        std::string ini = std::string("[ScreenSaver.Selvane]\n") + s.ini;
        if (std::string(s.option) == "/s") {
            char hash[platform::scrnsave::hashBufferSize];
            EXPECT_TRUE(platform::scrnsave::HashPassword("secret", hash, sizeof hash));
            ini += std::string("[ScreenSaver]\nPassword=") + hash + "\n";
        }
        saver_test::WriteControlIni(ini);
        if (s.readOnly) ::chmod(saver_test::ControlIni().c_str(), 0444);
        return backend;
    };
    if (std::string(s.option) == "/c") {
        start("");
        measureOnly = true;
        RegisterSaverDialogClasses(hMainInstance);
        DialogBox(hMainInstance, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), 0, MeasuredDialog);
        measureOnly = false;
    }
    repaint_check::CheckingBackend& run = start(WithPlaces(s.events));
    testing::internal::CaptureStderr();  // the message boxes are told there
    if (std::string(s.option) == "/c") {
        RegisterSaverDialogClasses(hMainInstance);
        DialogBox(hMainInstance, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), 0, MeasuredDialog);
    } else {
        std::string commandLine = s.option;
        WinMain(hMainInstance, 0, commandLine.data(), SW_SHOW);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.faults(), "");
    EXPECT_GE(run.checks(), 3);
    ::chmod(saver_test::ControlIni().c_str(), 0644);
    driver_.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SaverRepaint,
    testing::Values(
        Script{"ListOpenedAndChosenByClicks", "", "/c",
               "0.2 click-id 3460\n0.4 click @drop\n0.6 click @item\n0.8 click @drop\n1 click @drop\n"
               "1.2 key ESCAPE\n"},
        Script{"ListByAltDownClosedByEnter", "", "/c",
               "0.2 click-id 3460\n0.4 click-id 3200\n0.6 key alt+down\n0.8 key DOWN\n1 key RETURN\n"
               "1.2 key ESCAPE\n"},
        Script{"ListClosedByEscape", "", "/c",
               "0.2 click-id 3460\n0.4 click-id 3200\n0.6 key alt+down\n0.8 key DOWN\n1 key ESCAPE\n"
               "1.2 key ESCAPE\n"},
        Script{"BoxOverTheDialog", "", "/c", "0.2 click-id 3586\n0.4 key RETURN\n1 key ESCAPE\n", true},
        Script{"SystemMenu", "", "/c", "0.2 key alt+space\n0.4 key DOWN\n0.6 key ESCAPE\n0.8 key ESCAPE\n"},
        Script{"MovedByKeys", "", "/c",
               "0.2 key alt+space\n0.4 key m\n0.5 key RIGHT\n0.6 key RIGHT\n0.7 key UP\n0.8 key RETURN\n"
               "1 key ESCAPE\n"},
        Script{"MoveTakenBack", "", "/c",
               "0.2 key alt+space\n0.4 key m\n0.5 key LEFT\n0.6 key DOWN\n0.8 key ESCAPE\n1 key ESCAPE\n"},
        Script{"MovedByTheCaption", "", "/c", "0.2 drag @caption @moved\n1 key ESCAPE\n"},
        Script{"ChangePasswordAndItsBox", "", "/a",
               "0.2 click-id 2102\n0.3 type one\n0.4 click-id 2103\n0.5 type two\n0.6 key RETURN\n"
               "1 key ESCAPE\n"},
        Script{"PromptOverTheRunningSaver", "PWProtected=1\nTimeOnScreen=0\n", "/s",
               "2 key\n2.5 type wrong\n2.6 key RETURN\n3 key ESCAPE\n3.5 key\n3.7 type secret\n3.8 key RETURN\n"}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

// The band is drawn again as the dialog hears of the combo box: how often
// a notification made the dialog draw in its band, by notification.
std::map<UINT, int> bandDrawnOn;

BOOL CALLBACK BandWatchingDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    const bool fromCombo = message == WM_COMMAND && static_cast<int16_t>(wParam) == IDC_PSYCHE_EXTRA;
    auto drawnInDialog = [&] {
        int n = 0;
        for (const auto& r : platform::trace::Active()->invalidations) n += r.window == dlg;
        return n;
    };
    const int before = fromCombo ? drawnInDialog() : 0;
    const BOOL result = SCREENSAVERCONFIGUREDIALOG(dlg, message, wParam, lParam);
    if (fromCombo && drawnInDialog() > before) ++bandDrawnOn[HIWORD(lParam)];
    return result;
}

TEST(SettingsBand, FollowsTheEffectTypedIntoTheComboAsItFollowsTheArrows) {
    for (const auto& [script, code] :
         {std::pair{"0.2 click-id 3460\n0.4 click-id 3200\n0.6 key DOWN\n0.8 key DOWN\n1 key ESCAPE\n", CBN_SELCHANGE},
          std::pair{"0.2 click-id 3460\n0.4 click-id 3200\n0.5 key END\n0.6 key BACKSPACE\n0.7 key BACKSPACE\n"
                    "0.8 key BACKSPACE\n0.9 key BACKSPACE\n1 type Pepper\n1.5 key ESCAPE\n",
                    CBN_EDITCHANGE}}) {
        SCOPED_TRACE(script);
        platform::HeadlessOptions options = saver_test::Screen(640, 600);
        std::string error;
        EXPECT_TRUE(platform::ParseEvents(script, "script", options.script, error)) << error;
        SaverDriver driver(options);
        bandDrawnOn.clear();
        RegisterSaverDialogClasses(hMainInstance);
        DialogBox(hMainInstance, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), 0, BandWatchingDialog);
        EXPECT_GE(bandDrawnOn[code], 2);
    }
}

}  // namespace
