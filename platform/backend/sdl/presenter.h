// Showing the screen model: a streaming texture of the part of the screen
// that a window shows, kept up to date row by row, and drawn to the window
// at a refresh, black around it.
//
// The texture's rows are a ring: when the screen's rows moved since the last
// refresh (a scroll), the ring turns with them, and only the rows that came
// in or were written are converted and uploaded; the texture is then drawn
// in two pieces, the ring's rows from its top row down, then the rest.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "backend/row_ring.h"
#include "backend/screen.h"
#include "backend/sdl/convert.h"

namespace platform::sdl {

class Presenter {
public:
    // How a window shows the screen: the window's size, and the part of
    // the screen (`source`, in the screen's coordinates) that it shows at
    // `dest`; an empty source shows black alone.
    struct View {
        int windowWidth = 0, windowHeight = 0;
        SDL_Rect source{0, 0, 0, 0};
        SDL_Rect dest{0, 0, 0, 0};
    };
    // A renderer for `window` (accelerated unless `software` asks for SDL's
    // software renderer, which is also the fallback; waiting for the
    // display's refresh when `vsync`) and a texture of the source's size.
    // Null, with the reason, when neither can be made. SDL_RENDER_DRIVER,
    // when set, chooses the renderer.
    static std::unique_ptr<Presenter> Create(SDL_Window* window, const View& view, bool software, bool vsync,
                                             std::string& error);
    // A window that shows the whole screen of width x height.
    static View WholeScreen(int width, int height);
    // The same over a renderer made elsewhere (benchmarks), for a window
    // that shows the whole screen of width x height.
    static std::unique_ptr<Presenter> Create(SDL_Renderer* renderer, int width, int height, std::string& error);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Brings the texture up to date with what changed on the screen since
    // its last refresh: the rows that changed, or every row when the
    // palette's colours changed; rows that moved turn the ring. False when
    // nothing needed uploading.
    bool upload(const Screen& screen);
    // The rows that the last upload converted (for benchmarks and tests).
    int rowsUploaded() const { return rowsUploaded_; }
    // Uploads the whole screen, whatever changed.
    void uploadAll(const Screen& screen);
    // The window shows another part of the screen, or has another size:
    // the texture follows and is uploaded whole. False, with the reason,
    // when no texture of the new size can be made.
    bool setView(const Screen& screen, const View& view, std::string& error);
    // Draws the texture to the window and shows it; with vsync this waits
    // for the display's refresh.
    void present();

    bool vsync() const { return vsync_; }
    const char* rendererName() const { return rendererName_; }

private:
    Presenter() = default;
    bool init(SDL_Renderer* renderer, bool owned, const View& view, std::string& error);
    // Rows [top, bottom) of the view, into the ring's rows that show them.
    void uploadRows(const Screen& screen, int top, int bottom);
    // The view's rows [top, bottom) into the texture's rows from `at` on.
    void uploadInPlace(const Screen& screen, int top, int bottom, int at);
    // The ring may turn: the window shows the texture at its own size.
    bool unscaled() const;
    // The part of the screen that the texture's ring holds: the view's source.
    RingPart ringPart() const;

    SDL_Renderer* renderer_ = nullptr;
    bool ownsRenderer_ = false;
    SDL_Texture* texture_ = nullptr;
    View view_;
    // The texture's row that shows the view's top row.
    int ringTop_ = 0;
    int rowsUploaded_ = 0;
    ColourTable table_{};
    bool vsync_ = false;
    const char* rendererName_ = "";
};

}  // namespace platform::sdl
