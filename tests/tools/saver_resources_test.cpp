// The saver's own resource script comes out as it is written: its warnings,
// the configuration dialog 2003 control by control, the icon and the module;
// and the names that the script and the saver's code share have the numbers
// that the screen saver library and the dialog's code know them by.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../saver/resources/resource.h"
#include "rc_compiler.h"

namespace {

// Binary mode keeps the bytes unchanged, which matters because Saver() also hands this function to
// the resource compiler as its way of loading files. A file that cannot be opened gives nullopt,
// while an empty one gives an empty string, so a caller can tell the two apart.
std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The script is compiled on the first call and the result is kept in a static, so the tests share
// one compilation whatever order they run in. The pointers that FindString and DialogNumbered
// return point into this result and stay valid for the rest of the run.
const rc::CompileResult& Saver() {
    static const rc::CompileResult result = [] {
        const std::string dir = std::string(SELVANE_SOURCE_DIR) + "/saver/resources/";
        // A script or definition file that cannot be read goes in as empty text instead of
        // stopping here, so the failure shows in the result that the tests look at.
        rc::CompileInput input{dir + "selvane.rc", ReadFile(dir + "selvane.rc").value_or(""), dir + "selvane.def",
                               ReadFile(dir + "selvane.def").value_or("")};
        return rc::CompileResources(input, ReadFile);
    }();
    return result;
}

// Returns the first entry with this number, or null if there is none. A second entry with the same
// number would go unnoticed.
const rc::StringEntry* FindString(uint16_t id) {
    for (const rc::StringEntry& s : Saver().script.strings) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

TEST(SaverResources, Compile) { ASSERT_TRUE(Saver().ok) << Saver().error; }

TEST(SaverResources, ModuleIsDescribedForTheControlPanel) {
    EXPECT_EQ(Saver().module.name, "SELVANE");
    // The whole text is compared, so the space before the colon counts as well.
    EXPECT_EQ(Saver().module.description, "SCRNSAVE :Selvane");
}

TEST(SaverResources, WarningsAreWordForWord) {
    // Each row gives the shared name and, beside it, the literal number. The lookup goes by the
    // name, so only the literal shows that a name has been renumbered.
    const struct {
        uint16_t id, number;
        const char* text;
    } warnings[] = {
        {IDS_NO_PALETTE_MEMORY, 2818, "No memory for palette"},
        {IDS_CREATEPALETTE_FAILED, 2819, "CreatePalette() failed"},
        {IDS_NO_DEVICE_PALETTE, 2820, "Display device does not\nsupport a palette"},
        {IDS_NO_MOVING_CLOUDS_MEMORY, 2821, "Not enough memory for the moving clouds.\nOption switched off."},
        {IDS_NOT_ENOUGH_MEMORY, 2822, "Not enough memory to complete the operation"},
        {IDS_NO_BITMAP_MEMORY, 2823, "Not enough memory to initialize the bitmap"},
    };
    for (const auto& w : warnings) {
        EXPECT_EQ(w.id, w.number);
        const rc::StringEntry* s = FindString(w.id);
        // An assertion, not an expectation, because the next line dereferences the pointer. It
        // ends the test, so the warnings after a missing one are not checked in that run.
        ASSERT_NE(s, nullptr) << w.number;
        EXPECT_EQ(s->text, w.text) << w.number;
    }
    // In the generated source the line break must stand as a backslash and three octal digits,
    // hence the doubled backslash here. An octal escape ends after three digits, so the text that
    // follows cannot be drawn into it.
    EXPECT_NE(Saver().source.find("{2820, \"Display device does not\\012support a palette\"}"), std::string::npos);
}

TEST(SaverResources, LibraryStringsFitTheLibrarysBuffers) {
    const struct {
        uint16_t id, number;
        const char* text;  // null: the saver's own wording
        // The size of the receiving buffer, with the terminating zero counted in.
        size_t capacity;
    } strings[] = {
        {IDS_PASSWORD_FLAG_KEY, 1000, "PWProtected", 22}, {IDS_INI_FILE_NAME, 1001, "control.ini", 13},
        {IDS_PASSWORD_SECTION, 1002, "ScreenSaver", 22},  {IDS_PASSWORD_KEY, 1003, "Password", 16},
        {IDS_PASSWORD_MISMATCH, 1004, nullptr, 255},      {IDS_PASSWORD_CAPTION, 1005, "Change Password", 30},
        {IDS_PASSWORD_WRONG, 1006, nullptr, 255},         {IDS_SECTION_NAME, 1007, "ScreenSaver.Selvane", 40},
        {IDS_HELP_NO_MEMORY, 1008, nullptr, 255},         {IDS_HELP_FILE, 1009, "control.hlp", 13},
    };
    for (const auto& expected : strings) {
        EXPECT_EQ(expected.id, expected.number);
        const rc::StringEntry* s = FindString(expected.id);
        ASSERT_NE(s, nullptr) << expected.id;
        // Where the table gives no text the wording is free, and comparing with a null pointer
        // would be undefined behaviour. Such a string still has to pass the two checks below.
        if (expected.text != nullptr) {
            EXPECT_EQ(s->text, expected.text);
        }
        // An empty text would pass the length check, so it is ruled out separately.
        EXPECT_FALSE(s->text.empty()) << expected.id;
        // Strictly less, to leave room for the terminating zero: "control.ini" has 11 characters
        // and needs 12 bytes of its 13. A text of 12 would still fit, one of 13 would not.
        EXPECT_LT(s->text.size(), expected.capacity) << expected.id;
    }
}

// One expected control. The numbers are signed because IDC_STATIC is -1, and positions and sizes
// are in dialog units, not pixels.
struct Item {
    int16_t id;      // the name the script and the code share
    int16_t number;  // the number the dialog's code knows the control by
    const char* className;
    const char* text;
    int16_t x, y, cx, cy;
    uint32_t style;  // besides WS_CHILD | WS_VISIBLE
};

// The configuration dialog's controls in template (and tab) order.
const Item kDialog2003[] = {
    {IDC_SECONDS_LABEL, 3, "STATIC", "&Seconds on screen:", 5, 68, 72, 8, SS_LEFT | WS_GROUP},
    {IDC_SECONDS, 2560, "EDIT", "", 83, 67, 17, 12, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {IDC_INFINITE, 3586, "BUTTON", "or Infinite", 104, 67, 61, 10, BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP},
    {IDC_GRANULARITY_LABEL, 73, "STATIC", "&Fixed granularity value:", 5, 81, 76, 10, SS_LEFT | WS_GROUP},
    {IDC_GRANULARITY, 2561, "EDIT", "", 83, 80, 17, 12, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {IDC_RANDOM_GRANULARITY, 3585, "BUTTON", "or &Random", 104, 80, 61, 10, BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP},
    {IDC_EXCLUDE_ZERO, 3593, "BUTTON", "Exclude 0", 177, 80, 47, 10, BS_AUTOCHECKBOX | WS_TABSTOP},
    {IDC_NO_BLANK, 3592, "BUTTON", "Do not clear the screen", 4, 94, 96, 10,
     BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP},
    {IDC_STATIC, -1, "BUTTON", "Colors", 2, 106, 225, 46, BS_GROUPBOX},
    {IDC_RANDOM_PALETTE, 3584, "BUTTON", "Use ran&dom palettes", 7, 115, 91, 10,
     BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP},
    {IDC_PREDEF_PALETTE, 3589, "BUTTON", "Use pr&edefined palettes", 7, 127, 91, 10,
     BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP},
    {IDC_FIXED_PALETTE_LABEL, 0, "STATIC", "Use fixed palette", 114, 117, 89, 9, SS_LEFT | WS_GROUP},
    {IDC_PALETTE_INDEX_LABEL, 75, "STATIC", "Predefined pa&lette (1 to 7)", 114, 129, 91, 10, SS_LEFT | WS_GROUP},
    {IDC_PALETTE_INDEX, 2562, "EDIT", "", 205, 127, 17, 12, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {IDC_USE_OPTIONS, 3456, "BUTTON", "Use &options above", 24, 139, 74, 10,
     BS_AUTORADIOBUTTON | BS_LEFTTEXT | WS_GROUP | WS_TABSTOP},
    {IDC_FIXED_PALETTE, 3457, "BUTTON", "Use option above", 114, 139, 70, 10, BS_AUTORADIOBUTTON},
    {IDC_EFFECTS_GROUP, 3717, "BUTTON", "Special effects", 2, 154, 225, 70, BS_GROUPBOX | WS_GROUP},
    {IDC_NO_EFFECT, 3458, "BUTTON", "&None", 8, 165, 47, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
    {IDC_MOVING_CLOUDS, 3459, "BUTTON", "&Moving clouds", 8, 175, 96, 10, BS_AUTORADIOBUTTON},
    {IDC_PSYCHEDELIC, 3460, "BUTTON", "Ps&ychedelic colors", 8, 190, 75, 10, BS_AUTORADIOBUTTON},
    {IDC_DELAY_LABEL, 3716, "STATIC", "Del&ay (msec.)", 91, 190, 45, 9, SS_LEFT | WS_GROUP},
    {IDC_DELAY, 2567, "EDIT", "", 206, 188, 17, 12, ES_LEFT | ES_READONLY | WS_DISABLED},
    {IDC_DELAY_SCROLL, 2688, "SCROLLBAR", "", 137, 188, 68, 11, SBS_HORZ | WS_TABSTOP},
    {IDC_PSYCHE_EXTRA, 3200, "COMBOBOX", "", 112, 204, 95, 74, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP},
    {IDC_PSYCHE_EXTRA_LABEL, 3723, "STATIC", "Additional Psychedelic effect", 13, 207, 92, 8, SS_LEFT | WS_GROUP},
    {IDCANCEL, 2, "BUTTON", "Cancel", 15, 260, 50, 16, BS_PUSHBUTTON | WS_TABSTOP},
    {IDOK, 1, "BUTTON", "OK", 159, 260, 54, 16, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {IDC_STATIC, -1, "BUTTON", "", 6, 182, 218, 39, BS_GROUPBOX},
};

// Looks a dialog up by its numeric identifier and returns null if the script has none, so callers
// assert on the result before they use it.
const rc::DialogEntry* DialogNumbered(int number) {
    for (const rc::DialogEntry& d : Saver().script.dialogs)
        if (d.id.number == number) return &d;
    return nullptr;
}

TEST(SaverResources, ConfigurationDialogAsDesigned) {
    ASSERT_NE(DialogNumbered(DLG_SCRNSAVECONFIGURE), nullptr);
    const rc::DialogEntry& d = *DialogNumbered(DLG_SCRNSAVECONFIGURE);
    // The lookup above went by the name. This line ties the name to its number, which would
    // otherwise be free to change in the header unnoticed.
    EXPECT_EQ(DLG_SCRNSAVECONFIGURE, 2003);
    EXPECT_EQ(d.id.number, DLG_SCRNSAVECONFIGURE);
    EXPECT_EQ(d.x, 34);
    EXPECT_EQ(d.y, 32);
    EXPECT_EQ(d.cx, 230);
    EXPECT_EQ(d.cy, 279);
    EXPECT_EQ(d.caption, "");
    EXPECT_EQ(d.fontName, "Helv");
    EXPECT_EQ(d.fontSize, 8);
    // DS_SETFONT belongs to the expected style because the template names a font: the flag says
    // that a point size and a face name follow in the template.
    EXPECT_EQ(d.style,
              static_cast<uint32_t>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE | DS_SETFONT));

    // The loop indexes both lists with the same i, so unequal lengths must stop the test before it
    // reads past the shorter one. Comparing row by row also checks the order: two controls that
    // changed places fail although both are present.
    ASSERT_EQ(d.controls.size(), std::size(kDialog2003));
    for (size_t i = 0; i < std::size(kDialog2003); ++i) {
        const Item& want = kDialog2003[i];
        const rc::ControlEntry& got = d.controls[i];
        // The position is given as well as the number because -1 occurs twice, at positions 8 and
        // 27.
        SCOPED_TRACE("control " + std::to_string(i) + " (" + std::to_string(want.number) + ")");
        EXPECT_EQ(want.id, want.number);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.className, want.className);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        // The styles must be equal, so an extra bit fails just as a missing one does. SS_LEFT,
        // ES_LEFT, SBS_HORZ and BS_PUSHBUTTON are 0: in the table they name the kind for the
        // reader and add no bits.
        EXPECT_EQ(got.style, want.style | WS_CHILD | WS_VISIBLE);
    }
}

// The screen saver library's password dialogs: every field that takes a
// password masks it.
TEST(SaverResources, PasswordDialogsMaskTheirFields) {
    const struct {
        int dialog;
        std::vector<int> fields;
    } cases[] = {{DLG_ENTERPASSWORD, {IDC_PASSWORD}},
                 {DLG_CHANGEPASSWORD, {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_RETYPE_PASSWORD}}};
    for (const auto& c : cases) {
        const rc::DialogEntry* d = DialogNumbered(c.dialog);
        ASSERT_NE(d, nullptr) << c.dialog;
        int ok = 0, cancel = 0;
        for (const rc::ControlEntry& control : d->controls) {
            // BS_DEFPUSHBUTTON is 1 and BS_PUSHBUTTON is 0, so this bit tells a default OK button
            // from a plain one. A plain one leaves the count at 0.
            if (control.id == IDOK) ok += (control.style & BS_DEFPUSHBUTTON) ? 1 : 0;
            if (control.id == IDCANCEL) ++cancel;
        }
        // Counting instead of setting a flag makes a second OK button fail too.
        EXPECT_EQ(ok, 1) << c.dialog << ": OK is the default button";
        EXPECT_EQ(cancel, 1) << c.dialog;
        for (int id : c.fields) {
            // Without this flag a field that is absent from the dialog would pass, since the
            // checks in the loop would not run for it.
            bool found = false;
            for (const rc::ControlEntry& control : d->controls) {
                if (control.id != id) continue;
                found = true;
                EXPECT_EQ(control.className, "EDIT");
                // The class is checked first because the style bit depends on it: in a button the
                // same bit, 0x20, is BS_LEFTTEXT.
                EXPECT_TRUE(control.style & ES_PASSWORD) << c.dialog << ": field " << id;
            }
            EXPECT_TRUE(found) << c.dialog << ": field " << id;
        }
    }
}

TEST(SaverResources, IconIsA32By32Picture) {
    ASSERT_EQ(Saver().script.icons.size(), 1u);
    const std::string& ico = Saver().script.icons[0].data;
    // An icon file starts with a 6-byte header followed by 16 bytes for each picture, so 22 bytes
    // hold the first picture's entry. This must hold before the bytes at 6 and 7 are read.
    ASSERT_GE(ico.size(), 22u);
    // Plain char may be signed, and the cast keeps a side of 128 or more from reading as negative.
    // The format writes a side of 256 as 0.
    EXPECT_EQ(static_cast<uint8_t>(ico[6]), 32);  // width
    EXPECT_EQ(static_cast<uint8_t>(ico[7]), 32);  // height
}

}  // namespace
