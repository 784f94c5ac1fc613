/*
 * Turns PNG files and X screen dumps into the same pixel layout, so that one exact comparison
 * serves both. ReadPng leaves the decoding to libpng, while ParseXwd reads the dump's header
 * itself and rebuilds each pixel from its bytes and colour masks. Both report failure by returning
 * false with a text in error, and leave the picture as it was. Difference then takes two such
 * pictures and allows no tolerance.
 */
#include "e2e/pictures.h"

#include <png.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace e2e {

bool ReadPng(const std::string& path, Picture& picture, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from the format.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, which the 3 * i indexing below relies on. With
    // no background given, transparent parts blend onto the zeroed buffer, that is onto black.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint32_t(bytes[3 * i]) << 16) | (uint32_t(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels = std::move(pixels);
    return true;
}

namespace {

// The dump's header: 25 big-endian 32-bit fields.
enum XwdField {
    // Values are word indexes, not byte offsets: bitsPerPixel, 11, is read from bytes 44 to 47.
    headerSize = 0,
    fileVersion = 1,
    pixmapFormat = 2,
    pixmapWidth = 4,
    pixmapHeight = 5,
    byteOrder = 7,
    bitsPerPixel = 11,
    bytesPerLine = 12,
    redMask = 14,
    greenMask = 15,
    blueMask = 16,
    colourCount = 19,
    fieldCount = 25
};
constexpr uint32_t zPixmap = 2;
constexpr uint32_t supportedVersion = 7;
constexpr size_t colourEntrySize = 12;

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint32_t Channel(uint32_t pixel, uint32_t mask) {
    // An empty mask would make the shift below 32 bits wide, which is undefined.
    if (!mask) return 0;
    const uint32_t v = (pixel & mask) >> std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // Scales to 0..255: a 5-bit 16 becomes 16 * 255 / 31 = 131, and a 10-bit 1023 loses two bits
    // to give 255.
    return bits >= 8 ? v >> (bits - 8) : v * 255u / ((1u << bits) - 1u);
}

}  // namespace

bool ParseXwd(const std::string& bytes, Picture& picture, std::string& error) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < fieldCount * 4) {
        error = "the screen dump is too short (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    uint32_t h[fieldCount];
    for (int i = 0; i < fieldCount; ++i) h[i] = BigEndian32(data + 4 * i);
    if (h[fileVersion] != supportedVersion || h[pixmapFormat] != zPixmap) {
        error = "the screen dump is not a version 7 ZPixmap dump";
        return false;
    }
    const uint32_t bpp = h[bitsPerPixel];
    if (bpp != 32 && bpp != 24) {
        error = "the screen dump has " + std::to_string(bpp) + " bits a pixel; a true-colour screen is needed";
        return false;
    }
    // Pixels follow the header and the colour table: a header of 107 bytes and 256 colours put
    // them at 107 + 3072 = 3179.
    const size_t start = size_t(h[headerSize]) + size_t(h[colourCount]) * colourEntrySize;
    const size_t width = h[pixmapWidth], height = h[pixmapHeight], pitch = h[bytesPerLine];
    // Rows may be padded, so the pitch may exceed the pixel bytes but not fall below them; the
    // loops below count on both checks to stay inside the dump.
    if (pitch < width * (bpp / 8) || start + pitch * height > bytes.size()) {
        error = "the screen dump is cut short";
        return false;
    }
    const bool msbFirst = h[byteOrder] == 1;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.pixels.assign(width * height, 0);
    for (size_t y = 0; y < height; ++y) {
        const unsigned char* row = data + start + y * pitch;
        for (size_t x = 0; x < width; ++x) {
            const unsigned char* p = row + x * (bpp / 8);
            uint32_t v = 0;
            // With the least significant byte first, 33 22 11 00 gives 0x00112233.
            for (uint32_t b = 0; b < bpp / 8; ++b) v |= uint32_t(p[b]) << (msbFirst ? 8 * (bpp / 8 - 1 - b) : 8 * b);
            picture.pixels[y * width + x] = (Channel(v, h[redMask]) << 16) | (Channel(v, h[greenMask]) << 8) |
                                            Channel(v, h[blueMask]);
        }
    }
    return true;
}

std::string Difference(const Picture& expected, const Picture& actual) {
    // Equal sizes let the loops use the same coordinates in both pictures.
    if (expected.width != actual.width || expected.height != actual.height) {
        return "sizes differ: " + std::to_string(expected.width) + "x" + std::to_string(expected.height) + " and " +
               std::to_string(actual.width) + "x" + std::to_string(actual.height);
    }
    size_t differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (expected.at(x, y) != actual.at(x, y)) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    // Also keeps the initial -1, -1 from reaching at() below.
    if (differing == 0) return "";
    char text[200];
    std::snprintf(text, sizeof text, "%zu pixels differ; the first at (%d, %d): %06X expected, %06X shown", differing,
                  firstX, firstY, expected.at(firstX, firstY), actual.at(firstX, firstY));
    return text;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    // A file that can't be opened inserts nothing, so it gives the same result as an empty one.
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace e2e
