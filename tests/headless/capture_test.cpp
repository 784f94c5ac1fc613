// Snapshots: the PNG read back with libpng holds the raw pixels exactly;
// scripted and end-of-run snapshots show the screen at their time.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backend/headless/headless.h"
#include "backend/headless/png_capture.h"

namespace {

using platform::DisplayKind;
using platform::HeadlessBackend;
using platform::HeadlessOptions;
using platform::Screen;

// Draws known pixels on a Screen, has WriteScreenPng store them, and checks the file that results.
// ReadPng decodes the file with libpng into the same 0x00RRGGBB form that toRgb gives, so both
// sides compare as plain vectors. The tests about refused, redirected or failing writes work in a
// Scratch directory, whose sorted names show whether anything was left beside the target. The last
// two tests go through HeadlessBackend instead: ParseEvents fills the script, waits move the
// virtual clock past the scripted times, and finish writes what remains. The umask, the file size
// limit and the signal handler belong to the whole process, so tests that change them put them
// back before checking results.
std::filesystem::path TempFile(const std::string& name) { return std::filesystem::path(getenv("WINDIR")) / name; }

// A directory of its own for one test, removed with all it holds.
struct Scratch {
    std::filesystem::path dir;
    explicit Scratch(const std::string& name) : dir(TempFile(name)) {
        // Whatever an interrupted earlier run left goes first, since the tests compare the full
        // list of names.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~Scratch() {
        // A destructor must not throw, so the overload that reports through an error code is used
        // and its result is dropped.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The names the directory holds, sorted.
    std::vector<std::string> names() const {
        // The order of a directory_iterator is unspecified, so the names are sorted before a test
        // compares them. The walk is not recursive: a subdirectory counts as one name and its
        // contents are not seen.
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// A file that cannot be opened reads as an empty string, so callers compare with a text that is
// not empty.
std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the text is
// on disk before the next call looks at it.
void Put(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The file as 0x00RRGGBB, or empty when libpng cannot read it.
std::vector<uint32_t> ReadPng(const std::filesystem::path& path, int& width, int& height) {
    // libpng's simplified API wants the structure zeroed and its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // The format is chosen between the two read calls: the header is known by now, and
    // PNG_IMAGE_SIZE depends on the format. Three bytes a pixel make 37 by 11 pixels 1221 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows packed without padding, which the index arithmetic below relies
    // on.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
    // The sizes are stored after both reads succeeded, so a failed read leaves the caller's values
    // as they were.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    // The cast comes before the product, so the multiplication is done in size_t and not in int.
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    // Pixel i occupies bytes 3i to 3i + 2 in the order red, green, blue: 0x11, 0x22, 0x33 become
    // 0x112233.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (uint32_t(bytes[3 * i]) << 16) | (uint32_t(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
    return out;
}

// Every pixel different, on odd sizes, and a changed system colour.
void Scribble(Screen& screen) {
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            // The steps in x and y touch the channels differently: (1, 0) gets 0x010307 and (0, 1)
            // gets 0x003011, so swapped channels or shifted rows would show. At 37 by 11 the
            // largest value is 2510246, well within 24 bits. The indexed kinds take the remainder
            // by 16 or 256 to stay within their palette: x = 3, y = 0 gives 21, which is 5 with
            // sixteen colours.
            if (screen.kind() == DisplayKind::truecolor)
                screen.rgbRow(y)[x] = static_cast<uint32_t>(x * 0x10307 + y * 0x3011);
            else
                screen.indexRow(y)[x] = static_cast<uint8_t>((x * 7 + y * 13) %
                                                             (screen.kind() == DisplayKind::colors16 ? 16 : 256));
        }
    }
    // Pixel (1, 1) has index 7 + 13 = 20, so the changed entry is one the picture uses. A writer
    // working from a fixed palette would fail here.
    if (screen.kind() == DisplayKind::palette256) screen.setSystemEntry(20, platform::Rgb{1, 2, 3});
}

TEST(Capture, APngReadBackEqualsTheRawPixels) {
    for (DisplayKind kind : {DisplayKind::palette256, DisplayKind::colors16, DisplayKind::truecolor}) {
        // An odd width shows mistakes in row padding: 37 pixels are 111 bytes in RGB, not a
        // multiple of four.
        Screen screen(kind, 37, 11);
        Scribble(screen);
        std::vector<uint32_t> raw;
        // The expected pixels come from the screen itself, so indexed kinds are compared after
        // their palette has been applied.
        screen.toRgb(raw);
        auto path = TempFile(std::string("capture-") + platform::DisplayKindName(kind) + ".png");
        std::string error;
        ASSERT_TRUE(platform::WriteScreenPng(screen, path.string(), error)) << error;
        int width = 0, height = 0;
        // This call also fills width and height, so it must stay ahead of the two checks below.
        EXPECT_EQ(ReadPng(path, width, height), raw) << platform::DisplayKindName(kind);
        EXPECT_EQ(width, 37);
        EXPECT_EQ(height, 11);
    }
}

TEST(Capture, TheFileIsWholeBesideNothingElseWithTheModeOfAnOrdinaryFile) {
    Scratch scratch("capture-mode");
    // With this mask an ordinary new file gets 0666 without 027, which is 0640. A temporary file
    // made private and then renamed would show 0600 instead.
    mode_t before = umask(027);
    Screen screen(DisplayKind::truecolor, 3, 2);
    std::string error;
    bool written = platform::WriteScreenPng(screen, (scratch.dir / "out.png").string(), error);
    // Restored before the first ASSERT, which returns from the test at once on failure and would
    // leave the mask set for later tests.
    umask(before);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"out.png"});
    EXPECT_EQ(std::filesystem::status(scratch.dir / "out.png").permissions(), std::filesystem::perms(0640));
    int w = 0, h = 0;
    EXPECT_EQ(ReadPng(scratch.dir / "out.png", w, h).size(), 6u);
}

// Only a regular file (or nothing) is replaced. The device comes last: a
// writer that took a FIFO would stop the loop before it reached /dev/null.
TEST(Capture, ATargetThatIsNotARegularFileIsRefusedAndKept) {
    Scratch scratch("capture-kinds");
    auto fifo = scratch.dir / "fifo.png";
    auto directory = scratch.dir / "dir.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(directory);
    // One thing that must survive the write: where it is, what it must still be afterwards, and
    // the words the message uses for it.
    struct Target {
        std::filesystem::path path;
        std::filesystem::file_type type;
        const char* says;
    };
    Target targets[] = {{fifo, std::filesystem::file_type::fifo, "a FIFO"},
                        {directory, std::filesystem::file_type::directory, "a directory"},
                        {"/dev/null", std::filesystem::file_type::character, "a device"}};
    Screen screen(DisplayKind::truecolor, 2, 2);
    for (const Target& target : targets) {
        std::string error;
        ASSERT_FALSE(platform::WriteScreenPng(screen, target.path.string(), error)) << target.path;
        // symlink_status looks at the entry itself, so a target replaced by a picture would turn
        // up as a regular file.
        ASSERT_EQ(std::filesystem::symlink_status(target.path).type(), target.type) << target.path;
        EXPECT_NE(error.find(target.path.string()), std::string::npos) << error;
        EXPECT_NE(error.find(target.says), std::string::npos) << error;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"dir.png", "fifo.png"}));
    // The directory is still empty, so the writer did not put its temporary file inside it either.
    EXPECT_TRUE(std::filesystem::is_empty(directory));
    // Looks for a hidden temporary file named after the target next to /dev/null. With position 0,
    // rfind can match at the start of the name and nowhere else, so it works as a prefix test.
    for (const auto& entry : std::filesystem::directory_iterator("/dev"))
        EXPECT_EQ(entry.path().filename().string().rfind(".null", 0), std::string::npos) << entry.path();
}

// A link at the target is replaced by the file, never followed; a link at a
// name the writer might take for its temporary file leads nowhere either.
TEST(Capture, LinksNeverLeadTheWriteElsewhere) {
    Scratch scratch("capture-links");
    std::filesystem::create_directory(scratch.dir / "outside");
    auto victim = scratch.dir / "outside" / "victim";
    // The text is the marker: if either write followed its link, it would be overwritten with PNG
    // bytes.
    Put(victim, "keep me");
    std::filesystem::create_symlink(victim, scratch.dir / "linked.png");
    std::filesystem::create_symlink(victim, scratch.dir / "out.png.part");
    Screen screen(DisplayKind::truecolor, 2, 2);
    std::string error;
    ASSERT_TRUE(platform::WriteScreenPng(screen, (scratch.dir / "linked.png").string(), error)) << error;
    ASSERT_TRUE(platform::WriteScreenPng(screen, (scratch.dir / "out.png").string(), error)) << error;
    EXPECT_EQ(Contents(victim), "keep me");
    // The plain status call would follow a link and report the victim's type, so a link still in
    // place would pass unnoticed.
    EXPECT_EQ(std::filesystem::symlink_status(scratch.dir / "linked.png").type(), std::filesystem::file_type::regular);
    int w = 0, h = 0;
    EXPECT_EQ(ReadPng(scratch.dir / "linked.png", w, h).size(), 4u);
    EXPECT_EQ(ReadPng(scratch.dir / "out.png", w, h).size(), 4u);
    // The link out.png.part is still listed: the writer neither used nor removed a name that was
    // already taken.
    EXPECT_EQ(scratch.names(), (std::vector<std::string>{"linked.png", "out.png", "out.png.part", "outside"}));
}

// A write that fails part way (here the file size limit) keeps what stood
// at the target and leaves no temporary file behind.
TEST(Capture, AWriteThatFailsKeepsTheOldFileAndLeavesNoTemporary) {
    Scratch scratch("capture-fail");
    auto target = scratch.dir / "out.png";
    Put(target, "the old picture");
    // Raw, this picture is 300 * 300 * 3 = 270000 bytes. The multiplier in the loop scatters the
    // pixel values so that compression cannot bring the file under the 4096 bytes allowed below.
    Screen screen(DisplayKind::truecolor, 300, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) screen.rgbRow(y)[x] = static_cast<uint32_t>(x * 7919 + y * 104729) * 2654435761u;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // The soft limit alone is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error, which is
    // the failure the writer has to handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool written = platform::WriteScreenPng(screen, target.string(), error);
    // The limit goes back before the signal handler and before any check, so nothing else writes
    // under the small limit or meets the signal.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    EXPECT_EQ(Contents(target), "the old picture");
    EXPECT_EQ(scratch.names(), std::vector<std::string>{"out.png"});
}

TEST(Capture, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
    Screen screen(DisplayKind::truecolor, 2, 2);
    std::string error;
    EXPECT_FALSE(platform::WriteScreenPng(screen, "/nonexistent/dir/out.png", error));
    EXPECT_NE(error.find("/nonexistent/dir/out.png"), std::string::npos);
    // An empty path is refused as well. Its message is not checked.
    EXPECT_FALSE(platform::WriteScreenPng(screen, "", error));
}

TEST(Capture, SnapshotsShowTheScreenAtTheirTimeAndAtTheEnd) {
    HeadlessOptions options;
    options.width = 4;
    options.height = 3;
    options.display = DisplayKind::truecolor;
    // The run ends at 2000 ms, which puts the snapshot at 1 s inside it and the one at 3 s
    // outside.
    options.runForMs = 2000;
    options.snapshot = TempFile("end.png").string();
    std::string error;
    std::string events = "1 snapshot " + TempFile("one.png").string() + "\n3 snapshot " +
                         TempFile("late.png").string() + "\n";
    ASSERT_TRUE(platform::ParseEvents(events, "events", options.script, error));
    HeadlessBackend backend(options);
    backend.screen().rgbRow(0)[0] = 0x112233;
    // A snapshot is no input and does not end the wait: the clock goes from 0 to 1500 ms, and
    // one.png is taken on the way with the first colour.
    backend.waitForInput(1500);  // passes the snapshot at 1 s
    backend.screen().rgbRow(0)[0] = 0x445566;
    EXPECT_TRUE(backend.waitForInput(platform::Backend::waitForever));  // to the end at 2 s
    backend.screen().rgbRow(0)[0] = 0x778899;                           // after the end: in no snapshot
    EXPECT_TRUE(backend.finish(error)) << error;
    int w = 0, h = 0;
    // at throws when the vector is empty, so a picture that is absent or unreadable fails the test
    // instead of reading out of bounds.
    EXPECT_EQ(ReadPng(TempFile("one.png"), w, h).at(0), 0x112233u);
    EXPECT_EQ(ReadPng(TempFile("end.png"), w, h).at(0), 0x445566u);
    EXPECT_FALSE(std::filesystem::exists(TempFile("late.png")));  // beyond the end
}

TEST(Capture, ARunThatEndsEarlyWritesWhatIsLeftAtItsEnd) {
    HeadlessOptions options;
    options.width = 2;
    options.height = 2;
    options.snapshot = TempFile("final.png").string();
    std::string error;
    ASSERT_TRUE(platform::ParseEvents("9 snapshot " + TempFile("later.png").string(), "events", options.script, error));
    HeadlessBackend backend(options);
    // The script holds a snapshot and no input, so an unlimited wait has nothing to end it and
    // returns false. The snapshot at 9 s is then still open, and finish writes it together with
    // the final one.
    EXPECT_FALSE(backend.waitForInput(platform::Backend::waitForever));
    EXPECT_TRUE(backend.finish(error)) << error;
    int w = 0, h = 0;
    EXPECT_EQ(ReadPng(TempFile("final.png"), w, h).size(), 4u);
    EXPECT_EQ(ReadPng(TempFile("later.png"), w, h).size(), 4u);

    // A scripted snapshot that fails is reported as the end's does, and the
    // snapshots after it are still written.
    HeadlessOptions bad;
    bad.snapshot = "/nonexistent/dir/x.png";
    // A directory stands where the first scripted snapshot should go, so that write is refused
    // while the one at 2 s has a usable target.
    std::filesystem::create_directories(TempFile("a-directory.png"));
    ASSERT_TRUE(platform::ParseEvents("1 snapshot " + TempFile("a-directory.png").string() + "\n2 snapshot " +
                                          TempFile("after.png").string(),
                                      "events", bad.script, error));
    HeadlessBackend failing(bad);
    // finish runs the whole script here, as no wait came before it. The scripted failure must
    // appear both in the error text and on stderr, hence the capture around this one call.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(failing.finish(error));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
    EXPECT_NE(error.find("a directory"), std::string::npos) << error;
    EXPECT_NE(said.find("a directory"), std::string::npos) << said;
    EXPECT_FALSE(ReadPng(TempFile("after.png"), w, h).empty());
}

}  // namespace
