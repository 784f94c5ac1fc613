// Snapshots: the PNG read back with libpng holds the raw pixels exactly;
// scripted and end-of-run snapshots show the screen at their time.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <vector>

#include "backend/headless/headless.h"
#include "backend/headless/png_capture.h"

namespace {

using platform::DisplayKind;
using platform::HeadlessBackend;
using platform::HeadlessOptions;
using platform::Screen;

std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::path(getenv("WINDIR")) / name;
}

// The file as 0x00RRGGBB, or empty when libpng cannot read it.
std::vector<uint32_t> ReadPng(const std::filesystem::path& path, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (uint32_t(bytes[3 * i]) << 16) | (uint32_t(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
    return out;
}

// Every pixel different, on odd sizes, and a changed system colour.
void Scribble(Screen& screen) {
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            if (screen.kind() == DisplayKind::truecolor)
                screen.rgbRow(y)[x] = static_cast<uint32_t>(x * 0x10307 + y * 0x3011);
            else
                screen.indexRow(y)[x] = static_cast<uint8_t>((x * 7 + y * 13) % (screen.kind() == DisplayKind::colors16 ? 16 : 256));
        }
    }
    if (screen.kind() == DisplayKind::palette256) screen.setSystemEntry(20, platform::Rgb{1, 2, 3});
}

TEST(Capture, APngReadBackEqualsTheRawPixels) {
    for (DisplayKind kind : {DisplayKind::palette256, DisplayKind::colors16, DisplayKind::truecolor}) {
        Screen screen(kind, 37, 11);
        Scribble(screen);
        std::vector<uint32_t> raw;
        screen.toRgb(raw);
        auto path = TempFile(std::string("capture-") + platform::DisplayKindName(kind) + ".png");
        std::string error;
        ASSERT_TRUE(platform::WriteScreenPng(screen, path.string(), error)) << error;
        int width = 0, height = 0;
        EXPECT_EQ(ReadPng(path, width, height), raw) << platform::DisplayKindName(kind);
        EXPECT_EQ(width, 37);
        EXPECT_EQ(height, 11);
        EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
    }
}

TEST(Capture, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
    Screen screen(DisplayKind::truecolor, 2, 2);
    std::string error;
    EXPECT_FALSE(platform::WriteScreenPng(screen, "/nonexistent/dir/out.png", error));
    EXPECT_NE(error.find("/nonexistent/dir/out.png"), std::string::npos);
    EXPECT_FALSE(platform::WriteScreenPng(screen, "", error));
}

TEST(Capture, SnapshotsShowTheScreenAtTheirTimeAndAtTheEnd) {
    HeadlessOptions options;
    options.width = 4;
    options.height = 3;
    options.display = DisplayKind::truecolor;
    options.runForMs = 2000;
    options.snapshot = TempFile("end.png").string();
    std::string error;
    std::string events = "1 snapshot " + TempFile("one.png").string() + "\n3 snapshot " + TempFile("late.png").string() + "\n";
    ASSERT_TRUE(platform::ParseEvents(events, "events", options.script, error));
    HeadlessBackend backend(options);
    backend.screen().rgbRow(0)[0] = 0x112233;
    backend.waitForInput(1500);  // passes the snapshot at 1 s
    backend.screen().rgbRow(0)[0] = 0x445566;
    EXPECT_TRUE(backend.waitForInput(platform::Backend::waitForever));  // to the end at 2 s
    backend.screen().rgbRow(0)[0] = 0x778899;  // after the end: in no snapshot
    EXPECT_TRUE(backend.finish(error)) << error;
    int w = 0, h = 0;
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
    EXPECT_FALSE(backend.waitForInput(platform::Backend::waitForever));
    EXPECT_TRUE(backend.finish(error)) << error;
    int w = 0, h = 0;
    EXPECT_EQ(ReadPng(TempFile("final.png"), w, h).size(), 4u);
    EXPECT_EQ(ReadPng(TempFile("later.png"), w, h).size(), 4u);

    HeadlessOptions bad;
    bad.snapshot = "/nonexistent/dir/x.png";
    HeadlessBackend failing(bad);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(failing.finish(error));
    testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
}

}  // namespace
