// Showing the screen model: a streaming texture of the screen's size, kept
// up to date row band by row band, and drawn to the window at a refresh.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "backend/screen.h"
#include "backend/sdl/convert.h"

namespace platform::sdl {

class Presenter {
public:
    // A renderer for `window` (accelerated with vsync unless `software`
    // asks for SDL's software renderer, which is also the fallback) and a
    // texture of width x height. Null, with the reason, when neither can be
    // made. SDL_RENDER_DRIVER, when set, chooses the renderer.
    static std::unique_ptr<Presenter> Create(SDL_Window* window, int width, int height, bool software,
                                             std::string& error);
    // The same over a renderer made elsewhere (benchmarks).
    static std::unique_ptr<Presenter> Create(SDL_Renderer* renderer, int width, int height, std::string& error);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Brings the texture up to date with what changed on the screen since
    // its last refresh: the rows that changed, or every row when the
    // palette's colours changed. False when nothing needed uploading.
    bool upload(const Screen& screen);
    // Uploads the whole screen, whatever changed.
    void uploadAll(const Screen& screen);
    // Draws the texture to the window and shows it; with vsync this waits
    // for the display's refresh.
    void present();

    bool vsync() const { return vsync_; }
    const char* rendererName() const { return rendererName_; }

private:
    Presenter() = default;
    bool init(SDL_Renderer* renderer, bool owned, int width, int height, std::string& error);
    void uploadRows(const Screen& screen, int top, int bottom);

    SDL_Renderer* renderer_ = nullptr;
    bool ownsRenderer_ = false;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    ColourTable table_{};
    bool vsync_ = false;
    const char* rendererName_ = "";
};

}  // namespace platform::sdl
