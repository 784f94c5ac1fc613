// Pictures of a screen, from a PNG file (the headless snapshot) or from an
// X screen dump (xwd), as 0x00RRGGBB pixels for comparing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // row after row from the top
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// False, with the reason, when the file is not a readable PNG.
bool ReadPng(const std::string& path, Picture& picture, std::string& error);
// A dump in the X Window Dump format of a true-colour screen.
bool ParseXwd(const std::string& bytes, Picture& picture, std::string& error);

// How two pictures differ, in words, or empty when they are the same.
std::string Difference(const Picture& expected, const Picture& actual);

}  // namespace e2e
