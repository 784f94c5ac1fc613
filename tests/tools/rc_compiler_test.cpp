// The resource compiler on small scripts: strings, every control statement,
// expressions, headers of names, the module definition, and its messages
// for mistakes.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "rc_compiler.h"
#include "source_writer.h"

namespace {

// Each test hands a script as text to Compile, which runs the compiler wholly in memory, with a
// map of paths in place of a disk. What comes back is judged on three sides: the parsed script,
// the parsed module definition and fragments of the C++ source made from them. Two tables carry
// most of the cases: kControls is joined into one dialog and compared row by row, while kErrors is
// run as one test per row against the start of its message. Decode turns a generated literal back
// into bytes, for the round trip of CppStringLiteral.
const char* const kDefinition = "NAME TESTPROG\nDESCRIPTION 'A ''quoted'' test'\nEXETYPE WINDOWS\n";

// Compiles with an in-memory file system for the files a script names.
rc::CompileResult Compile(const std::string& script, const std::string& definition = kDefinition,
                          const std::map<std::string, std::string>& files = {}) {
    // The two paths only label the texts, since nothing is opened under them. They are what
    // messages begin with, and their directory is the base for files a script names: "cloud.ico"
    // is asked for as "dir/cloud.ico", so the keys of `files` must carry "dir/".
    rc::CompileInput input{"dir/test.rc", script, "dir/test.def", definition};
    // No value means the file cannot be read, which the compiler must turn into an error at the
    // line that names it. An empty string would instead be a file that exists and holds nothing.
    return rc::CompileResources(input, [&](const std::string& path) -> std::optional<std::string> {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    });
}

// A 1 x 1 icon file: directory, one entry, and its image bytes.
std::string TinyIcon() {
    // The length is given because the bytes hold NULs: built from the bare literal, the string
    // would end before its first byte.
    std::string ico("\0\0\1\0\1\0", 6);
    std::string entry(16, '\0');
    entry[0] = 1;
    entry[1] = 1;
    // Only the low byte of a wider little-endian field is set, the others staying zero from the
    // constructor. It must agree with the length of the "IMG!" added below, and an image of more
    // than 255 bytes would need the next byte as well.
    entry[8] = 4;    // four bytes of image
    // 6 bytes of directory and 16 of entry put the image at offset 22.
    entry[12] = 22;  // right after the directory
    // The image bytes are no picture. The tests that expect success with this file therefore also
    // hold the compiler to carrying an image along without decoding it.
    return ico + entry + "IMG!";
}

TEST(ResourceCompiler, StringsWithEscapes) {
    // The backslashes are doubled for C++, so the script itself holds \t, \" and the like, and it
    // is the resource compiler that decodes them. The entries also vary what may stand between
    // number and text: a comma, or only a space.
    rc::CompileResult r = Compile(
        "// the table\n"
        "#define IDS_BASE 100\n"
        "STRINGTABLE DISCARDABLE\n"
        "BEGIN\n"
        "    IDS_BASE,     \"tab\\there\"\n"
        "    IDS_BASE + 1  \"say \"\"hi\"\"\"\n"
        "    102, \"back\\\\slash \\\"quoted\\\"\"\n"
        "    /* spanning\n a comment */ 103 \"two\\nlines\"\n"
        "    104 \"\\x41\\101\"\n"
        "END\n"
        "STRINGTABLE { 5 \"\" }\n");
    ASSERT_TRUE(r.ok) << r.error;
    // Five entries of the first table and one of the second: tables are joined into one list in
    // the order of the script, not sorted by number, so string 5 comes last.
    ASSERT_EQ(r.script.strings.size(), 6u);
    EXPECT_EQ(r.script.strings[0].id, 100);
    EXPECT_EQ(r.script.strings[0].text, "tab\there");
    EXPECT_EQ(r.script.strings[1].id, 101);
    EXPECT_EQ(r.script.strings[1].text, "say \"hi\"");
    EXPECT_EQ(r.script.strings[2].text, "back\\slash \"quoted\"");
    EXPECT_EQ(r.script.strings[3].id, 103);
    EXPECT_EQ(r.script.strings[3].text, "two\nlines");
    // Hexadecimal 41 and octal 101 are both 65, the letter A.
    EXPECT_EQ(r.script.strings[4].text, "AA");
    EXPECT_EQ(r.script.strings[5].text, "");

    EXPECT_NE(r.source.find("#include \"kernel/resources.h\""), std::string::npos);
    // In the generated source a quote is \042 (4 * 8 + 2 = 34) and, below, a newline is \012 (8 +
    // 2 = 10). C++ ends an octal escape after three digits, so text that follows cannot be drawn
    // into it.
    EXPECT_NE(r.source.find("{101, \"say \\042hi\\042\"}"), std::string::npos);
    EXPECT_NE(r.source.find("{103, \"two\\012lines\"}"), std::string::npos);
    EXPECT_NE(r.source.find("extern const platform::ModuleResources ProgramResources"), std::string::npos);
    EXPECT_NE(r.source.find("\"TESTPROG\""), std::string::npos);
    // Inside a description in single quotes, a doubled quote stands for one.
    EXPECT_EQ(r.module.description, "A 'quoted' test");
}

// One control statement and what it must become. The style leaves out WS_CHILD and WS_VISIBLE,
// which the test adds to every row, and the statement must place its control at 1, 2, because the
// test checks that position for all of them.
struct ControlCase {
    const char* statement;
    const char* className;
    const char* text;
    int16_t id;
    uint32_t style;
};

// The rows become one dialog in this order, so a statement that does not compile fails the whole
// test. A style in a statement is combined with the defaults of its kind, and NOT takes a default
// away: EDITTEXT 14 starts with WS_BORDER and WS_TABSTOP and keeps only the tab stop beside
// ES_READONLY. CONTROL has no such defaults. A known class is found in any case ("button" gives
// BUTTON), while MyClass stays as written. IDOK and IDCANCEL are known without an #include.
const ControlCase kControls[] = {
    {"LTEXT \"Left\", 10, 1, 2, 30, 8", "STATIC", "Left", 10, SS_LEFT | WS_GROUP},
    {"RTEXT \"Right\", 11, 1, 2, 30, 8", "STATIC", "Right", 11, SS_RIGHT | WS_GROUP},
    {"CTEXT \"Centre\", 12, 1, 2, 30, 8, SS_NOPREFIX", "STATIC", "Centre", 12, SS_CENTER | WS_GROUP | SS_NOPREFIX},
    {"EDITTEXT 13, 1, 2, 30, 12", "EDIT", "", 13, ES_LEFT | WS_BORDER | WS_TABSTOP},
    {"EDITTEXT 14, 1, 2, 30, 12, ES_READONLY | NOT WS_BORDER", "EDIT", "", 14, ES_READONLY | WS_TABSTOP},
    {"PUSHBUTTON \"Cancel\", IDCANCEL, 1, 2, 30, 14", "BUTTON", "Cancel", 2, BS_PUSHBUTTON | WS_TABSTOP},
    {"DEFPUSHBUTTON \"OK\", IDOK, 1, 2, 30, 14, WS_GROUP", "BUTTON", "OK", 1, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {"CHECKBOX \"Check\", 15, 1, 2, 30, 10", "BUTTON", "Check", 15, BS_CHECKBOX | WS_TABSTOP},
    {"AUTOCHECKBOX \"Auto\", 16, 1, 2, 30, 10, BS_LEFTTEXT", "BUTTON", "Auto", 16,
     BS_AUTOCHECKBOX | WS_TABSTOP | BS_LEFTTEXT},
    {"RADIOBUTTON \"Radio\", 17, 1, 2, 30, 10", "BUTTON", "Radio", 17, BS_RADIOBUTTON | WS_TABSTOP},
    {"AUTORADIOBUTTON \"AutoRadio\", 18, 1, 2, 30, 10, NOT WS_TABSTOP", "BUTTON", "AutoRadio", 18, BS_AUTORADIOBUTTON},
    {"GROUPBOX \"Group\", -1, 1, 2, 30, 40", "BUTTON", "Group", -1, BS_GROUPBOX},
    {"COMBOBOX 19, 1, 2, 30, 40", "COMBOBOX", "", 19, CBS_SIMPLE | WS_TABSTOP},
    // A given kind replaces the simple combo box rather than adding to it.
    {"COMBOBOX 20, 1, 2, 30, 40, CBS_DROPDOWN | WS_VSCROLL", "COMBOBOX", "", 20, CBS_DROPDOWN | WS_VSCROLL},
    {"LISTBOX 21, 1, 2, 30, 40", "LISTBOX", "", 21, LBS_NOTIFY | WS_BORDER},
    {"SCROLLBAR 22, 1, 2, 30, 10", "SCROLLBAR", "", 22, SBS_HORZ},
    {"SCROLLBAR 23, 1, 2, 10, 30, SBS_VERT | WS_TABSTOP", "SCROLLBAR", "", 23, SBS_VERT | WS_TABSTOP},
    {"ICON \"AppIcon\", 24, 1, 2", "STATIC", "AppIcon", 24, SS_ICON},
    {"CONTROL \"Generic\", 25, \"button\", BS_AUTO3STATE | WS_TABSTOP, 1, 2, 30, 10", "BUTTON", "Generic", 25,
     BS_AUTO3STATE | WS_TABSTOP},
    {"CONTROL \"\", 26, MyClass, 0x0042, 1, 2, 30, 10", "MyClass", "", 26, 0x42},
};

TEST(ResourceCompiler, EveryControlStatement) {
    // The dialog's number comes from a #define and its height from an expression, 100 + 50, so
    // both must be worked out before the header of the dialog is complete.
    std::string script =
        "#define DLG_TEST 7\nDLG_TEST DIALOG 10, 20, 200, (100 + 50)\n"
        "STYLE WS_POPUP | WS_SYSMENU\nCAPTION \"Test\"\nFONT 8, \"Helv\"\nBEGIN\n";
    // Each statement gets a line of its own, so the line in an error message leads to the row at
    // fault.
    for (const ControlCase& c : kControls) script += std::string("    ") + c.statement + "\n";
    script += "END\n";

    rc::CompileResult r = Compile(script);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.script.dialogs.size(), 1u);
    const rc::DialogEntry& d = r.script.dialogs[0];
    EXPECT_EQ(d.id.number, 7);
    EXPECT_EQ(d.cy, 150);
    EXPECT_EQ(d.caption, "Test");
    EXPECT_TRUE(d.hasFont);
    EXPECT_EQ(d.fontSize, 8);
    EXPECT_EQ(d.fontName, "Helv");
    // The caption brings a title bar and the font DS_SETFONT.
    EXPECT_EQ(d.style, static_cast<uint32_t>(WS_POPUP | WS_SYSMENU | WS_CAPTION | DS_SETFONT));

    // This has to stop the test when it fails, because the loop uses one index for both lists.
    ASSERT_EQ(d.controls.size(), std::size(kControls));
    for (size_t i = 0; i < std::size(kControls); ++i) {
        const ControlCase& c = kControls[i];
        const rc::ControlEntry& got = d.controls[i];
        // Adds the statement to any failure below, which would otherwise show only values and not
        // the row.
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(got.className, c.className);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.id, c.id);
        // Every control is a visible child of its dialog without the script saying so.
        EXPECT_EQ(got.style, c.style | WS_CHILD | WS_VISIBLE);
        EXPECT_EQ(got.x, 1);
        EXPECT_EQ(got.y, 2);
    }
}

TEST(ResourceCompiler, NamedResourcesAndIcons) {
    // Neither file name has a directory in front that the map would know: both are looked up
    // beside the script, whether written bare or in quotes.
    rc::CompileResult r = Compile(
        "AppIcon ICON cloud.ico\n"
        "2 ICON DISCARDABLE \"sub/other.ico\"\n"
        "Setup DIALOG 0, 0, 10, 10\nBEGIN\nEND\n",
        kDefinition, {{"dir/cloud.ico", TinyIcon()}, {"dir/sub/other.ico", TinyIcon()}});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.script.icons.size(), 2u);
    // Names of resources are kept in capitals, AppIcon as APPICON and Setup as SETUP, and a
    // resource with a number has it in id.number instead. The text of an ICON control, in
    // contrast, keeps its case in kControls.
    EXPECT_EQ(r.script.icons[0].id.name, "APPICON");
    // The icon file is kept whole, directory included, not just its image.
    EXPECT_EQ(r.script.icons[0].data, TinyIcon());
    EXPECT_EQ(r.script.icons[1].id.number, 2);
    ASSERT_EQ(r.script.dialogs.size(), 1u);
    EXPECT_EQ(r.script.dialogs[0].id.name, "SETUP");
    // No STYLE: a pop-up with a border and a system menu.
    EXPECT_EQ(r.script.dialogs[0].style, static_cast<uint32_t>(WS_POPUP | WS_BORDER | WS_SYSMENU));
    // 0x80880000 is WS_POPUP (0x80000000), WS_BORDER (0x00800000) and WS_SYSMENU (0x00080000)
    // together. Without a font or controls, their places hold null pointers and zero counts.
    EXPECT_NE(r.source.find("{0, \"SETUP\", 0x80880000u, 0, 0, 10, 10, \"\", nullptr, 0, nullptr, 0}"),
              std::string::npos);
}

TEST(ResourceCompiler, HeadersGiveTheirNamesToTheScript) {
    // Each header sets a trap that would show in the results: reading the #ifdef branch would make
    // IDS_FIRST 5 and meet a line that is no directive, and ignoring the #undef would let the
    // script's IDC_GONE block in. The lines of ids.h end in CR LF, those of controls.h in LF, and
    // its last line has no end at all.
    const std::map<std::string, std::string> files = {
        {"dir/ids.h",
         "/* the program's numbers */\r\n"
         "#ifndef IDS_H\r\n"
         "#define IDS_H\r\n"
         "#include \"sub/controls.h\"\r\n"
         "#define IDS_FIRST 100\r\n"
         "#define IDS_SECOND (IDS_FIRST + 1) // after the first\r\n"
         "#ifdef NEVER_DEFINED\r\n"
         "#define IDS_FIRST 5\r\n"
         "what the compiler leaves out need not be a preprocessor line\r\n"
         "#else\r\n"
         "#define DLG_MAIN 0x7\r\n"
         "#endif\r\n"
         "#endif\r\n"},
        // Found relative to the header that includes it.
        {"dir/sub/controls.h",
         "#define IDC_LABEL (-1)\n#define IDC_GONE 3\n#undef IDC_GONE\n#define IDC_EDIT IDOK + 10"},
    };
    // <windows.h> is accepted although the map has no such file, whereas a missing header in
    // quotes is an error in kErrors.
    rc::CompileResult r = Compile(
        "#include <windows.h>\n"
        "#include \"ids.h\"\n"
        "#include \"ids.h\" /* its guard keeps a second reading harmless */\n"
        "#ifdef IDC_GONE\n"
        "STRINGTABLE { 1 \"left out\" }\n"
        "#endif\n"
        "STRINGTABLE { IDS_FIRST \"a\" IDS_SECOND, \"b\" }\n"
        "DLG_MAIN DIALOG 0, 0, 10, 10\nBEGIN\n"
        "    LTEXT \"x\", IDC_LABEL, 0, 0, 1, 1\n"
        "    EDITTEXT IDC_EDIT, 0, 0, 1, 1\n"
        "END\n",
        kDefinition, files);
    ASSERT_TRUE(r.ok) << r.error;
    // A third string here would be the one inside #ifdef IDC_GONE.
    ASSERT_EQ(r.script.strings.size(), 2u);
    EXPECT_EQ(r.script.strings[0].id, 100);
    EXPECT_EQ(r.script.strings[1].id, 101);
    ASSERT_EQ(r.script.dialogs.size(), 1u);
    EXPECT_EQ(r.script.dialogs[0].id.number, 7);
    ASSERT_EQ(r.script.dialogs[0].controls.size(), 2u);
    EXPECT_EQ(r.script.dialogs[0].controls[0].id, -1);
    // IDC_EDIT is defined as IDOK + 10, and IDOK is 1.
    EXPECT_EQ(r.script.dialogs[0].controls[1].id, 11);
}

TEST(ResourceCompiler, ModuleDefinitionReadsPastTheExecutablesDetails) {
    // Only the first word after NAME is the name. STUB, CODE, HEAPSIZE and the indented list under
    // EXPORTS are read past because they are known statements: an unknown one, such as FLAVOUR in
    // kErrors, is an error.
    rc::CompileResult r = Compile("",
                                  "; comment\nNAME  SELVANE WINDOWAPI\nDESCRIPTION \"SCRNSAVE :Selvane\"\n"
                                  "STUB 'WINSTUB.EXE'\nCODE MOVEABLE\nHEAPSIZE 1024\nEXPORTS\n"
                                  "    SCREENSAVERPROC @1\n    SCREENSAVERCONFIGUREDIALOG @2\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.module.name, "SELVANE");
    EXPECT_EQ(r.module.description, "SCRNSAVE :Selvane");
    // An empty script still makes a source that defines the module.
    EXPECT_NE(r.source.find("nullptr, 0,"), std::string::npos);
}

// One mistake and the message it must give. The name becomes part of the test's name, so it must
// be unique and made of letters and digits, and a null definition stands for kDefinition.
struct ErrorCase {
    const char* name;
    const char* script;
    const char* definition;
    const char* expected;  // the start of the message
};

const ErrorCase kErrors[] = {
    {"UnclosedString", "STRINGTABLE\nBEGIN\n 1 \"open\nEND\n", nullptr, "dir/test.rc:3: string is not closed"},
    {"UnknownName", "STRINGTABLE\nBEGIN\n\n IDS_NOPE \"x\"\nEND\n", nullptr, "dir/test.rc:4: unknown name 'IDS_NOPE'"},
    {"UnknownEscape", "STRINGTABLE { 1 \"a\\qb\" }", nullptr, "dir/test.rc:1: unknown escape '\\q'"},
    {"NulInString", "STRINGTABLE { 1 \"a\\0b\" }", nullptr, "dir/test.rc:1: a string cannot hold a NUL"},
    {"DuplicateString", "STRINGTABLE {\n 1 \"a\"\n 1 \"b\"\n}", nullptr, "dir/test.rc:3: string 1 is defined twice"},
    {"UnclosedTable", "STRINGTABLE {\n 1 \"a\"\n", nullptr, "dir/test.rc:3: string table is not closed"},
    {"UnclosedComment", "\n/* forever\n\n", nullptr, "dir/test.rc:2: comment is not closed"},
    {"UnsupportedDirective", "#if X\n", nullptr, "dir/test.rc:1: unsupported directive '#if'"},
    {"HeaderMissing", "\n#include \"gone.h\"\n", nullptr, "dir/test.rc:2: cannot read header file 'dir/gone.h'"},
    {"IncludeWithoutQuotes", "#include resource.h\n", nullptr,
     "dir/test.rc:1: #include needs a file name in quotes or angle brackets"},
    {"IncludeNotClosed", "#include \"ids.h\n", nullptr, "dir/test.rc:1: #include file name is not closed"},
    {"IncludeEmpty", "#include \"\"\n", nullptr, "dir/test.rc:1: #include file name is empty"},
    {"IncludeWithMore", "#include \"ids.h\" 2\n", nullptr,
     "dir/test.rc:1: unexpected text after the #include file name"},
    {"HeaderWithStatements", "#include \"statements.h\"\n", nullptr,
     "dir/statements.h:2: a header holds only preprocessor lines, but found 'STRINGTABLE'"},
    {"HeaderDefineWithoutName", "\n\n#include \"noname.h\"\n", nullptr, "dir/noname.h:1: #define needs a name"},
    {"HeaderDefineOfText", "#include \"text.h\"\n", nullptr, "dir/text.h:2: expected a value but found a string"},
    {"HeaderUnknownName", "#include \"unknown.h\"\n", nullptr, "dir/unknown.h:1: unknown name 'IDS_BASE'"},
    {"HeaderIncludesItself", "#include \"loop.h\"\n", nullptr,
     "dir/loop.h:1: #include \"loop.h\" is nested too deeply"},
    {"HeaderGuardNotClosed", "#include \"open.h\"\nSTRINGTABLE { 1 \"a\" }\n", nullptr,
     "dir/open.h:1: #ifdef or #ifndef is not closed with #endif"},
    {"DefineWithParameters", "#define ID(n) (100 + n)\n", nullptr,
     "dir/test.rc:1: #define ID takes no parameters here"},
    {"NameWithoutValueUsed", "#define GUARD\nSTRINGTABLE { GUARD \"x\" }\n", nullptr,
     "dir/test.rc:2: 'GUARD' is defined without a value"},
    {"EndifAlone", "\n#endif\n", nullptr, "dir/test.rc:2: #endif without #ifdef or #ifndef"},
    {"SecondElse", "#ifdef A\n#else\n#else\n#endif\n", nullptr,
     "dir/test.rc:3: a second #else for the #ifdef or #ifndef of line 1"},
    {"IfdefWithMore", "#ifndef A B\n#endif\n", nullptr, "dir/test.rc:1: unexpected 'B' after #ifndef A"},
    {"UnsupportedResource", "\n1 MENU\n", nullptr, "dir/test.rc:2: unsupported resource type 'MENU'"},
    {"MissingComma", "1 DIALOG 0, 0, 10 10\nBEGIN\nEND\n", nullptr, "dir/test.rc:1: expected ','"},
    {"CoordinateOutOfRange", "1 DIALOG 0, 0, 40000, 10\n", nullptr, "dir/test.rc:1: coordinate 40000 is out of range"},
    {"UnknownControl", "1 DIALOG 0,0,1,1\nBEGIN\n  BUTTONISH 1, 2\nEND\n", nullptr,
     "dir/test.rc:3: unknown control statement 'BUTTONISH'"},
    {"UnknownDialogStatement", "1 DIALOG 0,0,1,1\nMENU m\nBEGIN\nEND\n", nullptr,
     "dir/test.rc:2: unsupported dialog statement 'MENU'"},
    {"UnclosedDialog", "1 DIALOG 0,0,1,1\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 1, 1\n", nullptr,
     "dir/test.rc:4: dialog is not closed with END"},
    {"DuplicateDialog", "1 DIALOG 0,0,1,1\nBEGIN\nEND\n1 DIALOG 0,0,1,1\nBEGIN\nEND\n", nullptr,
     "dir/test.rc:4: dialog 1 is defined twice"},
    {"MissingIcon", "\nAPP ICON gone.ico\n", nullptr, "dir/test.rc:2: cannot read icon file 'dir/gone.ico'"},
    {"DeepParentheses",
     "1 DIALOG (((((((((((((((((((((((((((((((((((((((((1))))))))))))))))))))))))))))))))))))), 0, 1, 1", nullptr,
     "dir/test.rc:1: parentheses nested too deeply"},
    {"StrayCharacter", "STRINGTABLE { 1 @ }", nullptr, "dir/test.rc:1: unexpected '@'"},
    {"DefinitionUnknownStatement", "", "NAME X\nFLAVOUR sweet\n", "dir/test.def:2: unknown statement 'FLAVOUR'"},
    {"DefinitionWithoutName", "", "DESCRIPTION 'x'\n", "dir/test.def:1: the module definition has no NAME"},
    {"DefinitionUnclosedDescription", "", "NAME X\nDESCRIPTION 'open\n",
     "dir/test.def:2: DESCRIPTION text is not closed"},
};

// Holds nothing of its own: it only ties the rows' type to the test below.
class ResourceCompilerErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ResourceCompilerErrors, NameTheFileAndLine) {
    const ErrorCase& c = GetParam();
    // All rows share these headers, and each row reads only those it includes. loop.h has no
    // guard, so nothing but the compiler's limit on nesting ends its reading.
    rc::CompileResult r = Compile(c.script, c.definition != nullptr ? c.definition : kDefinition,
                                  {{"dir/bad.ico", "not an icon"},
                                   {"dir/statements.h", "#define A 1\nSTRINGTABLE { A \"a\" }\n"},
                                   {"dir/noname.h", "#define\n"},
                                   {"dir/text.h", "#define A 1\n#define TITLE \"Selvane\"\n"},
                                   {"dir/unknown.h", "#define IDS_FIRST IDS_BASE + 1\n"},
                                   {"dir/loop.h", "#include \"loop.h\"\n"},
                                   {"dir/open.h", "#ifndef OPEN_H\n#define OPEN_H\n"}});
    EXPECT_FALSE(r.ok);
    // A failed compile must not leave part of a source behind that a caller could write out.
    EXPECT_TRUE(r.source.empty());
    // Compares only as much of the message as the row gives. A message shorter than that differs
    // too, and the whole of it is printed on failure.
    EXPECT_EQ(r.error.substr(0, std::string(c.expected).size()), c.expected) << r.error;
}

// Names each test after its row, such as UnclosedString, where GoogleTest would otherwise number
// them.
INSTANTIATE_TEST_SUITE_P(ResourceCompiler, ResourceCompilerErrors, testing::ValuesIn(kErrors),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(ResourceCompiler, NotAnIconIsRefused) {
    // The file can be read here and its content is what fails, so the message differs from that of
    // MissingIcon. It still points to the line of the script that names the file.
    rc::CompileResult r = Compile("A ICON bad.ico\n", kDefinition, {{"dir/bad.ico", "not an icon at all"}});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "dir/test.rc:1: 'dir/bad.ico' is not an icon file");
}

// Reads a C++ string literal back as the compiler would.
std::string Decode(const std::string& literal) {
    std::string out;
    // Starts after the opening quote and stops before the closing one.
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        if (literal[i] != '\\') {
            out += literal[i];
            continue;
        }
        int v = 0;
        // Takes exactly three octal digits after every backslash, the only escape it understands;
        // a short form such as \n would be misread. For \042 the value goes 0, 4, 34.
        for (int d = 0; d < 3; ++d) v = v * 8 + (literal[++i] - '0');
        out += static_cast<char>(v);
    }
    return out;
}

TEST(ResourceCompiler, StringLiteralsHoldEveryByteSafely) {
    std::string all;
    // Starts at 1, as a string of a script cannot hold a NUL either.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    // The second question mark is escaped so that this file holds no trigraph itself; the bytes
    // are still two question marks and an equals sign. The 7 comes right after a quote, which is
    // written as an octal escape, and must not be taken for one of its digits.
    all += "?\?=\\\"7";  // a trigraph, and an escape followed by a digit
    const std::string literal = rc::CppStringLiteral(all);
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        // A question mark must be escaped as well, or two in a row could begin a trigraph. The
        // backslash is allowed because every escape starts with one.
        EXPECT_TRUE(literal[i] >= 0x20 && literal[i] <= 0x7E && literal[i] != '"' && literal[i] != '?') << i;
    }
    EXPECT_EQ(Decode(literal), all);
}

TEST(ResourceCompiler, HostileTextEndsInAnError) {
    // Deep signs, long names and stray bytes end in a message, never a crash.
    for (const std::string& script :
         {std::string(100000, '-'), "1 DIALOG " + std::string(100000, '~') + "1", std::string("\xff\x00\x01", 3),
          std::string(100000, '('), "STRINGTABLE {" + std::string(50000, '1') + "}"}) {
        // The long runs would exhaust the stack of a parser that went one call deeper for each
        // sign or parenthesis without a limit, and the 50000 digits fit no integer type. The stray
        // bytes are given with their length, so that the NUL among them reaches the compiler.
        rc::CompileResult r = Compile(script);
        EXPECT_FALSE(r.ok);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the script's path.
        EXPECT_EQ(r.error.rfind("dir/test.rc:", 0), 0u) << r.error;
    }
}

}  // namespace
