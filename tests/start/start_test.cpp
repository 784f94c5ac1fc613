// The start-up: the platform's options, and a program's life under RunProgram.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "backend/backend.h"
#include "start/start.h"

namespace {

using platform::StartOptions;

// The words go behind a made-up argv[0], as a parser skips the program's own name. `args` is a
// copy, so the pointers lead to writable text that lives until the call returns. No null pointer
// closes the array: the count alone marks its end.
bool Parse(std::vector<std::string> args, StartOptions& options, std::string& error) {
    args.insert(args.begin(), "program");
    std::vector<char*> argv;
    // The pointers are taken only after the insert, which moves the strings and would leave
    // earlier ones dangling.
    for (std::string& a : args) argv.push_back(a.data());
    return platform::ParseStartOptions(static_cast<int>(argv.size()), argv.data(), options, error);
}

// One StartOptions serves all the parses here, so each call must set it back to the defaults
// first: after --headless=8x8, the parse of "-c" expects headless false and width 0 again.
TEST(StartOptions, GoodCommandLines) {
    StartOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"/s", "--headless=640x480", "--display=truecolor", "--start-time=1700000000.25", "--run-for=2",
                       "--snapshot=out.png", "--events=in.txt", "--memory-limit=65536", "extra"},
                      o, error))
        << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_EQ(o.display, platform::DisplayKind::truecolor);
    // Seconds become whole milliseconds: 1700000000.25 * 1000 = 1700000000250.
    EXPECT_EQ(o.startTimeMs, 1700000000250);
    EXPECT_EQ(o.runForMs, 2000);
    EXPECT_EQ(o.snapshot, "out.png");
    EXPECT_EQ(o.events, "in.txt");
    EXPECT_EQ(o.memoryLimit, 65536u);
    EXPECT_EQ(o.scale, 1);
    // The words that are not options are joined with one space in the order given, though eight
    // options stood between these two.
    EXPECT_EQ(o.commandLine, "/s extra");
    ASSERT_TRUE(Parse({"--headless=8x8", "--scale=4"}, o, error)) << error;
    EXPECT_EQ(o.scale, 4);
    EXPECT_FALSE(o.window);

    ASSERT_TRUE(Parse({"-c"}, o, error));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.display, platform::DisplayKind::palette256);
    EXPECT_EQ(o.width, 0);
    EXPECT_EQ(o.commandLine, "-c");
    EXPECT_FALSE(o.startTimeMs);

    ASSERT_TRUE(Parse({"--monitors=each", "/s"}, o, error)) << error;
    EXPECT_EQ(o.monitors, platform::MonitorChoice::each);
    // 0 means that no --follower was given.
    EXPECT_EQ(o.follower, 0);
    ASSERT_TRUE(Parse({"--follower=2", "--monitors=each", "/s"}, o, error)) << error;
    EXPECT_EQ(o.follower, 2);

    ASSERT_TRUE(Parse({"--window", "/s"}, o, error));
    EXPECT_TRUE(o.window);
    // A bare --window brings its own size, where no size option at all leaves the width at 0.
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    // Both 1 and 16384 are sizes that the next parse accepts, so what is refused here is --window
    // together with --headless.
    ASSERT_TRUE(Parse({"--window=1x16384", "--headless=1x1", "--headless=16384x2"}, o, error) == false);
    // A repeated option takes its last value, so the width is 16384 and not 1. The bare "--" ends
    // the options and is itself dropped; the --help after it is then a plain word of the command
    // line.
    ASSERT_TRUE(Parse({"--headless=1x1", "--headless=16384x2", "--run-for=0.5", "--", "--help", "x"}, o, error));
    EXPECT_EQ(o.width, 16384);
    EXPECT_EQ(o.runForMs, 500);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.commandLine, "--help x");
    ASSERT_TRUE(Parse({"--help"}, o, error));
    EXPECT_TRUE(o.help);
    ASSERT_TRUE(Parse({"--version"}, o, error));
    EXPECT_TRUE(o.version);
    // Any other word is the program's, as on the original: a saver shows its
    // settings for a word it does not know.
    ASSERT_TRUE(Parse({"-v", "version", "-help", "/?"}, o, error));
    EXPECT_FALSE(o.version);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.commandLine, "-v version -help /?");
    ASSERT_TRUE(Parse({}, o, error));
    EXPECT_EQ(o.commandLine, "");
}

// The manual page (packaging/selvane.6) names every option that --help
// lists, and the saver's commands.
TEST(StartOptions, EachIsInTheManualPage) {
    std::ifstream file(std::string(SELVANE_SOURCE_DIR) + "/packaging/selvane.6");
    ASSERT_TRUE(file) << "packaging/selvane.6 cannot be read";
    std::stringstream text;
    text << file.rdbuf();
    std::string page = text.str();
    // "\\-" is a dash to roff.
    for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.erase(at, 1);
    // The name as a word of its own: --window is not found in --window-id.
    const auto named = [&page](const std::string& name) {
        // The search goes on one character after a failed match, so a name met first inside a
        // longer one can still be found further down.
        for (size_t at = page.find(name); at != std::string::npos; at = page.find(name, at + 1)) {
            // A name that ends the page has no next character; the space stands in for it and lets
            // the name count as whole.
            const char next = at + name.size() < page.size() ? page[at + name.size()] : ' ';
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can hold for bytes above 127.
            if (!std::isalnum(static_cast<unsigned char>(next)) && next != '-') return true;
        }
        return false;
    };
    // These four are put in by hand, since the loop below picks up only words that begin with two
    // dashes.
    std::vector<std::string> names{"/s", "/c", "/a", "/p"};
    std::istringstream help(platform::StartOptionsHelp());
    // The name runs from column 2 to the first "=", "[" or space, so a line "  --scale=N" gives
    // "--scale". Without any of them the rest of the line is taken.
    for (std::string line; std::getline(help, line);)
        if (line.rfind("  --", 0) == 0) names.push_back(line.substr(2, line.find_first_of("=[ ", 2) - 2));
    // With four names put in by hand, this asks for at least 17 from the help text. Should its
    // layout change so that the loop finds none, the test fails here instead of passing with
    // nothing checked.
    ASSERT_GT(names.size(), 20u);
    for (const std::string& name : names) EXPECT_TRUE(named(name)) << name;
}

// The parameter is a whole command line and not one word, because some options are refused only
// for what stands, or does not stand, beside them.
class BadStartOption : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BadStartOption, IsRefusedWithAMessage) {
    StartOptions o;
    std::string error;
    EXPECT_FALSE(Parse(GetParam(), o, error));
    EXPECT_FALSE(error.empty());
}

// --run-for, --snapshot, --events and --scale are refused without --headless, even with good
// values. Their bad values therefore come with --headless=4x4, or the case would pass for the
// wrong reason. Keep to this when adding one.
INSTANTIATE_TEST_SUITE_P(
    Options, BadStartOption,
    testing::Values(std::vector<std::string>{"--headless"}, std::vector<std::string>{"--headless="},
                    std::vector<std::string>{"--headless=0x10"}, std::vector<std::string>{"--headless=16385x10"},
                    std::vector<std::string>{"--headless=axb"}, std::vector<std::string>{"--headless=640x480x"},
                    std::vector<std::string>{"--headless=640X480"}, std::vector<std::string>{"--headless=-640x480"},
                    std::vector<std::string>{"--headless=99999999999999999999999x1"},
                    std::vector<std::string>{"--display=mono"}, std::vector<std::string>{"--display="},
                    std::vector<std::string>{"--headless=4x4", "--start-time=soon"},
                    std::vector<std::string>{"--start-time=1.2345"}, std::vector<std::string>{"--start-time=-5"},
                    std::vector<std::string>{"--headless=4x4", "--run-for=-1"},
                    std::vector<std::string>{"--headless=4x4", "--run-for=2s"},
                    std::vector<std::string>{"--headless=4x4", "--snapshot="},
                    std::vector<std::string>{"--headless=4x4", "--events="},
                    std::vector<std::string>{"--memory-limit=0"}, std::vector<std::string>{"--memory-limit=12k"},
                    std::vector<std::string>{"--memory-limit=99999999999999999999999"},
                    std::vector<std::string>{"--window=800"}, std::vector<std::string>{"--help=yes"},
                    std::vector<std::string>{"--version=1"}, std::vector<std::string>{"--run_for=2"},
                    std::vector<std::string>{"--run-for=2"}, std::vector<std::string>{"--snapshot=a.png"},
                    std::vector<std::string>{"--events=e"}, std::vector<std::string>{"--window", "--headless=4x4"},
                    std::vector<std::string>{"--headless=4x4", "--scale=5"},
                    std::vector<std::string>{"--headless=4x4", "--scale=0"}, std::vector<std::string>{"--scale=2"},
                    std::vector<std::string>{"--monitors=some"}, std::vector<std::string>{"--follower=1"},
                    std::vector<std::string>{"--follower=65"}, std::vector<std::string>{"--follower=2", "--window"},
                    std::vector<std::string>{"--follower=2", "--root"}));

// A small program for RunProgram: a window that closes on a key, as a saver does.
int entryCalls = 0;
// A copy of the text, so the tests can read it after RunProgram has returned.
std::string entryCommandLine;
HINSTANCE entryInstance = 0;
platform::Rgb shownColour;  // what the window showed at (5, 5) as it went

// A key only posts WM_CLOSE; DefWindowProc answers that by destroying the window, which brings
// WM_DESTROY and the quit message. So both messages must also reach the default handling.
LRESULT CALLBACK CloseOnKey(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KEYDOWN) PostMessage(hwnd, WM_CLOSE, 0, 0);
    if (message == WM_DESTROY) {
        // The colour has to be read now, while the window's picture is still on the screen.
        shownColour = platform::TheBackend()->screen().colourAt(5, 5);
        // 7 differs from the 0, 1 and 2 that the tests expect for other endings, so seeing it
        // shows that the code came from here.
        PostQuitMessage(7);
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int PASCAL TinyMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    ++entryCalls;
    entryInstance = instance;
    entryCommandLine = commandLine;
    WNDCLASS wc{};
    wc.lpfnWndProc = CloseOnKey;
    wc.lpszClassName = "Tiny";
    // CloseOnKey draws nothing, so white at (5, 5) can only come from the default erasing with
    // this brush.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&wc);
    // The window takes the screen's size, 32 by 24 under --headless=32x24, and so covers the point
    // (5, 5).
    CreateWindow("Tiny", "", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                 0, 0, instance, nullptr);
    MSG msg;
    // GetMessage returns 0 for WM_QUIT, whose wParam is the code given to PostQuitMessage.
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

int RunTiny(std::vector<std::string> args, std::string& out, std::string& err) {
    args.insert(args.begin(), "tiny");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // GoogleTest allows one capture of each stream at a time, so both are fetched below before
    // another run can start.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = platform::RunProgram(static_cast<int>(argv.size()), argv.data(), TinyMain, nullptr,
                                    "[/x]\ntiny: a test program");
    out = testing::internal::GetCapturedStdout();
    err = testing::internal::GetCapturedStderr();
    return code;
}

TEST(RunProgram, RunsTheEntryToItsExitCode) {
    std::string out, err;
    // The counter is shared by all tests in the process; from 0 it counts this run alone.
    entryCalls = 0;
    EXPECT_EQ(RunTiny({"/s", "--headless=32x24", "--run-for=1.5", "x"}, out, err), 7) << err;
    EXPECT_EQ(entryCalls, 1);
    EXPECT_EQ(entryInstance, platform::ProgramInstance);
    EXPECT_EQ(entryCommandLine, "/s x");
    // 1.5 seconds are 1500 ticks exactly. The backend is still there to be asked after RunProgram
    // has returned.
    EXPECT_EQ(platform::TheBackend()->tickCount(), 1500u);
    EXPECT_EQ(platform::TheBackend()->screen().width(), 32);
    // The window's class brush painted the screen when it showed.
    EXPECT_EQ(shownColour, (platform::Rgb{255, 255, 255}));
    // Once it has gone, the desktop shows again.
    EXPECT_EQ(platform::TheBackend()->screen().colourAt(5, 5), (platform::Rgb{0, 0x80, 0x80}));
}

TEST(RunProgram, HelpPrintsBothTextsAndRunsNothing) {
    std::string out, err;
    entryCalls = 0;
    EXPECT_EQ(RunTiny({"--help", "/s"}, out, err), 0);
    EXPECT_EQ(entryCalls, 0);
    // The first line of the text given to RunProgram ends the usage line and the rest follows
    // below it; position 0 means nothing is printed before.
    EXPECT_EQ(out.find("Usage: tiny [OPTION]... [/x]\ntiny: a test program\n\n"), 0u) << out;
    EXPECT_NE(out.find(platform::StartOptionsHelp()), std::string::npos);
}

TEST(RunProgram, VersionPrintsTheNameAndVersionAndRunsNothing) {
    std::string out, err;
    entryCalls = 0;
    EXPECT_EQ(RunTiny({"--version", "/s"}, out, err), 0);
    EXPECT_EQ(entryCalls, 0);
    // The pieces are joined by the compiler, so SELVANE_VERSION must be a string literal.
    EXPECT_THAT(out, testing::StartsWith("tiny (Selvane) " SELVANE_VERSION "\n"));
    // The copyright and licence as LICENSE gives them.
    std::ifstream licence(std::string(SELVANE_SOURCE_DIR) + "/LICENSE");
    std::string title, blank, copyright;
    ASSERT_TRUE(std::getline(licence, title) && std::getline(licence, blank) && std::getline(licence, copyright));
    EXPECT_EQ(title, "MIT License");
    EXPECT_NE(out.find("\n" + copyright + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Licence: MIT"), std::string::npos) << out;
    EXPECT_EQ(err, "");
}

TEST(RunProgram, BadOptionsAndEventsFilesEndWithCodeTwo) {
    std::string out, err;
    entryCalls = 0;
    EXPECT_EQ(RunTiny({"--headless=0x0"}, out, err), 2);
    EXPECT_NE(err.find("tiny: --headless=0x0: "), std::string::npos) << err;
    std::string events = std::string(getenv("WINDIR")) + "/bad-events";
    FILE* f = fopen(events.c_str(), "w");
    ASSERT_TRUE(f);
    // The first line is a good event and the second is not, so the ":2:" looked for below shows
    // that lines are counted from 1.
    fputs("1 key\n2 wave\n", f);
    // Closing writes out the buffered text before RunProgram opens the file.
    fclose(f);
    EXPECT_EQ(RunTiny({"--headless=8x8", "--events=" + events}, out, err), 2);
    EXPECT_NE(err.find(events + ":2: "), std::string::npos) << err;
    EXPECT_EQ(entryCalls, 0);
}

TEST(RunProgram, ARunWithoutAnEndEndsWhenNothingCanCome) {
    std::string out, err;
    // Nothing scripted: the message loop's wait ends the program as a quit
    // message with code 0 would.
    EXPECT_EQ(RunTiny({"--headless=8x8"}, out, err), 0) << err;
    EXPECT_EQ(platform::TheBackend()->tickCount(), 0u);
}

TEST(RunProgram, ASnapshotThatCannotBeWrittenFailsTheRun) {
    std::string out, err;
    // The same run without a snapshot ends with 0, as the test above shows, so the 1 comes from
    // the failed write.
    EXPECT_EQ(RunTiny({"--headless=8x8", "--snapshot=/nonexistent/dir/x.png"}, out, err), 1);
    EXPECT_NE(err.find("/nonexistent/dir/x.png"), std::string::npos) << err;
}

}  // namespace
