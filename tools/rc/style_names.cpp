// The table is made from the platform's own windows.h, so that a script and
// the programs that read its templates can never disagree on a value.
#include "style_names.h"

#include <windows.h>

#include <iterator>

namespace rc {

namespace {

struct NamedValue {
    const char* name;
    uint32_t value;
};

// Laid out by hand: clang-format reads the braces of NAMED as a block and
// would put the table one name a line.
// clang-format off
#define NAMED(n) {#n, static_cast<uint32_t>(n)}

const NamedValue kNames[] = {
    // window styles
    NAMED(WS_OVERLAPPED), NAMED(WS_POPUP), NAMED(WS_CHILD), NAMED(WS_MINIMIZE), NAMED(WS_VISIBLE),
    NAMED(WS_DISABLED), NAMED(WS_CLIPSIBLINGS), NAMED(WS_CLIPCHILDREN), NAMED(WS_MAXIMIZE), NAMED(WS_CAPTION),
    NAMED(WS_BORDER), NAMED(WS_DLGFRAME), NAMED(WS_VSCROLL), NAMED(WS_HSCROLL), NAMED(WS_SYSMENU),
    NAMED(WS_THICKFRAME), NAMED(WS_GROUP), NAMED(WS_TABSTOP), NAMED(WS_MINIMIZEBOX), NAMED(WS_MAXIMIZEBOX),
    NAMED(WS_OVERLAPPEDWINDOW), NAMED(WS_POPUPWINDOW),
    // dialog styles
    NAMED(DS_ABSALIGN), NAMED(DS_SYSMODAL), NAMED(DS_LOCALEDIT), NAMED(DS_SETFONT), NAMED(DS_MODALFRAME),
    NAMED(DS_NOIDLEMSG),
    // buttons
    NAMED(BS_PUSHBUTTON), NAMED(BS_DEFPUSHBUTTON), NAMED(BS_CHECKBOX), NAMED(BS_AUTOCHECKBOX),
    NAMED(BS_RADIOBUTTON), NAMED(BS_3STATE), NAMED(BS_AUTO3STATE), NAMED(BS_GROUPBOX), NAMED(BS_USERBUTTON),
    NAMED(BS_AUTORADIOBUTTON), NAMED(BS_OWNERDRAW), NAMED(BS_LEFTTEXT),
    // edit fields
    NAMED(ES_LEFT), NAMED(ES_CENTER), NAMED(ES_RIGHT), NAMED(ES_MULTILINE), NAMED(ES_UPPERCASE),
    NAMED(ES_LOWERCASE), NAMED(ES_PASSWORD), NAMED(ES_AUTOVSCROLL), NAMED(ES_AUTOHSCROLL), NAMED(ES_NOHIDESEL),
    NAMED(ES_OEMCONVERT), NAMED(ES_READONLY), NAMED(ES_WANTRETURN),
    // static controls
    NAMED(SS_LEFT), NAMED(SS_CENTER), NAMED(SS_RIGHT), NAMED(SS_ICON), NAMED(SS_BLACKRECT), NAMED(SS_GRAYRECT),
    NAMED(SS_WHITERECT), NAMED(SS_BLACKFRAME), NAMED(SS_GRAYFRAME), NAMED(SS_WHITEFRAME), NAMED(SS_SIMPLE),
    NAMED(SS_LEFTNOWORDWRAP), NAMED(SS_NOPREFIX),
    // combo boxes, list boxes, scroll bars
    NAMED(CBS_SIMPLE), NAMED(CBS_DROPDOWN), NAMED(CBS_DROPDOWNLIST), NAMED(CBS_OWNERDRAWFIXED),
    NAMED(CBS_AUTOHSCROLL), NAMED(CBS_OEMCONVERT), NAMED(CBS_SORT), NAMED(CBS_HASSTRINGS),
    NAMED(CBS_NOINTEGRALHEIGHT), NAMED(LBS_NOTIFY), NAMED(LBS_SORT), NAMED(LBS_STANDARD), NAMED(SBS_HORZ),
    NAMED(SBS_VERT),
    // the standard command ids of dialogs
    NAMED(IDOK), NAMED(IDCANCEL), NAMED(IDABORT), NAMED(IDRETRY), NAMED(IDIGNORE), NAMED(IDYES), NAMED(IDNO),
};
// clang-format on

#undef NAMED

}  // namespace

std::optional<uint32_t> LookUpStyleName(std::string_view name) {
    for (const NamedValue& n : kNames) {
        if (name == n.name) return n.value;
    }
    return std::nullopt;
}

}  // namespace rc
