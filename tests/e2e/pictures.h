// Pictures of a screen, from a PNG file (the headless snapshot) or from an
// X screen dump (xwd), as 0x00RRGGBB pixels for comparing.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// The saver as built, and what every end-to-end test starts it with.
inline const std::string saverPath = std::string(SELVANE_BUILD_DIR) + "/selvane.scr";
inline constexpr const char* startTime = "1700000000.123";
// A picture that stays: no timer for the next one, no effect that moves.
inline constexpr const char* holdingSettings =
    "[ScreenSaver.Selvane]\n"
    "TimeOnScreen=0\n"
    "SpecialEffects=0\n";
// A generous limit for a picture to grow on a busy machine.
inline constexpr auto pictureLimit = std::chrono::seconds(60);

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // row after row from the top
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False, with the reason, when the file is not a readable PNG.
bool ReadPng(const std::string& path, Picture& picture, std::string& error);
// A dump in the X Window Dump format of a true-colour screen.
bool ParseXwd(const std::string& bytes, Picture& picture, std::string& error);

// A file's bytes, or "" when it cannot be read (a log, control.ini, a
// copied program).
std::string ReadFileBytes(const std::string& path);

// How two pictures differ, in words, or empty when they are the same.
std::string Difference(const Picture& expected, const Picture& actual);

}  // namespace e2e
