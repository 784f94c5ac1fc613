// The events file: good lines and what they mean, bad lines and where.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include "backend/headless/events.h"
#include "backend/headless/headless.h"

namespace {

using platform::HeadlessScript;
using platform::ParseEvents;
using platform::ScriptedEvent;
using Kind = ScriptedEvent::Kind;

// Feeds event text to ParseEvents, or files to LoadEventsFile, and checks the resulting script or
// the error message. Good lines must become ScriptedEvents ordered by time, each with the number
// of its line, while answers go to a list of their own. Bad lines must leave no events and an
// error that starts with the file name and line. The file tests cover what may be opened at all
// and how large it may be. The last tests pass a parsed script on to HeadlessBackend and read the
// input events that come out, so they cover the whole way from text to input.
TEST(EventsFile, GoodLinesBecomeEventsInTimeOrder) {
    const char* text =
        "# a comment, then a blank line\n"
        "\n"
        "2 key\r\n"
        "  1.5 move 10 -3   # moving\n"
        "0.25 click\n"
        "3 snapshot out/picture.png\n"
        "answer YES\n"
        "answer no\n"
        "1.500\tmove +1 0\n"
        "0 key";
    HeadlessScript script;
    std::string error;
    ASSERT_TRUE(ParseEvents(text, "input", script, error)) << error;
    struct Expected {
        int64_t ms;
        Kind kind;
        int dx, dy;
        int line;
    };
    Expected expected[] = {{0, Kind::key, 0, 0, 10},    {250, Kind::click, 0, 0, 5}, {1500, Kind::move, 10, -3, 4},
                           {1500, Kind::move, 1, 0, 9}, {2000, Kind::key, 0, 0, 3},  {3000, Kind::snapshot, 0, 0, 6}};
    ASSERT_EQ(script.events.size(), std::size(expected));
    for (size_t i = 0; i < script.events.size(); ++i) {
        const ScriptedEvent& e = script.events[i];
        EXPECT_EQ(e.timeMs, expected[i].ms) << i;
        EXPECT_EQ(e.kind, expected[i].kind) << i;
        EXPECT_EQ(e.dx, expected[i].dx) << i;
        EXPECT_EQ(e.dy, expected[i].dy) << i;
        EXPECT_EQ(e.line, expected[i].line) << i;
    }
    // The snapshot at 3 s sorts last, although four more lines follow it in the text.
    EXPECT_EQ(script.events.back().file, "out/picture.png");
    // Answers carry no time. They stay in file order, and their words are accepted in either case.
    EXPECT_EQ(script.answers, (std::vector<int>{IDYES, IDNO}));
}

TEST(EventsFile, KeysTextAndClicksForDialogs) {
    HeadlessScript script;
    std::string error;
    ASSERT_TRUE(ParseEvents("1 key ESCAPE\n1 key tab\n1 key q\n2 type 12 ab\n3 click 100 40\n3 right-click\n",
                            "input.txt", script, error))
        << error;
    ASSERT_EQ(script.events.size(), 6u);
    EXPECT_EQ(script.events[0].key, VK_ESCAPE);
    EXPECT_EQ(script.events[1].key, VK_TAB);
    EXPECT_EQ(script.events[1].character, '\t');
    // The virtual key is that of the letter whatever its case, while the character keeps the case
    // that was written.
    EXPECT_EQ(script.events[2].key, 'Q');
    EXPECT_EQ(script.events[2].character, 'q');
    EXPECT_EQ(script.events[3].kind, Kind::type);
    // Everything after the word type belongs to the text, spaces and digits included.
    EXPECT_EQ(script.events[3].text, "12 ab");
    EXPECT_TRUE(script.events[4].at);
    EXPECT_EQ(script.events[4].x, 100);
    EXPECT_EQ(script.events[4].y, 40);
    EXPECT_EQ(script.events[5].button, 1);
    // A click without coordinates leaves this flag off, which tells it apart from a click at a
    // given place.
    EXPECT_FALSE(script.events[5].at);
}

// The lines that drive dialogs: a click on a control, keys with modifiers
// held, a drag in steps and a hold, each as the events it becomes.
TEST(EventsFile, LinesForDialogsBecomeTheirEvents) {
    // One line of input with the complete list of events it must turn into. A drag or a hold
    // expands into several.
    struct Case {
        const char* line;
        std::vector<ScriptedEvent> events;  // kind, time, and what the kind uses
    };
    // These helpers set the fields their kind uses and leave the rest at the defaults. The
    // comparison below is limited to the same fields.
    auto key = [](int64_t ms, uint16_t vk, char c, unsigned mods) {
        ScriptedEvent e;
        e.kind = Kind::key;
        e.timeMs = ms;
        e.key = vk;
        e.character = c;
        e.modifiers = mods;
        return e;
    };
    auto clickId = [](int64_t ms, int id) {
        ScriptedEvent e;
        e.kind = Kind::clickId;
        e.timeMs = ms;
        e.id = id;
        return e;
    };
    auto at = [](Kind kind, int64_t ms, int x, int y) {
        ScriptedEvent e;
        e.kind = kind;
        e.timeMs = ms;
        e.x = x;
        e.y = y;
        return e;
    };
    using platform::modifierAlt;
    using platform::modifierControl;
    using platform::modifierShift;
    std::vector<ScriptedEvent> drag{at(Kind::press, 1000, 10, 20)};
    // A drag moves in eight steps of 10 ms, with the positions in integer division. Step 1 is at
    // 1010 ms and x = 10 + 50 / 8 = 16, y = 20 - 16 / 8 = 18. Step 8 at 1080 ms reaches (60, 4)
    // exactly, and the release follows at 1090 ms in the same place.
    for (int i = 1; i <= 8; ++i) drag.push_back(at(Kind::moveTo, 1000 + 10 * i, 10 + 50 * i / 8, 20 - 16 * i / 8));
    drag.push_back(at(Kind::release, 1090, 60, 4));
    // In shift++ the last plus is the key and the one before it the separator. A hold adds its
    // length to the start, 2.9 s + 0.5 s = 3400 ms. With length 0 both events share one time and
    // the press must still come first.
    const Case cases[] = {
        {"2.6 click-id 3586", {clickId(2600, 3586)}},
        {"1 click-id -1", {clickId(1000, -1)}},
        {"1 click-id 65535", {clickId(1000, -1)}},  // the same sixteen bits
        {"1 click-id +2", {clickId(1000, 2)}},
        {"1 key alt+s", {key(1000, 'S', 's', modifierAlt)}},
        {"1 key shift+tab", {key(1000, VK_TAB, '\t', modifierShift)}},
        {"1 key Shift+a", {key(1000, 'A', 'A', modifierShift)}},  // Shift types the capital
        {"1 key ctrl+c", {key(1000, 'C', 0, modifierControl)}},   // Control types nothing here
        {"1 key control+alt+DELETE", {key(1000, VK_DELETE, 0, modifierControl | modifierAlt)}},
        {"1 key alt+down", {key(1000, VK_DOWN, 0, modifierAlt)}},
        {"1 key alt+shift+f4", {key(1000, VK_F4, 0, modifierAlt | modifierShift)}},
        {"1 key +", {key(1000, 0xBA, '+', 0)}},  // a plus alone is a key
        {"1 key shift++", {key(1000, 0xBA, '+', modifierShift)}},
        {"1 drag 10 20 60 4", drag},
        {"2.9 hold 30 40 0.5", {at(Kind::press, 2900, 30, 40), at(Kind::release, 3400, 30, 40)}},
        {"1 hold 30 40 0", {at(Kind::press, 1000, 30, 40), at(Kind::release, 1000, 30, 40)}},
    };
    for (const Case& c : cases) {
        HeadlessScript script;
        std::string error;
        ASSERT_TRUE(ParseEvents(c.line, "input", script, error)) << c.line << ": " << error;
        // The sizes must agree before the loop indexes both lists, so this check ends the test on
        // a mismatch.
        ASSERT_EQ(script.events.size(), c.events.size()) << c.line;
        for (size_t i = 0; i < c.events.size(); ++i) {
            const ScriptedEvent &got = script.events[i], &want = c.events[i];
            EXPECT_EQ(got.kind, want.kind) << c.line << " #" << i;
            EXPECT_EQ(got.timeMs, want.timeMs) << c.line << " #" << i;
            // All events made from one line carry that line's number, so an error in a later step
            // can still be traced to it.
            EXPECT_EQ(got.line, 1) << c.line;
            // The id is meaningful for this kind alone, so other kinds are not compared on it.
            if (want.kind == Kind::clickId) {
                EXPECT_EQ(got.id, want.id) << c.line;
            }
            if (want.kind == Kind::key) {
                EXPECT_EQ(got.key, want.key) << c.line;
                EXPECT_EQ(got.character, want.character) << c.line;
                EXPECT_EQ(got.modifiers, want.modifiers) << c.line;
            }
            if (want.kind == Kind::press || want.kind == Kind::moveTo || want.kind == Kind::release) {
                EXPECT_EQ(got.x, want.x) << c.line << " #" << i;
                EXPECT_EQ(got.y, want.y) << c.line << " #" << i;
                EXPECT_EQ(got.button, 0) << c.line;
            }
        }
    }
}

// The text is a std::string and not a character pointer because one case holds a NUL in the
// middle, which would cut a C string short.
struct BadLine {
    std::string text;
    int line;
    const char* says;  // a part of the message
};

// The fixture has no state of its own. It exists so that every bad line runs and is reported as a
// separate test.
class BadEventsFile : public testing::TestWithParam<BadLine> {};

TEST_P(BadEventsFile, NamesTheFileAndTheLine) {
    const BadLine& bad = GetParam();
    HeadlessScript script;
    std::string error;
    EXPECT_FALSE(ParseEvents(bad.text, "input.txt", script, error));
    // Finding the prefix at position 0 pins the start of the message. For a fault in the second
    // line it is "input.txt:2: ".
    EXPECT_EQ(error.rfind("input.txt:" + std::to_string(bad.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(bad.says), std::string::npos) << error;
    EXPECT_TRUE(script.events.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadEventsFile,
    testing::Values(BadLine{"1 key\nsoon key\n", 2, "not a time"}, BadLine{"-1 key", 1, "not a time"},
                    BadLine{"1.2345 key", 1, "not a time"}, BadLine{"1. key", 1, "not a time"},
                    BadLine{"99999999999 key", 1, "not a time"}, BadLine{"1", 1, "needs an event"},
                    BadLine{"\n\n1 jump", 3, "unknown event"}, BadLine{"1 move 3", 1, "move"},
                    BadLine{"1 move 3 x", 1, "move"}, BadLine{"1 move 3 4 5", 1, "move"},
                    BadLine{"1 move 99999999 0", 1, "move"}, BadLine{"1 key now", 1, "a key is"},
                    BadLine{"1 click 2", 1, "click is"}, BadLine{"1 type", 1, "needs the text"},
                    BadLine{"1 type a\tb", 1, "printable characters only"},
                    BadLine{"1 type a\xC3", 1, "printable characters only"},     // cut short
                    BadLine{"1 type \xC0\xA0", 1, "printable characters only"},  // a space, spelt too long
                    BadLine{"1 click -1 4", 1, "click is"}, BadLine{"1 right-click 1", 1, "right-click is"},
                    BadLine{"1 snapshot", 1, "snapshot"}, BadLine{"1 snapshot a b", 1, "snapshot"},
                    BadLine{"answer MAYBE", 1, "answer"}, BadLine{"answer", 1, "answer"},
                    BadLine{std::string("1 ke\0y", 6), 1, "unknown event"},
                    // The lines that drive dialogs.
                    BadLine{"1 click-id", 1, "click on a control"}, BadLine{"1 click-id OK", 1, "click on a control"},
                    BadLine{"1 click-id 12x", 1, "click on a control"},
                    BadLine{"1 click-id 3 4", 1, "click on a control"},
                    BadLine{"1 click-id 65536", 1, "click on a control"},
                    BadLine{"1 click-id -32769", 1, "click on a control"}, BadLine{"1 key alt+", 1, "a key is"},
                    BadLine{"1 key shift+alt+", 1, "a key is"}, BadLine{"1 key meta+s", 1, "a key is"},
                    BadLine{"1 key alt-s", 1, "a key is"}, BadLine{"1 key alt+sp", 1, "a key is"},
                    BadLine{"1 key alt+s x", 1, "a key is"}, BadLine{"1 drag", 1, "a drag is"},
                    BadLine{"1 drag 10 20 60", 1, "a drag is"}, BadLine{"1 drag 10 20 60 20 5", 1, "a drag is"},
                    BadLine{"1 drag 10 20 -60 20", 1, "a drag is"}, BadLine{"1 drag 10 y 60 20", 1, "a drag is"},
                    BadLine{"1 hold 30 40", 1, "a hold is"}, BadLine{"1 hold 30 40 -0.5", 1, "a hold is"},
                    BadLine{"1 hold 30 40 soon", 1, "a hold is"}, BadLine{"1 hold -30 40 1", 1, "a hold is"},
                    BadLine{"1 hold 30 40 1.2345", 1, "a hold is"}, BadLine{"1 hold 30 40 1 2", 1, "a hold is"}));

// A line without its event and a line of an unknown one both list every
// event there is, and each event listed is one a line may name.
TEST(EventsFile, TheMessagesListEveryEvent) {
    // Pairs each event name with a line that must parse, so a name cannot be listed in the
    // messages without being usable. A new event needs an entry here.
    struct Event {
        const char* line;  // a line of it that is fine
        const char* name;
    } events[] = {{"1 move 1 2", "move"},
                  {"1 key", "key"},
                  {"1 type a", "type"},
                  {"1 click", "click"},
                  {"1 right-click", "right-click"},
                  {"1 click-id 3", "click-id"},
                  {"1 drag 1 2 3 4", "drag"},
                  {"1 hold 1 2 1", "hold"},
                  {"1 snapshot a.png", "snapshot"}};
    HeadlessScript script;
    std::string noEvent, unknown;
    // The two errors are collected first and then searched for each name: one from a line that
    // stops after its time, the other from a word that is no event.
    EXPECT_FALSE(ParseEvents("1", "input.txt", script, noEvent));
    EXPECT_FALSE(ParseEvents("1 jump", "input.txt", script, unknown));
    for (const Event& e : events) {
        std::string error;
        EXPECT_TRUE(ParseEvents(e.line, "input.txt", script, error)) << error;
        // The space in front keeps click from being found inside right-click.
        EXPECT_NE(noEvent.find(std::string(" ") + e.name), std::string::npos) << noEvent;
        EXPECT_NE(unknown.find(std::string(" ") + e.name), std::string::npos) << unknown;
    }
}

TEST(EventsFile, AFileThatCannotBeReadIsNamed) {
    HeadlessScript script;
    std::string error;
    EXPECT_FALSE(platform::LoadEventsFile("/nonexistent/events", script, error));
    EXPECT_NE(error.find("/nonexistent/events"), std::string::npos);
}

std::filesystem::path TempFile(const std::string& name) { return std::filesystem::path(getenv("WINDIR")) / name; }

// Loads the file on another thread; a load still waiting after a long
// while is a fault, and a writer then opens the FIFO to end it.
bool LoadWithoutWaiting(const std::filesystem::path& path, std::string& error) {
    HeadlessScript script;
    // The launch policy is given explicitly, because a deferred task would not start until get and
    // would then block this thread. The lambda holds references to script and error, which is
    // sound because get is called before this function returns.
    auto load = std::async(std::launch::async, [&] { return platform::LoadEventsFile(path.string(), script, error); });
    if (load.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
        ADD_FAILURE() << path << ": the load waited for a writer";
        // Opening the write end lets a reader blocked in open go on, and closing it again gives
        // that reader the end of the file. Without this, get below would wait forever and the
        // failure would never be reported.
        int fd = open(path.c_str(), O_WRONLY);
        if (fd >= 0) close(fd);
    }
    return load.get();
}

// Only a regular file is read; the others are refused at once, with the
// file and why. /dev/zero comes last: a reader that waited for the FIFO or
// read the directory stops the loop before it reaches it.
TEST(EventsFile, OnlyARegularFileIsRead) {
    auto fifo = TempFile("events.fifo");
    // mkfifo fails if the name already exists, so a FIFO left by an interrupted run is removed
    // first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Refused {
        std::filesystem::path path;
        const char* says;
    };
    for (const Refused& refused :
         {Refused{fifo, "a FIFO"}, Refused{"/", "a directory"}, Refused{"/dev/zero", "a device"}}) {
        std::string error;
        // An ASSERT, so that the first target that is read ends the loop. Going on to /dev/zero
        // with such a reader would never reach an end of file.
        ASSERT_FALSE(LoadWithoutWaiting(refused.path, error)) << refused.path;
        // The message is compared as a whole, so a change of its wording has to be made here too.
        EXPECT_EQ(error, refused.path.string() + ": cannot read the events file: it is " + refused.says +
                             ", not a regular file");
    }
    std::filesystem::remove(fifo);
}

// The limits hold for the file, its lines and each line; a file just within
// them is read.
TEST(EventsFile, AFileBeyondItsLimitsIsRefused) {
    using platform::maxEventsFileBytes;
    using platform::maxEventsLineBytes;
    using platform::maxEventsLines;
    auto path = TempFile("events.txt");
    // For a refused file, says is a part of the message, with the line number in it where one
    // applies. For a file that is read it stays empty and is not looked at.
    struct Case {
        std::string text;
        bool read;
        std::string says;
    };
    // The words before the name, "1 snapshot ", are 11 bytes, so the line comes to exactly the
    // limit. One more x takes it over.
    std::string longLine = "1 snapshot " + std::string(maxEventsLineBytes - 11, 'x');
    // The cases come in pairs around a limit. A file of maxEventsLines newlines is read, so the
    // end of the last line does not count as the start of another, while a key after it stands on
    // line maxEventsLines + 1. The newline is not part of a line's length either. The first case
    // is far beyond the line limit too where that is smaller, yet the size of the file is what
    // must be reported.
    Case cases[] = {
        {std::string(maxEventsFileBytes + 1, '\n'), false,
         "cannot read the events file: it is larger than 1 MiB (" + std::to_string(maxEventsFileBytes) + " bytes)"},
        {std::string(maxEventsLines, '\n'), true, ""},
        {std::string(maxEventsLines, '\n') + "1 key", false,
         ":" + std::to_string(maxEventsLines + 1) + ": more than " + std::to_string(maxEventsLines) + " lines"},
        {"1 key\n" + longLine + "\n", true, ""},
        {"1 key\n" + longLine + "x\n", false,
         ":2: the line is longer than " + std::to_string(maxEventsLineBytes) + " bytes"},
    };
    for (const Case& c : cases) {
        // Truncating drops the text of the case before. The temporary stream closes at the end of
        // the statement, so the loader sees the complete file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        HeadlessScript script;
        std::string error;
        EXPECT_EQ(platform::LoadEventsFile(path.string(), script, error), c.read) << c.text.size() << ": " << error;
        if (!c.read) {
            // The message starts with the path, and the text looked for next may follow anywhere
            // after it.
            EXPECT_EQ(error.rfind(path.string(), 0), 0u) << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
        }
    }
    std::filesystem::remove(path);
}

}  // namespace

namespace {

TEST(EventsFile, TypedTextAndClicksArriveAsInput) {
    platform::HeadlessOptions options;
    options.width = 200;
    options.height = 100;
    std::string error;
    ASSERT_TRUE(ParseEvents("0.01 type aZ\n0.02 right-click 150 60\n", "input.txt", options.script, error));
    platform::HeadlessBackend backend(options);
    // The events are due at 10 and 20 ms, so one step of 30 ms makes both ready before the loop
    // drains them.
    backend.advance(30);
    std::vector<platform::InputEvent> got;
    platform::InputEvent e;
    while (backend.nextInput(e)) got.push_back(e);
    using K = platform::InputEvent::Kind;
    // Two letters give a down and an up each, which is four. The click at a position adds a
    // pointer move, a button down and a button up.
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].kind, K::keyDown);
    // A typed small letter uses the virtual key of its capital, while the character field keeps
    // the small one.
    EXPECT_EQ(got[0].key, 'A');
    EXPECT_EQ(got[0].character, 'a');
    EXPECT_EQ(got[1].kind, K::keyUp);
    EXPECT_EQ(got[2].character, 'Z');
    // The move comes before the button, so the pointer is already in place when the press arrives.
    EXPECT_EQ(got[4].kind, K::mouseMove);
    EXPECT_EQ(got[4].x, 150);
    EXPECT_EQ(got[4].y, 60);
    EXPECT_EQ(got[5].kind, K::buttonDown);
    EXPECT_EQ(got[5].button, 1);
    int x, y;
    backend.cursorPosition(x, y);
    // The backend's own pointer has followed the scripted click and is not just reported in the
    // events.
    EXPECT_EQ(x, 150);
}

// Text is typed as UTF-8, into the programs' code page: é and € are its
// bytes 0xE9 and 0x80; Cyrillic п and an emoji are keys marked untypable,
// one for each character, which type nothing.
TEST(EventsFile, TypedTextIsInTheProgramsCodePage) {
    platform::HeadlessOptions options;
    std::string error;
    // The a stands in a string literal of its own because a hexadecimal escape takes as many
    // digits as follow: written directly after \x80 it would be read as part of the number. The
    // text before it holds four characters in 2, 3, 2 and 4 bytes.
    ASSERT_TRUE(
        ParseEvents("0.01 type \xC3\xA9\xE2\x82\xAC\xD0\xBF\xF0\x9F\x98\x80"
                    "a\n",
                    "input.txt", options.script, error))
        << error;
    platform::HeadlessBackend backend(options);
    backend.advance(30);
    std::vector<platform::InputEvent> downs;
    platform::InputEvent e;
    // The key downs are kept for the comparison. The ups are checked on the spot, because the
    // untypable mark belongs to the down alone.
    while (backend.nextInput(e)) {
        if (e.kind == platform::InputEvent::Kind::keyDown) downs.push_back(e);
        if (e.kind == platform::InputEvent::Kind::keyUp) {
            EXPECT_FALSE(e.untypable);
        }
    }
    // One entry for each character, not for each byte: the emoji's four bytes make a single key.
    // An untypable key carries character 0, and the a at the end shows that typing goes on
    // normally after such keys.
    const struct {
        char character;
        bool untypable;
    } expected[] = {{'\xE9', false}, {'\x80', false}, {0, true}, {0, true}, {'a', false}};
    // Checked before the loop, which indexes expected by the number of key downs received.
    ASSERT_EQ(downs.size(), std::size(expected));
    for (size_t i = 0; i < downs.size(); ++i) {
        EXPECT_EQ(downs[i].character, expected[i].character) << i;
        EXPECT_EQ(downs[i].untypable, expected[i].untypable) << i;
    }
}

}  // namespace
