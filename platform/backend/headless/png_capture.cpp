#include "backend/headless/png_capture.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform {

namespace {

struct PngFailure {
    char message[200];
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message ? message : "libpng failed");
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// One row of the screen as red, green and blue bytes.
void RowColours(const Screen& screen, int y, png_bytep out) {
    int width = screen.width();
    if (screen.kind() == DisplayKind::truecolor) {
        const uint32_t* row = screen.rgbRow(y);
        for (int x = 0; x < width; ++x) {
            out[3 * x] = static_cast<png_byte>(row[x] >> 16);
            out[3 * x + 1] = static_cast<png_byte>(row[x] >> 8);
            out[3 * x + 2] = static_cast<png_byte>(row[x]);
        }
        return;
    }
    const auto& palette = screen.systemPalette();
    const uint8_t* row = screen.indexRow(y);
    for (int x = 0; x < width; ++x) {
        const Rgb& c = palette[row[x]];
        out[3 * x] = c.red;
        out[3 * x + 1] = c.green;
        out[3 * x + 2] = c.blue;
    }
}

// libpng reports errors by a long jump, so nothing here needs a destructor:
// the caller owns the file and the row buffer.
bool WriteRows(FILE* file, const Screen& screen, png_bytep row, PngFailure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    if (!png) {
        std::snprintf(failure.message, sizeof failure.message, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure.message, sizeof failure.message, "libpng could not start");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Snapshots are written often and read by tests: speed matters more than
    // the last few per cent of size.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(screen.width()), static_cast<png_uint_32>(screen.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < screen.height(); ++y) {
        RowColours(screen, y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WriteScreenPng(const Screen& screen, const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "no file name for the snapshot";
        return false;
    }
    std::string temporary = path + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = path + ": cannot write the snapshot: " + std::strerror(errno);
        return false;
    }
    std::vector<png_byte> row(static_cast<size_t>(screen.width()) * 3);
    PngFailure failure{};
    bool written = WriteRows(file, screen, row.data(), failure);
    bool closed = std::fclose(file) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(temporary, ec);
        error = path + ": cannot write the snapshot: " + (written ? std::strerror(errno) : failure.message);
        return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        error = path + ": cannot write the snapshot: " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace platform
