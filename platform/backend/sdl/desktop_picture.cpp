// The desktop picture: read from the X server's root window before the
// saver's window appears, and turned into the screen's display kind.
#include "backend/sdl/desktop_picture.h"

#include <algorithm>
#include <bit>
#include <memory>

#ifdef SELVANE_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace platform::sdl {

namespace {

Rgb FromWord(uint32_t rgb) {
    return Rgb{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
}

}  // namespace

int NearestColour(std::span<const Rgb> colours, Rgb colour) {
    int best = 0;
    int bestDistance = -1;
    for (size_t i = 0; i < colours.size(); ++i) {
        const int dr = int(colours[i].red) - colour.red;
        const int dg = int(colours[i].green) - colour.green;
        const int db = int(colours[i].blue) - colour.blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

DesktopPictureColours::DesktopPictureColours(const Screen& screen) : kind_(screen.kind()) {
    if (kind_ == DisplayKind::truecolor) return;
    const auto& palette = screen.systemPalette();
    const int count = kind_ == DisplayKind::colors16 ? 16 : 256;
    // Only the first entry of each colour can win a tie, so the search need
    // only see distinct colours, in index order.
    for (int i = 0; i < count; ++i) {
        if (std::find(colours_.begin(), colours_.end(), palette[i]) != colours_.end()) continue;
        colours_.push_back(palette[i]);
        indexes_.push_back(static_cast<uint8_t>(i));
    }
}

uint8_t DesktopPictureColours::indexFor(uint32_t rgb) {
    rgb &= 0xFFFFFFu;
    Cached& slot = cache_[(rgb ^ (rgb >> 12) ^ (rgb >> 20)) & (cache_.size() - 1)];
    if (slot.rgb != rgb) {
        slot.rgb = rgb;
        slot.index = indexes_[NearestColour(colours_, FromWord(rgb))];
    }
    return slot.index;
}

void DesktopPictureColours::putRow(Screen& screen, int y, std::span<const uint32_t> row) {
    if (y < 0 || y >= screen.height()) return;
    const size_t width = std::min(row.size(), static_cast<size_t>(screen.width()));
    if (kind_ == DisplayKind::truecolor) {
        uint32_t* out = screen.rgbRow(y);
        for (size_t x = 0; x < width; ++x) out[x] = row[x] & 0xFFFFFFu;
        return;
    }
    uint8_t* out = screen.indexRow(y);
    for (size_t x = 0; x < width; ++x) out[x] = indexFor(row[x]);
}

#ifdef SELVANE_HAVE_X11

namespace {

// Xlib's own handler ends the process on any error; a failed read of the
// desktop must only mean a black start.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// One colour channel of a pixel, by its mask, widened or narrowed to 8 bits.
struct Channel {
    unsigned long mask;
    int shift, bits;
    explicit Channel(unsigned long m) : mask(m), shift(m ? std::countr_zero(m) : 0), bits(std::popcount(m)) {}
    uint32_t of(unsigned long pixel) const {
        if (bits == 0) return 0;
        const uint32_t v = static_cast<uint32_t>((pixel & mask) >> shift);
        if (bits >= 8) return v >> (bits - 8);
        return v * 255u / ((1u << bits) - 1u);
    }
};

}  // namespace

bool CaptureDesktopPicture(Screen& screen, int left, int top, std::string& why) {
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        why = "no X display to read the desktop from";
        return false;
    }
    Display* d = display.get();
    Window root = DefaultRootWindow(d);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, root, &attributes)) {
        why = "the root window cannot be read";
        return false;
    }
    if (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor) {
        why = "the desktop has a palette display, whose colours are not read";
        return false;
    }
    // Only the part of the root window that the screen covers.
    const int x0 = std::max(left, 0), y0 = std::max(top, 0);
    const int x1 = std::min(left + screen.width(), attributes.width);
    const int y1 = std::min(top + screen.height(), attributes.height);
    if (x1 <= x0 || y1 <= y0) {
        why = "the screen lies outside the desktop";
        return false;
    }

    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(IgnoreXError);
    std::unique_ptr<XImage, ImageDestroyer> image(
        XGetImage(d, root, x0, y0, static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap));
    XSync(d, False);
    XSetErrorHandler(previous);
    if (!image) {
        why = "the X server gave no picture of the desktop";
        return false;
    }

    XImage* im = image.get();
    const Channel red(im->red_mask), green(im->green_mask), blue(im->blue_mask);
    const bool plain32 = im->bits_per_pixel == 32 && im->red_mask == 0xFF0000 && im->green_mask == 0xFF00 &&
                         im->blue_mask == 0xFF &&
                         (im->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
    DesktopPictureColours colours(screen);
    std::vector<uint32_t> row(static_cast<size_t>(screen.width()), 0);
    const int width = x1 - x0;
    for (int y = 0; y < y1 - y0; ++y) {
        if (plain32) {
            // The usual 24-bit desktop: each pixel is already 0x00RRGGBB.
            const auto* in = reinterpret_cast<const uint32_t*>(im->data + static_cast<size_t>(y) * im->bytes_per_line);
            std::copy(in, in + width, row.begin() + (x0 - left));
        } else {
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(im, x, y);
                row[static_cast<size_t>(x0 - left + x)] = (red.of(pixel) << 16) | (green.of(pixel) << 8) |
                                                          blue.of(pixel);
            }
        }
        colours.putRow(screen, y0 - top + y, row);
    }
    // It shows again wherever a window of the program leaves.
    screen.keepAsDesktop();
    return true;
}

#else

bool CaptureDesktopPicture(Screen&, int, int, std::string& why) {
    why = "built without Xlib";
    return false;
}

#endif

}  // namespace platform::sdl
