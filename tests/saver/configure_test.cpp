// The configuration dialog, dialog 2003 of the saver's resources, driven by
// keys and clicks on a headless screen: what it shows, what it enables, and
// what OK and Cancel leave in control.ini.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "backend/headless/events.h"
#include "resources/resource.h"
#include "run_saver.h"
#include "saver_driver.h"

namespace {

using saver_test::SaverDriver;

// A control as it stood when the dialog was being closed.
struct Seen {
    bool checked = false;
    bool enabled = false;
    std::string text;
};

std::map<int, Seen> seenAtClose;
int scrollAtClose = -1;
int selectionAtClose = -1;
// What another program does to control.ini just before OK reaches the dialog.
std::function<void()> beforeOk;

const int watchedControls[] = {IDC_SECONDS,       IDC_INFINITE,    IDC_GRANULARITY,    IDC_RANDOM_GRANULARITY,
                               IDC_EXCLUDE_ZERO,  IDC_NO_BLANK,    IDC_RANDOM_PALETTE, IDC_PREDEF_PALETTE,
                               IDC_PALETTE_INDEX, IDC_USE_OPTIONS, IDC_FIXED_PALETTE,  IDC_NO_EFFECT,
                               IDC_MOVING_CLOUDS, IDC_PSYCHEDELIC, IDC_DELAY,          IDC_PSYCHE_EXTRA};

// The saver's dialog procedure, watched: the state of its controls is
// written down as OK or Cancel reaches it.
BOOL CALLBACK WatchedDialog(HWND dlg, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        for (int id : watchedControls) {
            char text[64] = "";
            GetDlgItemText(dlg, id, text, sizeof text);
            seenAtClose[id] = Seen{IsDlgButtonChecked(dlg, id) != 0, IsWindowEnabled(GetDlgItem(dlg, id)) != 0, text};
        }
        scrollAtClose = GetScrollPos(GetDlgItem(dlg, IDC_DELAY_SCROLL), SB_CTL);
        selectionAtClose = static_cast<int>(SendDlgItemMessage(dlg, IDC_PSYCHE_EXTRA, CB_GETCURSEL, 0, 0));
        if (wParam == IDOK && beforeOk) beforeOk();
    }
    return SCREENSAVERCONFIGUREDIALOG(dlg, message, wParam, lParam);
}

// Opens the dialog as "/c" does, on control.ini as it stands, with this
// script of input; the result is DialogBox's.
int OpenDialog(const std::string& script) {
    platform::HeadlessOptions options = saver_test::Screen(640, 600);
    // "T page-right" and "T page-left": the keys Page Down and Page Up,
    // which the events files do not name.
    std::istringstream lines(script);
    std::string line, rest;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string time, what;
        words >> time >> what;
        if (what == "page-right" || what == "page-left") {
            platform::ScriptedEvent key;
            key.kind = platform::ScriptedEvent::Kind::key;
            key.timeMs = static_cast<int64_t>(std::stod(time) * 1000);
            key.key = what == "page-right" ? VK_NEXT : VK_PRIOR;
            options.script.events.push_back(key);
        } else {
            rest += line + "\n";
        }
    }
    std::string error;
    EXPECT_TRUE(platform::ParseEvents(rest, "script", options.script, error)) << error;
    std::string ini = std::filesystem::exists(saver_test::ControlIni()) ? saver_test::ReadControlIni() : "";
    SaverDriver driver(options);  // a fresh process: it removes control.ini
    if (!ini.empty()) saver_test::WriteControlIni(ini);
    seenAtClose.clear();
    scrollAtClose = selectionAtClose = -1;
    EXPECT_TRUE(RegisterSaverDialogClasses(hMainInstance));
    return DialogBox(hMainInstance, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), 0, WatchedDialog);
}

int Stored(const char* key) { return GetPrivateProfileInt(SectionName, key, -1, IniFileName); }

// An expectation on a control as the dialog closed: "ID checked",
// "ID unchecked", "ID enabled", "ID disabled", "ID =TEXT", "scroll N",
// "selection N".
void ExpectSeen(const std::string& expectation) {
    std::istringstream in(expectation);
    std::string what, how;
    in >> what >> how;
    if (what == "scroll") {
        EXPECT_EQ(scrollAtClose, std::stoi(how)) << expectation;
        return;
    }
    if (what == "selection") {
        EXPECT_EQ(selectionAtClose, std::stoi(how)) << expectation;
        return;
    }
    const Seen& seen = seenAtClose[std::stoi(what)];
    if (how == "checked" || how == "unchecked")
        EXPECT_EQ(seen.checked, how == "checked") << expectation;
    else if (how == "enabled" || how == "disabled")
        EXPECT_EQ(seen.enabled, how == "enabled") << expectation;
    else
        EXPECT_EQ("=" + seen.text, how) << expectation;
}

struct Case {
    const char* name;
    const char* ini;                    // control.ini before; nullptr: none, a first run
    const char* script;                 // the user's input in the dialog
    std::vector<const char*> seen;      // the controls as OK or Cancel came
    std::map<std::string, int> stored;  // keys after the dialog
    std::vector<const char*> reopened;  // the controls when the dialog is opened again
};

constexpr char section[] = "[ScreenSaver.Selvane]\n";
constexpr char ok[] = "5 click-id 1\n";

class ConfigureDialog : public testing::TestWithParam<Case> {
protected:
    void TearDown() override { std::filesystem::remove(saver_test::ControlIni()); }
};

TEST_P(ConfigureDialog, ShowsEnablesAndStores) {
    const Case& c = GetParam();
    std::filesystem::remove(saver_test::ControlIni());
    if (c.ini) {
        SaverDriver fresh;  // for the Windows directory
        saver_test::WriteControlIni(std::string(section) + c.ini);
    }
    OpenDialog(c.script);
    for (const char* e : c.seen) ExpectSeen(e);
    for (const auto& [key, value] : c.stored) EXPECT_EQ(Stored(key.c_str()), value) << key;
    if (!c.reopened.empty()) {
        EXPECT_EQ(OpenDialog("1 click-id 2\n"), 0);
        for (const char* e : c.reopened) ExpectSeen(e);
    }
}

const Case cases[] = {
    {"InfiniteStoresZeroAndReopensChecked",
     "TimeOnScreen=9\n",
     "1 click-id 3586\n5 click-id 1\n",
     {"2560 disabled", "2560 =9"},
     {{"TimeOnScreen", 0}},
     {"3586 checked", "2560 =0", "2560 disabled"}},
    {"UncheckedWithZeroStoresZeroAndReopensChecked",
     "TimeOnScreen=0\n",
     "1 click-id 3586\n2 click-id 2560\n2.5 key END\n3 key BACKSPACE\n3.1 type 0\n5 click-id 1\n",
     {"3586 unchecked", "2560 enabled", "2560 =0"},
     {{"TimeOnScreen", 0}},
     {"3586 checked"}},
    {"LettersInTheSecondsStoreZero",
     "TimeOnScreen=9\n",
     "1 click-id 2560\n1.5 key END\n2 key BACKSPACE\n2.5 type abc\n5 click-id 1\n",
     {"2560 =abc"},
     {{"TimeOnScreen", 0}},
     {}},
    {"RandomGranularityTogglesTheFieldAndExcludeZero",
     "Granularity=12\nRandomGranularity=0\nExcludeZero=1\n",
     "0.5 click-id 3585\n5 click-id 2\n",
     {"2561 disabled", "3593 enabled", "3585 checked"},
     {{"RandomGranularity", 0}},
     {}},
    {"DisabledValuesAreStoredAllTheSame",
     "Granularity=12\nRandomGranularity=0\nExcludeZero=1\n",
     "1 click-id 3585\n2 click-id 3585\n3 click-id 3585\n5 click-id 1\n",
     {"2561 disabled", "3593 enabled"},
     {{"Granularity", 12}, {"RandomGranularity", 1}, {"ExcludeZero", 1}},
     {"2561 disabled", "3593 enabled", "3593 checked", "2561 =12"}},
    {"ExcludeZeroIsDisabledWithAFixedGranularity",
     "RandomGranularity=0\nExcludeZero=1\n",
     "5 click-id 1\n",
     {"2561 enabled", "3593 disabled", "3593 checked"},
     {{"ExcludeZero", 1}, {"RandomGranularity", 0}},
     {}},
    {"PaletteZeroStoresZeroAndReopensAsTwo",
     "PaletteIndex=5\n",
     "1 click-id 2562\n1.5 key END\n2 key BACKSPACE\n2.5 type 0\n5 click-id 1\n",
     {},
     {{"PaletteIndex", 0}},
     {"2562 =2"}},
    {"PaletteEightStoresEightAndReopensAsOne",
     "PaletteIndex=5\n",
     "1 click-id 2562\n1.5 key END\n2 key BACKSPACE\n2.5 type 8\n5 click-id 1\n",
     {},
     {{"PaletteIndex", 8}},
     {"2562 =1"}},
    // The delay: alt+a puts the focus on the scroll bar, the arrows step a
    // line, a click in the trough right of the thumb a page; Home and End
    // are no steps of this bar.
    {"LineStepsMoveTheDelayByOne",
     "PsycheDelay=10\n",
     "1 key alt+a\n2 key RIGHT\n2.1 key RIGHT\n2.2 key RIGHT\n2.3 key LEFT\n2.4 key HOME\n2.5 key END\n5 click-id 1\n",
     {"scroll 12", "2567 =12", "2567 disabled"},
     {{"PsycheDelay", 12}},
     {"scroll 12", "2567 =12"}},
    {"LineStepsStopAtZero",
     "PsycheDelay=1\n",
     "1 key alt+a\n2 key LEFT\n2.1 key LEFT\n2.2 key LEFT\n5 click-id 1\n",
     {"scroll 0", "2567 =0"},
     {{"PsycheDelay", 0}},
     {}},
    {"PageStepsMoveTheDelayBy49",
     "PsycheDelay=100\n",
     "1 key alt+a\n1.5 page-right\n2 page-right\n2.5 page-left\n5 click-id 1\n",
     {"scroll 149", "2567 =149"},
     {{"PsycheDelay", 149}},
     {}},
    {"PageStepsStopAtBothEnds",
     "PsycheDelay=970\n",
     "1 key alt+a\n1.5 page-right\n2 page-right\n2.5 page-left\n5 click-id 1\n",
     {"scroll 950", "2567 =950"},
     {{"PsycheDelay", 950}},
     {}},
    {"APageLeftStopsAtZero",
     "PsycheDelay=30\n",
     "1 key alt+a\n1.5 page-left\n5 click-id 1\n",
     {"scroll 0", "2567 =0"},
     {{"PsycheDelay", 0}},
     {}},
    {"ThePositionNeverPasses999",
     "PsycheDelay=998\n",
     "1 key alt+a\n1.5 key RIGHT\n2 key RIGHT\n2.5 key RIGHT\n5 click-id 1\n",
     {"scroll 999", "2567 =999"},
     {{"PsycheDelay", 999}},
     {}},
    {"ADelayAbove999ShowsInTheFieldAndIsStoredAs999",
     "PsycheDelay=5000\n",
     ok,
     {"scroll 999", "2567 =5000"},
     {{"PsycheDelay", 999}},
     {}},
    {"AnUnknownExtraSelectsNothingAndOkStoresNone",
     "PsycheExtra=7\n",
     ok,
     {"selection -1"},
     {{"PsycheExtra", 0}},
     {"selection 0", "3200 =None"}},
    // The extra's box shows and stores one value: text typed into it that
    // names no extra selects none, text that names one selects that one.
    {"TextThatNamesNoExtraStoresNone",
     "SpecialEffects=2\nPsycheExtra=2\n",
     "1 click-id 3200\n1.5 key END\n2 key BACKSPACE\n5 click-id 1\n",
     {"3200 =Confett", "selection -1"},
     {{"PsycheExtra", 0}},
     {}},
    {"TextThatNamesAnExtraSelectsIt",
     "SpecialEffects=2\nPsycheExtra=2\n",
     "1 click-id 3200\n1.5 key END\n"
     "2 key BACKSPACE\n2.1 key BACKSPACE\n2.2 key BACKSPACE\n2.3 key BACKSPACE\n2.4 key BACKSPACE\n"
     "2.5 key BACKSPACE\n2.6 key BACKSPACE\n2.7 key BACKSPACE\n3 type terrible\n5 click-id 1\n",
     {"3200 =terrible", "selection 3"},
     {{"PsycheExtra", 3}},
     {}},
    {"CancelOnAFirstRunLeavesTheDefaults",
     nullptr,
     "1 click-id 3586\n2 click-id 2\n",
     {"3586 checked"},
     {{"TimeOnScreen", 3}, {"PsycheDelay", 10}, {"SpecialEffects", 0}, {"PaletteIndex", 1}},
     {}},
    {"EscapeWritesNothing", "TimeOnScreen=9\n", "1 click-id 3586\n2 key ESCAPE\n", {}, {{"TimeOnScreen", 9}}, {}},
    {"APasswordFlagSurvivesOk", "PWProtected=1\n", ok, {}, {{"PWProtected", 1}}, {}},
    {"TheEffectsAreStoredAsOneNumber",
     "SpecialEffects=0\n",
     "1 key alt+y\n5 click-id 1\n",
     {"3460 checked", "3458 unchecked"},
     {{"SpecialEffects", 2}},
     {"3460 checked", "3459 unchecked"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConfigureDialog, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Every key of the store's table is written by OK, with what the dialog
// shows for it; a first run shows the store's defaults.
TEST(ConfigureDialogStore, AFirstRunShowsAndOkWritesTheDefaults) {
    std::filesystem::remove(saver_test::ControlIni());
    EXPECT_EQ(OpenDialog(ok), 1);
    for (const SETTINGKEY& key : SettingKeys) EXPECT_EQ(Stored(key.key), key.defaultValue) << key.key;
    for (const char* e : {"2560 =3", "3586 unchecked", "2561 =1", "2561 disabled", "3585 checked", "3593 enabled",
                          "2562 =1", "3456 checked", "3458 checked", "scroll 10", "2567 =10", "selection 0"})
        ExpectSeen(e);
    std::filesystem::remove(saver_test::ControlIni());
}

// While the dialog is open, "/a" sets a password and the user edits a
// palette set by hand. OK writes what the dialog shows, the seconds the user
// typed among it, and leaves the password flag and the palette sets as the
// file holds them then: the password stays set.
TEST(ConfigureDialogStore, OkLeavesWhatTheDialogDoesNotShowAsTheFileHoldsIt) {
    std::filesystem::remove(saver_test::ControlIni());
    {
        SaverDriver fresh;  // for the Windows directory
        saver_test::WriteControlIni(std::string(section) + "TimeOnScreen=9\nPWProtected=0\nPalette3=BLUE\n");
    }
    beforeOk = [] {
        std::string ini = saver_test::ReadControlIni();
        const size_t flag = ini.find("PWProtected=0");
        ASSERT_NE(flag, std::string::npos) << ini;
        ini[flag + 12] = '1';
        const size_t palette = ini.find("Palette3=");
        ASSERT_NE(palette, std::string::npos) << ini;
        ini.insert(palette + 9, "RED ");
        saver_test::WriteControlIni(ini + "[ScreenSaver]\nPassword=$y$j9T$some.hash\n");
    };
    EXPECT_EQ(OpenDialog("1 click-id 2560\n1.5 key END\n2 key BACKSPACE\n2.5 type 7\n5 click-id 1\n"), 1);
    beforeOk = nullptr;
    EXPECT_EQ(Stored("TimeOnScreen"), 7);
    EXPECT_EQ(Stored("PWProtected"), 1);
    char text[64];
    GetPrivateProfileString(SectionName, "Palette3", "", text, sizeof text, IniFileName);
    EXPECT_STREQ(text, "RED BLUE");
    GetPrivateProfileString("ScreenSaver", "Password", "", text, sizeof text, IniFileName);
    EXPECT_STREQ(text, "$y$j9T$some.hash");
    std::filesystem::remove(saver_test::ControlIni());
}

}  // namespace
