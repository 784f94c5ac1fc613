#include "backend/headless/png_capture.h"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backend/headless/file_kind.h"

namespace platform {

namespace {

struct PngFailure {
    char message[200];
    int errorNumber;  // errno when libpng gave up: why a write failed
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    failure->errorNumber = errno;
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
    // One filter for every row: the cloud pictures change smoothly along a
    // row, so the difference from the pixel before packs as well as
    // libpng's choice among all five, which costs more time than the
    // compression itself.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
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

// A descriptor closed when it goes.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

// Six letters or digits that no one can guess beforehand.
std::string RandomSuffix() {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<uint64_t> counter{0};
    unsigned char bytes[6];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the kernel's randomness: still unique within the process,
        // and the exclusive create keeps it safe whatever it is.
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t mix = static_cast<uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15u ^ ++counter ^
                       (static_cast<uint64_t>(getpid()) << 32);
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix >>= 8;
        }
    }
    std::string out;
    for (unsigned char b : bytes) out += letters[b % (sizeof letters - 1)];
    return out;
}

}  // namespace

bool WriteScreenPng(const Screen& screen, const std::string& path, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = path + ": cannot write the snapshot: " + why;
        return false;
    };
    if (path.empty()) {
        error = "no file name for the snapshot";
        return false;
    }
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    Descriptor dir{open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0) return fail(std::strerror(errno));
    if (name.empty()) return fail("it is a directory, not a regular file");

    // Only a regular file, a link (the link itself) or nothing is replaced.
    struct stat standing {};
    if (fstatat(dir.fd, name.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0) {
        const char* kind = NotRegularFileKind(standing.st_mode);
        if (kind && !S_ISLNK(standing.st_mode)) return fail(std::string("it is ") + kind + ", not a regular file");
    } else if (errno != ENOENT) {
        return fail(std::strerror(errno));
    }

    // The temporary file is new, beside the target, never a link followed,
    // and has the mode any new file gets (0666 less the umask). Its name
    // keeps within the longest name a directory takes.
    std::string temporary;
    Descriptor file;
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temporary = "." + name.substr(0, 200) + "." + RandomSuffix();
        file.fd = openat(dir.fd, temporary.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno != EEXIST) break;
    }
    if (file.fd < 0) return fail(std::strerror(errno));
    auto discard = [&](const std::string& why) {
        unlinkat(dir.fd, temporary.c_str(), 0);
        return fail(why);
    };
    FILE* stream = fdopen(file.fd, "wb");
    if (!stream) return discard(std::strerror(errno));
    file.fd = -1;  // the stream owns it now

    std::vector<png_byte> row(static_cast<size_t>(screen.width()) * 3);
    PngFailure failure{};
    bool written = WriteRows(stream, screen, row.data(), failure);
    int writeError = std::ferror(stream) ? failure.errorNumber : 0;
    bool flushed = written && std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
    int flushError = errno;
    bool closed = std::fclose(stream) == 0;
    if (!written) return discard(writeError ? std::strerror(writeError) : failure.message);
    if (!flushed) return discard(std::strerror(flushError));
    if (!closed) return discard(std::strerror(errno));
    if (renameat(dir.fd, temporary.c_str(), dir.fd, name.c_str()) != 0) return discard(std::strerror(errno));
    return true;
}

}  // namespace platform
