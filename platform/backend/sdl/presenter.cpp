// The texture that mirrors the screen model, and the refresh that shows it.
#include "backend/sdl/presenter.h"

#include <algorithm>

namespace platform::sdl {

namespace {

// Changed rows are looked for in bands of this many rows: a few hundred
// questions to the screen model per refresh, and at most a band's worth of
// rows uploaded that did not change.
constexpr int bandRows = 16;

}  // namespace

Presenter::View Presenter::WholeScreen(int width, int height) {
    return View{width, height, SDL_Rect{0, 0, width, height}, SDL_Rect{0, 0, width, height}};
}

std::unique_ptr<Presenter> Presenter::Create(SDL_Window* window, const View& view, bool software, bool vsync,
                                             std::string& error) {
    // Pixels are shown as they are: no smoothing when the window is scaled.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const Uint32 waits = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    std::unique_ptr<Presenter> presenter(new Presenter());
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!software || (chosen && *chosen)) {
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | waits);
        if (renderer && presenter->init(renderer, true, view, error)) return presenter;
    }
    // A texture too large for the graphics card, or no graphics card: the
    // software renderer takes any size.
    presenter.reset(new Presenter());
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | waits);
    if (!renderer) {
        error = std::string("no renderer for the window: ") + SDL_GetError();
        return nullptr;
    }
    if (!presenter->init(renderer, true, view, error)) return nullptr;
    return presenter;
}

std::unique_ptr<Presenter> Presenter::Create(SDL_Renderer* renderer, int width, int height, std::string& error) {
    std::unique_ptr<Presenter> presenter(new Presenter());
    if (!presenter->init(renderer, false, WholeScreen(width, height), error)) return nullptr;
    return presenter;
}

bool Presenter::init(SDL_Renderer* renderer, bool owned, const View& view, std::string& error) {
    renderer_ = renderer;
    ownsRenderer_ = owned;
    view_ = view;
    // XRGB8888 holds a pixel as the word 0x00RRGGBB, the screen model's own
    // truecolor layout. A window that shows none of the screen is black
    // and needs none.
    if (!SDL_RectEmpty(&view.source)) {
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, view.source.w,
                                     view.source.h);
        if (!texture_) {
            error = std::string("no texture of the screen's size: ") + SDL_GetError();
            return false;
        }
    }
    // The window keeps its picture's size when it is resized, with bars
    // around it.
    SDL_RenderSetLogicalSize(renderer, view.windowWidth, view.windowHeight);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        rendererName_ = info.name;
    }
    return true;
}

bool Presenter::setView(const Screen& screen, const View& view, std::string& error) {
    if (view.source.w != view_.source.w || view.source.h != view_.source.h) {
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        if (!SDL_RectEmpty(&view.source)) {
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                         view.source.w, view.source.h);
            if (!texture_) {
                error = std::string("no texture of the window's size: ") + SDL_GetError();
                view_ = View{view.windowWidth, view.windowHeight, SDL_Rect{0, 0, 0, 0}, SDL_Rect{0, 0, 0, 0}};
                return false;
            }
        }
    }
    view_ = view;
    SDL_RenderSetLogicalSize(renderer_, view.windowWidth, view.windowHeight);
    uploadAll(screen);
    return true;
}

Presenter::~Presenter() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_ && ownsRenderer_) SDL_DestroyRenderer(renderer_);
}

// Rows [top, bottom) of the texture, which are rows top + source.y on.
void Presenter::uploadRows(const Screen& screen, int top, int bottom) {
    const SDL_Rect& source = view_.source;
    top = std::max(top, 0);
    bottom = std::min({bottom, source.h, screen.height() - source.y});
    const int width = std::min(source.w, screen.width() - source.x);
    if (!texture_ || top >= bottom || width <= 0) return;
    const SDL_Rect rect{0, top, width, bottom - top};
    void* pixels = nullptr;
    int pitch = 0;
    // The locked rows are written whole, so that what SDL hands out need not
    // hold the old pixels.
    if (SDL_LockTexture(texture_, &rect, &pixels, &pitch) != 0) return;
    ConvertRect(screen, table_, ScreenRect{source.x, source.y + top, source.x + width, source.y + bottom},
                static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / 4);
    SDL_UnlockTexture(texture_);
}

void Presenter::uploadAll(const Screen& screen) {
    MakeColourTable(screen, table_);
    uploadRows(screen, 0, view_.source.h);
}

bool Presenter::upload(const Screen& screen) {
    if (!texture_ || !screen.anythingChanged()) return false;
    const SDL_Rect& source = view_.source;
    if (screen.kind() != DisplayKind::truecolor) {
        ColourTable table;
        MakeColourTable(screen, table);
        if (table != table_) {
            table_ = table;
            uploadRows(screen, 0, source.h);
            return true;
        }
    }
    int first = -1, last = -1;
    for (int top = 0; top < source.h; top += bandRows) {
        if (screen.changedSinceRefresh(ScreenRect{source.x, source.y + top, source.x + source.w,
                                                  source.y + std::min(top + bandRows, source.h)})) {
            if (first < 0) first = top;
            last = top + bandRows;
        }
    }
    if (first < 0) return false;
    uploadRows(screen, first, last);
    return true;
}

void Presenter::present() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, &view_.dest);
    SDL_RenderPresent(renderer_);
}

}  // namespace platform::sdl
