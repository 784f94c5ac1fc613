// The profile service as a program sees it: reads and writes of control.ini
// in the Windows directory.
#include <windows.h>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kernel/profile_store.h"
#include "kernel/profile_controls.h"

#include "kernel/profile_fixture.h"

namespace {

// Selects which call a table row makes, and with it which of the row's fields are looked at;
// Behave has one arm for each value.
enum class Op { readString, readInt, write };

// One row of the table test. A field the row's op does not use is a filler, such as the 0 for
// intDefault in string rows, and expected is text even for numbers so that one field serves all
// three ops.
struct ProfileCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::optional<std::string> before;  // the file before; nothing: no file
    Op op;
    const char* section;
    const char* key;
    const char* value;     // write: the value (null deletes); readString: the default
    int intDefault;        // readInt
    std::string expected;  // readString: the text; readInt: the number; write: the file after
};

// Shared input of most reads and two writes. The blanks around the first value, the key repeated
// under [Other] and the blank line between the sections are each relied on by some row. kCases
// copies this string during its own initialisation, so the definition must stay above it.
const std::string kCrlfFile =
    "; Selvane's options\r\n"
    "[ScreenSaver.Selvane]\r\n"
    "; how long a picture stays\r\n"
    "TimeOnScreen = 12  \r\n"
    "Negative=-1\r\n"
    "Mixed=12ab\r\n"
    "Word=abc\r\n"
    "Big=70001\r\n"
    "\r\n"
    "[Other]\r\n"
    "TimeOnScreen=99\r\n";

// Integers are reduced to 16 bits: 70001 gives 70001 - 65536 = 4465 and -1 gives 65535. Digits are
// read up to the first other character, so 12ab is 12, and abc is 0 rather than the default 3,
// because the key exists. An added key goes after the section's last key, or right after the
// header if there is none. A new section is set off by a blank line unless the file holds no more
// than a byte-order mark. Added lines copy the first line's ending, and a missing final newline
// stays missing.
const ProfileCase kCases[] = {
    // reads
    {"KeysAndSectionsIgnoreCase", kCrlfFile, Op::readString, "screensaver.SELVANE", "timeonscreen", "x", 0, "12"},
    {"OtherSectionKeepsItsOwn", kCrlfFile, Op::readString, "other", "TimeOnScreen", "x", 0, "99"},
    {"AbsentKeyGivesDefault", kCrlfFile, Op::readString, "ScreenSaver.Selvane", "Granularity", "dflt", 0, "dflt"},
    {"DefaultLosesTrailingBlanks", kCrlfFile, Op::readString, "Nowhere", "Granularity", "dflt  ", 0, "dflt"},
    {"AbsentSectionGivesDefault", kCrlfFile, Op::readString, "Nowhere", "TimeOnScreen", "d", 0, "d"},
    {"AbsentFileGivesDefault", std::nullopt, Op::readString, "ScreenSaver.Selvane", "TimeOnScreen", "d", 0, "d"},
    {"CommentIsNoKey", kCrlfFile, Op::readString, "ScreenSaver.Selvane", "; how long a picture stays", "none", 0,
     "none"},
    {"IntTrimmed", kCrlfFile, Op::readInt, "ScreenSaver.Selvane", "TimeOnScreen", nullptr, 3, "12"},
    {"IntMinusOne", kCrlfFile, Op::readInt, "ScreenSaver.Selvane", "Negative", nullptr, 3, "65535"},
    {"IntLeadingDigits", kCrlfFile, Op::readInt, "ScreenSaver.Selvane", "Mixed", nullptr, 3, "12"},
    {"IntNotANumber", kCrlfFile, Op::readInt, "ScreenSaver.Selvane", "Word", nullptr, 3, "0"},
    {"IntWrapsAt65536", kCrlfFile, Op::readInt, "ScreenSaver.Selvane", "Big", nullptr, 3, "4465"},
    {"IntAbsentGivesDefault", kCrlfFile, Op::readInt, "ScreenSaver.Selvane", "Granularity", nullptr, 3, "3"},
    {"IntDefaultIsUnsigned", std::nullopt, Op::readInt, "ScreenSaver.Selvane", "TimeOnScreen", nullptr, -1, "65535"},

    // writes
    // A key written again becomes "key=value", with the key as the file
    // spells it; the other lines stay as they were.
    {"ReplaceWritesKeyEqualsValueKeepsEverythingElse", kCrlfFile, Op::write, "SCREENSAVER.selvane", "timeonscreen",
     "5  ", 0,
     "; Selvane's options\r\n"
     "[ScreenSaver.Selvane]\r\n"
     "; how long a picture stays\r\n"
     "TimeOnScreen=5  \r\n"
     "Negative=-1\r\n"
     "Mixed=12ab\r\n"
     "Word=abc\r\n"
     "Big=70001\r\n"
     "\r\n"
     "[Other]\r\n"
     "TimeOnScreen=99\r\n"},
    {"NewKeyAfterLastKeyBeforeBlankLines", kCrlfFile, Op::write, "ScreenSaver.Selvane", "NoBlank", "1", 0,
     "; Selvane's options\r\n"
     "[ScreenSaver.Selvane]\r\n"
     "; how long a picture stays\r\n"
     "TimeOnScreen = 12  \r\n"
     "Negative=-1\r\n"
     "Mixed=12ab\r\n"
     "Word=abc\r\n"
     "Big=70001\r\n"
     "NoBlank=1\r\n"
     "\r\n"
     "[Other]\r\n"
     "TimeOnScreen=99\r\n"},
    {"NewSectionAtEnd", std::string("[a]\nx=1\n"), Op::write, "New", "k", "v", 0, "[a]\nx=1\n\n[New]\nk=v\n"},
    {"BlanksAfterTheEqualsSignGo", std::string("[a]\nTimeOnScreen= 7\nPalette4=   \n"), Op::write, "a", "Palette4",
     "CYAN BLUE CYAN", 0, "[a]\nTimeOnScreen= 7\nPalette4=CYAN BLUE CYAN\n"},
    {"BlanksAroundTheKeyGo", std::string("[a]\n  TimeOnScreen  = 7\n"), Op::write, "a", "timeonscreen", "9", 0,
     "[a]\nTimeOnScreen=9\n"},
    {"TheSameValueWithBlanksIsWrittenAgain", std::string("[a]\nk= 7\n"), Op::write, "a", "k", "7", 0, "[a]\nk=7\n"},
    {"FirstOfTwoKeysReplaced", std::string("[a]\nk=1\nk=2\n"), Op::write, "a", "K", "3", 0, "[a]\nk=3\nk=2\n"},
    {"KeyInEmptySectionFollowsHeader", std::string("[a]\n; none yet\n[b]\n"), Op::write, "a", "k", "v", 0,
     "[a]\nk=v\n; none yet\n[b]\n"},
    {"NoFinalNewlineKeptWhenAdding", std::string("[a]\nx=1"), Op::write, "a", "y", "2", 0, "[a]\nx=1\ny=2"},
    {"NoFinalNewlineKeptWhenReplacing", std::string("[a]\nx=1"), Op::write, "a", "x", "7", 0, "[a]\nx=7"},
    {"NoFinalNewlineNewSection", std::string("[a]\nx=1"), Op::write, "b", "y", "2", 0, "[a]\nx=1\n\n[b]\ny=2"},
    {"AbsentFileCreated", std::nullopt, Op::write, "S", "k", "v w ", 0, "[S]\nk=v w \n"},
    {"NullValueDeletesKey", std::string("[a]\r\nx=1\r\ny=2\r\n"), Op::write, "A", "X", nullptr, 0, "[a]\r\ny=2\r\n"},
    {"NullKeyDeletesSection", std::string("[a]\nx=1\n; note\n[b]\ny=2\n"), Op::write, "A", nullptr, nullptr, 0,
     "[b]\ny=2\n"},

    // files as editors save them: a byte-order mark, lines ended by CR alone
    {"ByteOrderMarkReadsAsNothing", std::string("\xEF\xBB\xBF[S]\r\nk=1\r\n"), Op::readString, "S", "k", "d", 0, "1"},
    {"ByteOrderMarkKeptWhenAdding", std::string("\xEF\xBB\xBF[S]\r\nk=1\r\n"), Op::write, "S", "j", "2", 0,
     "\xEF\xBB\xBF[S]\r\nk=1\r\nj=2\r\n"},
    {"ByteOrderMarkKeptWhenTheFirstSectionGoes", std::string("\xEF\xBB\xBF[a]\nx=1\n[b]\ny=2\n"), Op::write, "a",
     nullptr, nullptr, 0, "\xEF\xBB\xBF[b]\ny=2\n"},
    {"ByteOrderMarkAloneThenANewSection", std::string("\xEF\xBB\xBF"), Op::write, "S", "k", "v", 0,
     "\xEF\xBB\xBF[S]\nk=v\n"},
    {"CarriageReturnEndsALine", std::string("[S]\rk=1\rj=2\r"), Op::readInt, "S", "j", nullptr, 7, "2"},
    {"CarriageReturnFileGetsCarriageReturns", std::string("[S]\rk=1\r"), Op::write, "S", "j", "2", 0,
     "[S]\rk=1\rj=2\r"},
    {"CarriageReturnFileNewSection", std::string("[a]\rx=1"), Op::write, "b", "y", "2", 0, "[a]\rx=1\r\r[b]\ry=2"},
    {"AddedLinesEndAsTheFirstLine", std::string("[a]\r\nx=1\n"), Op::write, "a", "y", "2", 0, "[a]\r\nx=1\ny=2\r\n"},
    {"ByteOrderMarkAndCarriageReturnsReplaceInPlace", std::string("\xEF\xBB\xBF; mine\r[S]\rk=1\r"), Op::write, "s",
     "K", "5", 0, "\xEF\xBB\xBF; mine\r[S]\rk=5\r"},
};

// ProfileTest already brings the gtest base class, so only the parameter interface is mixed in;
// TestWithParam would add a second Test base.
class ProfileCases : public ProfileTest, public testing::WithParamInterface<ProfileCase> {};

// Runs one row: sets up the file, makes the one call, then compares the result, or the whole file
// after a write. gtest builds a fresh fixture for each row, so rows do not depend on their order.
TEST_P(ProfileCases, Behave) {
    const ProfileCase& c = GetParam();
    // A row with nullopt starts with no file at all, which is a different case from an empty file.
    if (c.before) writeFile("control.ini", *c.before);
    switch (c.op) {
    case Op::readString: {
        char buffer[64];
        // The buffer must stay longer than the longest expected text of the read rows, or the
        // result would be cut and the row would fail for the wrong reason.
        int n = GetPrivateProfileString(c.section, c.key, c.value, buffer, sizeof buffer, "control.ini");
        EXPECT_EQ(buffer, c.expected);
        // The returned count leaves out the terminating NUL, so it equals the length of the text.
        EXPECT_EQ(n, static_cast<int>(c.expected.size()));
        break;
    }
    case Op::readInt:
        // The result is unsigned, which is why the rows for -1 expect 65535 and why stoul does the
        // parsing.
        EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, c.intDefault, "control.ini"), std::stoul(c.expected));
        break;
    case Op::write:
        // Rows of the table are writes that succeed; calls that must be refused have tests of
        // their own further down.
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "control.ini"));
        // Compares the whole file, so a change to any other line shows up too. A file that was not
        // created compares unequal to every text, even an empty one.
        EXPECT_EQ(readFile("control.ini"), c.expected);
        break;
    }
    // A read never changes the file.
    if (c.op != Op::write) {
        // Both sides are optional, so for a row without a file this also checks that the read did
        // not create one.
        EXPECT_EQ(readFile("control.ini"), c.before);
    }
}

// The generator replaces gtest's default numbering with the row's name, so a failing row can be
// found, and run alone, by that name.
INSTANTIATE_TEST_SUITE_P(Profile, ProfileCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ProfileCase>& info) { return info.param.name; });

// Blanks are stored in the file as given and dropped when read: 14 characters go in, and the 10 of
// the inner text come back.
TEST_F(ProfileTest, WrittenValueReadsBackTrimmed) {
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "  spaced out  ", "control.ini"));
    char buffer[32];
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, sizeof buffer, "control.ini"), 10);
    EXPECT_STREQ(buffer, "spaced out");
}

TEST_F(ProfileTest, NamesWithBlanksAroundThemAreTheTrimmedNames) {
    // The file's names are read trimmed; names given to the calls are too.
    ASSERT_TRUE(WritePrivateProfileString(" S ", "key ", "v", "control.ini"));
    char buffer[32];
    EXPECT_EQ(GetPrivateProfileString("S", "key", "absent", buffer, sizeof buffer, "control.ini"), 1);
    EXPECT_STREQ(buffer, "v");
    EXPECT_EQ(GetPrivateProfileString("S ", "  key", "absent", buffer, sizeof buffer, "control.ini"), 1);
    // Must find the key written above under another spelling of its blanks. If names were not
    // trimmed before the comparison, the file would get a second key line.
    ASSERT_TRUE(WritePrivateProfileString("S", "  key", "7", "control.ini"));
    EXPECT_EQ(GetPrivateProfileInt(" S", "key ", 0, "control.ini"), 7u);
    EXPECT_EQ(readFile("control.ini").value_or(""), "[S]\nkey=7\n");
    // A key of nothing but blanks is refused. It must not be taken for a null key, which would
    // delete the whole section.
    EXPECT_FALSE(WritePrivateProfileString("S", "   ", "x", "control.ini"));
}

// The size given counts the terminator: with 4, three characters and a NUL are stored.
TEST_F(ProfileTest, StringIsCutToTheBufferAndTerminated) {
    writeFile("control.ini", "[S]\nk=abcdef\n");
    char buffer[8];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 4, "control.ini"), 3);
    EXPECT_STREQ(buffer, "abc");
    // The first byte past the size given still holds the fill, so nothing was written beyond the
    // limit even though the real array is longer.
    EXPECT_EQ(buffer[4], 'z');

    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 1, "control.ini"), 0);
    EXPECT_EQ(buffer[0], '\0');

    // The call before left a NUL here, so the byte is filled again; otherwise a size of 0 that
    // wrongly stored a terminator would go unnoticed.
    buffer[0] = 'z';
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buffer, 0, "control.ini"), 0);
    EXPECT_EQ(buffer[0], 'z');
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", nullptr, 8, "control.ini"), 0);
}

// A listing is each name with its NUL, then one more NUL. The count leaves out that last one:
// alpha and Beta take 6 + 5 = 11. A commented line is no key, and ALPHA is left out as a repeat of
// alpha, whose first spelling is the one listed.
TEST_F(ProfileTest, NullKeyListsTheSectionsKeys) {
    writeFile("control.ini", "[S]\nalpha=1\n; c=3\nBeta=2\nALPHA=4\n[T]\ngamma=5\n");
    char buffer[32];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("s", nullptr, "", buffer, sizeof buffer, "control.ini"), 11);
    // The length is passed explicitly because the text has NULs inside, where a plain C string
    // would end.
    EXPECT_EQ(std::string(buffer, 12), std::string("alpha\0Beta\0\0", 12));

    // Too small: the last name is cut, still followed by two terminators.
    std::memset(buffer, 'z', sizeof buffer);
    // With a size of 9 there is room for 7 bytes before the two NULs: alpha, its NUL and the B of
    // Beta. Byte 9 keeps its fill, and the count of 7 is the size less 2.
    EXPECT_EQ(GetPrivateProfileString("S", nullptr, "", buffer, 9, "control.ini"), 7);
    EXPECT_EQ(std::string(buffer, 10), std::string("alpha\0B\0\0z", 10));

    // An absent section lists nothing.
    EXPECT_EQ(GetPrivateProfileString("U", nullptr, "", buffer, sizeof buffer, "control.ini"), 0);
    EXPECT_EQ(std::string(buffer, 2), std::string("\0\0", 2));

    // A null section lists the sections.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "control.ini"), 4);
    EXPECT_EQ(std::string(buffer, 5), std::string("S\0T\0\0", 5));
}

// The calls without a file name must reach the same text as the others, with the same rules: names
// ignore case, and a missing file is created by the write.
TEST_F(ProfileTest, WinIniFormsUseWinIni) {
    ASSERT_TRUE(WriteProfileString("Windows", "ScreenSaveActive", "1"));
    EXPECT_EQ(readFile("win.ini"), "[Windows]\nScreenSaveActive=1\n");
    EXPECT_EQ(GetProfileInt("windows", "screensaveactive", 0), 1u);
    char buffer[8];
    EXPECT_EQ(GetProfileString("Windows", "ScreenSaveActive", "", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "1");
}

// Only a bare file name is looked up in the Windows directory; a path with a slash must not be
// reduced to its last part and put there.
TEST_F(ProfileTest, PathWithSlashIsTakenAsIs) {
    std::filesystem::create_directories(dir_ / "elsewhere");
    const std::string path = pathOf("elsewhere/my.ini");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", path.c_str()));
    EXPECT_EQ(readFile("elsewhere/my.ini"), "[S]\nk=v\n");
    EXPECT_FALSE(readFile("my.ini"));
    // The value v has no digits and reads as 0. The default 5 would mean that the file or the key
    // was not found.
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 5, path.c_str()), 0u);
}

// Each refused text would read back as something else: a line break starts a new line, an equals
// sign ends the key early, a leading semicolon makes a comment and a bracket ends the section
// name. A missing section name and an empty file name are refused as well.
TEST_F(ProfileTest, TextThatWouldBreakTheFileIsRefused) {
    writeFile("control.ini", "[S]\nk=1\n");
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "two\nlines", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "a=b", "1", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", ";k", "1", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S]", "k", "1", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "1", "control.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "1", ""));
    // The refusals must leave nothing behind, neither on disk nor among the writes kept for later.
    EXPECT_EQ(readFile("control.ini"), "[S]\nk=1\n");
}

// The file is treated as bytes, not as text in some encoding, and an edit may only insert its own
// line.
TEST_F(ProfileTest, AnyBytesInTheFileAreKept) {
    // NULs, bytes that are no UTF-8, a line of a megabyte and a lone CR.
    const std::string head = std::string("[S]\nbin=a") + '\0' + "b\xff\xfe\nlong=";
    std::string odd = head + std::string(1 << 20, 'x');
    odd += "\n\r\nweird\x80line\n[\xc3\x28]\nk=v\n";
    writeFile("control.ini", odd);

    char buffer[16];
    // The value in the file goes on after the NUL, but the caller gets a C string, so both the
    // count and the text end at the a.
    EXPECT_EQ(GetPrivateProfileString("S", "bin", "", buffer, sizeof buffer, "control.ini"), 1);
    EXPECT_STREQ(buffer, "a");
    EXPECT_EQ(GetPrivateProfileString("S", "long", "", buffer, sizeof buffer, "control.ini"), 15);
    EXPECT_EQ(GetPrivateProfileString("\xc3\x28", "k", "", buffer, sizeof buffer, "control.ini"), 1);

    ASSERT_TRUE(WritePrivateProfileString("S", "new", "1", "control.ini"));
    std::string expected = odd;
    const size_t at = head.size() + (1 << 20) + 1;  // after the long line, before the blank one
    // The new key follows long=, the last line of the section with a key; the blank line and the
    // line without an equals sign after it do not count as keys.
    expected.insert(at, "new=1\n");
    EXPECT_EQ(readFile("control.ini"), expected);
}

// Writing the value already there and deleting a key that is not there both report success, though
// there is nothing to change.
TEST_F(ProfileTest, UnchangedWriteLeavesTheFileAlone) {
    writeFile("control.ini", "[S]\nk=1\n");
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(pathOf("control.ini").c_str(), &before), 0);
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "1", "control.ini"));
    EXPECT_TRUE(WritePrivateProfileString("S", "absent", nullptr, "control.ini"));
    ASSERT_EQ(::stat(pathOf("control.ini").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // no new file was put in its place
    // Deleting from a file that does not exist creates none.
    EXPECT_TRUE(WritePrivateProfileString("S", nullptr, nullptr, "absent.ini"));
    EXPECT_FALSE(readFile("absent.ini"));
}

TEST_F(ProfileTest, WriteKeepsTheFilesPermissions) {
    writeFile("control.ini", "[S]\nk=1\n");
    ::chmod(pathOf("control.ini").c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    struct stat st {};
    ASSERT_EQ(::stat(pathOf("control.ini").c_str(), &st), 0);
    // st_mode also carries the file type, so it is masked down to the permission bits before the
    // comparison.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Writes are collected per file and reach the disk later, while this program's own reads already
// see them. onDisk shows the bare file, without the writes still waiting.
TEST_F(ProfileTest, WritesAreKeptUntilLetOutAndTheTaskReadsThemAtOnce) {
    const std::string before = "; mine\n[S]\nk=1\n";
    writeFile("control.ini", before);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    ASSERT_TRUE(WritePrivateProfileString("S", "j", "3", "control.ini"));
    ASSERT_TRUE(WritePrivateProfileString("T", "x", "4", "control.ini"));
    EXPECT_EQ(onDisk("control.ini"), before);
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "control.ini"), 2u);
    EXPECT_EQ(GetPrivateProfileInt("S", "j", 0, "control.ini"), 3u);
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, "control.ini"), 4);
    EXPECT_EQ(std::string(buffer, 5), std::string("S\0T\0\0", 5));

    // What another process wrote meanwhile is kept too.
    writeFile("control.ini", before + "[U]\nmore=5\n");
    EXPECT_EQ(GetPrivateProfileInt("U", "more", 0, "control.ini"), 5u);
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "control.ini"), 2u);

    // A write to another file lets out those kept for this one, all at once.
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "1", "other.ini"));
    // The kept edits are applied to the text now on disk, not written over it: k is changed in
    // place, j follows it, the other process's [U] survives and [T] goes to the end after a blank
    // line.
    EXPECT_EQ(onDisk("control.ini"), "; mine\n[S]\nk=2\nj=3\n[U]\nmore=5\n\n[T]\nx=4\n");
    // The write that pushed the others out is itself only kept, until the flush below.
    EXPECT_FALSE(onDisk("other.ini"));
    EXPECT_TRUE(platform::kernel::FlushProfiles());
    EXPECT_EQ(onDisk("other.ini"), "[S]\nk=1\n");
    EXPECT_TRUE(platform::kernel::FlushProfiles());  // nothing more to let out
}

// The file last read is kept parsed, and what another process does to it
// meanwhile is seen at the next read: a change in place of the same size
// within the same tick of the clock, a new file put in its place, the file
// taken away; the same for a file in memory changed in place.
TEST_F(ProfileTest, AChangeByAnotherProcessIsSeenAtTheNextRead) {
    const std::string path = pathOf("control.ini");
    // Each change runs between two reads of the same key. An ASSERT inside a lambda leaves only
    // that lambda, which must return void for it to compile.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"in place", [&] { writeFile("control.ini", "[S]\nk=2\n"); }},
        {"replaced",
         [&] {
             writeFile("new.ini", "[S]\nk=2\n");
             ASSERT_EQ(::rename(pathOf("new.ini").c_str(), path.c_str()), 0);
         }},
        {"taken away", [&] { ASSERT_EQ(::unlink(path.c_str()), 0); }},
    };
    for (const auto& [name, change] : changes) {
        // Puts the starting text back for each round, since the round before changed or replaced
        // the file.
        writeFile("control.ini", "[S]\nk=1\n");
        EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "control.ini"), 1u) << name;
        change();
        // With the file gone the read has to give the default 0 and not the 1 parsed earlier; the
        // other two changes give 2.
        EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "control.ini"), std::string(name) == "taken away" ? 0u : 2u)
            << name;
    }

    std::map<std::string, std::string> memory{{"control.ini", "[S]\nk=1\n"}};
    platform::kernel::UseMemoryProfiles(&memory);
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "control.ini"), 1u);
    // Index 6 is the digit after the equals sign: three bytes of header, a newline, k and = come
    // before it. The size stays the same, so only the content tells of the change.
    memory["control.ini"][6] = '2';
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "control.ini"), 2u);
    // The service holds a pointer to a local map, so it is sent back to the disk before the map
    // goes out of scope.
    platform::kernel::UseMemoryProfiles(nullptr);
}

// A file read again only when its stamp says it may have changed: an
// unchanged file is not read, a file put in its place is, and a stamp too
// recent to vouch for the text never spares a read.
TEST_F(ProfileTest, AFileIsReadAgainWhenItsStampDiffers) {
    using platform::kernel::ReadProfileFile;
    const std::string path = pathOf("control.ini");
    writeFile("control.ini", "[S]\nk=1\n");
    platform::kernel::ProfileFileRead first = ReadProfileFile(path);
    // Both parts are dereferenced below, so the test stops here if either is missing.
    ASSERT_TRUE(first.text && first.stamp);
    EXPECT_EQ(*first.text, "[S]\nk=1\n");
    EXPECT_FALSE(first.stamp->settled);  // written a moment ago
    // The stamp matches the file, yet the text is read again because the stamp is not settled.
    EXPECT_TRUE(ReadProfileFile(path, first.stamp).text);

    // Marking a copy as settled by hand stands for the passing of time, so the test need not wait
    // until the file is old enough.
    platform::kernel::ProfileFileStamp settled = *first.stamp;
    settled.settled = true;
    EXPECT_TRUE(ReadProfileFile(path, settled).unchanged);
    writeFile("new.ini", "[S]\nk=2\n");
    ASSERT_EQ(::rename(pathOf("new.ini").c_str(), path.c_str()), 0);
    platform::kernel::ProfileFileRead again = ReadProfileFile(path, settled);
    // The new file has the same length as the old one, so the size alone could not tell them
    // apart.
    EXPECT_FALSE(again.unchanged);
    EXPECT_EQ(again.text, "[S]\nk=2\n");
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // A missing file must not count as unchanged, or a caller would go on using the text it kept.
    EXPECT_FALSE(ReadProfileFile(path, settled).unchanged);
}

// Since writes are delayed, a failure found only at the flush would come too late for the caller.
// The refused write must also not be queued: the read still gives 1, and the flush has nothing to
// fail on.
TEST_F(ProfileTest, AWriteThatCannotBeMadeFailsWhenItIsCalled) {
    writeFile("control.ini", "[S]\nk=1\n");
    ::chmod(pathOf("control.ini").c_str(), 0444);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "control.ini"), 1u);  // nothing was kept
    EXPECT_TRUE(platform::kernel::FlushProfiles());
    EXPECT_EQ(onDisk("control.ini"), "[S]\nk=1\n");
}

// Temporary files left beside control.ini by writers that died are removed by name pattern, and an
// unrelated file in the same directory has to survive.
TEST_F(ProfileTest, LeftoversOfKilledWritersGoWithTheNextWriter) {
    writeFile("control.ini", "[S]\nk=1\n");
    for (const char* leftover : {".control.ini.new-abc123", ".control.ini.new-zz99zz"}) writeFile(leftover, "[S]\n");
    writeFile("notes.txt", "mine");
    // Even a write that changes nothing clears them.
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "1", "control.ini"));
    EXPECT_TRUE(platform::kernel::FlushProfiles());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"control.ini", "notes.txt"}));
}

// A file replaced by a new one would take the writer's ids and default mode, so these have to be
// carried over to the new file.
TEST_F(ProfileTest, ReplacedFileKeepsItsOwnerGroupAndMode) {
    writeFile("control.ini", "[S]\nk=1\n");
    const std::string path = pathOf("control.ini");
    // Root gives the file to someone else; anyone else can only move it to
    // another group of their own.
    uid_t owner = ::getuid();
    gid_t group = ::getgid();
    if (owner == 0) {
        // Owner and group get different numbers, so mixing up the two would show. Root can assign
        // ids that no account uses.
        owner = 4321;
        group = 4322;
    } else {
        std::vector<gid_t> groups(64);
        // With more than 64 groups the call returns -1, the loop does not run and the test is
        // skipped below.
        int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
        for (int i = 0; i < n; ++i) {
            if (groups[i] != group) {
                group = groups[i];
                break;
            }
        }
        if (group == ::getgid()) GTEST_SKIP() << "needs root or a second group";
    }
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    // chmod sets the mode exactly, whereas a mode given at creation is cut by the umask, which
    // often removes the group's write bit.
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);

    ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    EXPECT_TRUE(platform::kernel::FlushProfiles());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(onDisk("control.ini"), "[S]\nk=2\n");
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(ProfileTest, ALinkToARegularFileIsFollowed) {
    writeFile("real.ini", "[S]\nk=1\n");
    std::filesystem::create_symlink("real.ini", dir_ / "control.ini");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, "control.ini"), 1u);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "2", "control.ini"));
    EXPECT_EQ(readFile("real.ini"), "[S]\nk=2\n");
    // Putting a new file in place under the link's own name would have turned the link into a
    // regular file; is_symlink looks at the entry itself and does not follow it.
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "control.ini"));
}

// The service over the disk writes what it makes of the file in memory: the
// same calls, the same text, byte for byte.
TEST_F(ProfileTest, TheDiskHoldsWhatTheFileInMemoryHolds) {
    const std::string before = "\xEF\xBB\xBF; odd\r[a]\rx=1\r\r[b]\ry=2";
    std::map<std::string, std::string> memory{{"control.ini", before}};
    writeFile("control.ini", before);
    // The same edits run against either store: replace, add a key, add a section, delete a
    // section, delete a key. The results of the writes are not checked here, as the final text
    // shows whether they took effect.
    auto edit = [] {
        WritePrivateProfileString("a", "x", "10", "control.ini");
        WritePrivateProfileString("b", "z", "3", "control.ini");
        WritePrivateProfileString("c", "w", "4", "control.ini");
        WritePrivateProfileString("a", nullptr, nullptr, "control.ini");
        WritePrivateProfileString("b", "y", nullptr, "control.ini");
        return GetPrivateProfileInt("b", "z", 0, "control.ini");
    };
    platform::kernel::UseMemoryProfiles(&memory);
    EXPECT_EQ(edit(), 3u);
    // Back to the disk, where control.ini still has the starting text, so the second run begins
    // exactly as the first did.
    platform::kernel::UseMemoryProfiles(nullptr);
    EXPECT_EQ(edit(), 3u);
    EXPECT_EQ(readFile("control.ini"), memory["control.ini"]);
    // Pins the text itself, since two equal but wrong results would pass the line above. The mark
    // and the leading comment stay because they stand before [a], its blank line goes with it, and
    // the file still ends without a line ending.
    EXPECT_EQ(memory["control.ini"], "\xEF\xBB\xBF; odd\r[b]\rz=3\r\r[c]\rw=4");
}

}  // namespace
