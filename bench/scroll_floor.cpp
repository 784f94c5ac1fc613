// The floor of the moving clouds' cost: a plain SDL2 program that scrolls
// a picture as cheaply as SDL's software renderer allows, to compare the
// saver with. The picture (8-bit values, as the saver's frames hold) is kept
// in a streaming texture used as a ring: each refresh converts only the 8
// rows that come into view, through a table of 256 colours, into the ring's
// oldest rows, and draws the ring in two pieces. A full-screen window over
// the whole display, 60 refreshes a second, until it is ended by a signal.
//
// scroll_floor [seconds]: without an argument it runs until SIGTERM or
// SIGINT.
#include <SDL.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int scrollRows = 8;
volatile sig_atomic_t stop = 0;

void Stop(int) { stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0;
    signal(SIGTERM, Stop);
    signal(SIGINT, Stop);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // On a Wayland session a Wayland client, as the saver is.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "scroll_floor: %s\n", SDL_GetError());
        return 1;
    }
    // The renderer that the saver takes where there is no graphics card:
    // on X11 SDL's software renderer, drawing into the window's own pixels;
    // on Wayland, which has no such pixels, what SDL finds first.
    const bool x11 = SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
    if (x11) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &bounds);
    const int width = bounds.w, height = bounds.h;
    SDL_Window* window = SDL_CreateWindow("scroll_floor", 0, 0, width, height,
                                          x11 ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, x11 ? SDL_RENDERER_SOFTWARE : 0) : nullptr;
    if (renderer) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer, &info);
        std::fprintf(stderr, "scroll_floor: %dx%d on %s, renderer %s\n", width, height, SDL_GetCurrentVideoDriver(),
                     info.name);
    }
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                        width, height)
                                    : nullptr;
    if (!texture) {
        std::fprintf(stderr, "scroll_floor: %s\n", SDL_GetError());
        return 1;
    }

    // A strip of values to scroll through, and the colours they show as.
    std::mt19937 random(1);
    std::vector<uint8_t> strip(static_cast<size_t>(width) * height * 2);
    for (uint8_t& v : strip) v = static_cast<uint8_t>(random());
    uint32_t colours[256];
    for (uint32_t i = 0; i < 256; ++i) colours[i] = (i << 16) | ((255 - i) << 8) | (i * 7 & 255);
    const int stripRows = height * 2;

    // The ring's row `top` shows the screen's top row.
    int top = 0;
    long stripRow = 0;
    auto convert = [&](int ringRow, int count) {
        void* pixels = nullptr;
        int pitch = 0;
        const SDL_Rect rect{0, ringRow, width, count};
        if (SDL_LockTexture(texture, &rect, &pixels, &pitch) != 0) return;
        for (int r = 0; r < count; ++r) {
            const uint8_t* in = &strip[static_cast<size_t>((stripRow + r) % stripRows) * width];
            uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<size_t>(r) * pitch);
            for (int x = 0; x < width; ++x) out[x] = colours[in[x]];
        }
        SDL_UnlockTexture(texture);
        stripRow += count;
    };
    convert(0, height);

    const auto period = std::chrono::duration<double>(1.0 / 60);
    const auto start = std::chrono::steady_clock::now();
    auto due = start;
    while (!stop) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        // The rows that come in at the bottom take the place of the rows
        // that left at the top.
        const int first = top;
        const int count = std::min(scrollRows, height - first);
        convert(first, count);
        if (count < scrollRows) convert(0, scrollRows - count);
        top = (top + scrollRows) % height;

        const SDL_Rect upperSource{0, top, width, height - top}, upperDest{0, 0, width, height - top};
        SDL_RenderCopy(renderer, texture, &upperSource, &upperDest);
        if (top > 0) {
            const SDL_Rect lowerSource{0, 0, width, top}, lowerDest{0, height - top, width, top};
            SDL_RenderCopy(renderer, texture, &lowerSource, &lowerDest);
        }
        SDL_RenderPresent(renderer);

        due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        const auto now = std::chrono::steady_clock::now();
        if (due < now) due = now;
        std::this_thread::sleep_until(due);
        if (seconds > 0 && now - start >= std::chrono::duration<double>(seconds)) break;
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
