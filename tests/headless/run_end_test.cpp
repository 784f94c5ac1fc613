// The run's end shows the program's windows: a program that would wait for
// ever ends there, and the snapshot of --snapshot and the export's picture
// are taken then, while its window still shows, not once its windows are
// gone and the desktop shows again.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "backend/backend.h"
#include "start/start.h"

namespace {

// The pixel at (x, y) of a PNG file as 0x00RRGGBB; ~0 when it cannot be read.
uint32_t PixelOf(const std::filesystem::path& path, int x, int y) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return ~0u;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return ~0u;
    const size_t at = (static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 3;
    return (uint32_t{pixels[at]} << 16) | (uint32_t{pixels[at + 1]} << 8) | pixels[at + 2];
}

LRESULT CALLBACK White(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// A window as large as the screen, in the class's white, and a message loop
// that nothing ends but the end of the input.
int PASCAL HoldingMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASS wc{};
    wc.lpfnWndProc = White;
    wc.lpszClassName = "Holding";
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RegisterClass(&wc);
    CreateWindow("Holding", "", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                 GetSystemMetrics(SM_CYSCREEN), 0, 0, instance, nullptr);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    return 0;
}

TEST(RunEnd, SnapshotAndExportShowTheWindowsAsTheProgramEnds) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("selvane-run-end-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--headless=16x8", "--snapshot=" + (dir / "out.png").string()},
          std::vector<std::string>{"--export=16x8", (dir / "out.png").string()}}) {
        SCOPED_TRACE(options[0]);
        std::filesystem::remove(dir / "out.png");
        std::vector<std::string> args{"holding"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        testing::internal::CaptureStderr();
        EXPECT_EQ(platform::RunProgram(static_cast<int>(argv.size()), argv.data(), HoldingMain, nullptr, "holding"), 0);
        testing::internal::GetCapturedStderr();
        // Once the window has gone, the screen shows the desktop.
        EXPECT_EQ(platform::TheBackend()->screen().colourAt(3, 3), (platform::Rgb{0, 0x80, 0x80}));
        EXPECT_EQ(PixelOf(dir / "out.png", 3, 3), 0xFFFFFFu) << "the picture shows the desktop";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
