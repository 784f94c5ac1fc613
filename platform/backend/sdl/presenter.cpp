// The texture that mirrors the screen model, and the refresh that shows it.
#include "backend/sdl/presenter.h"

#include <algorithm>

namespace platform::sdl {

namespace {

// Rows to upload that lie at most this many rows apart are uploaded in one
// go, with the rows between them: fewer calls into the renderer (each one an
// upload to the graphics card where there is one) for a few rows more.
constexpr int joinRows = 16;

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
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, view.source.w,
                                         view.source.h);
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

void Presenter::uploadInPlace(const Screen& screen, int top, int bottom, int at) {
    const SDL_Rect& source = view_.source;
    const int width = std::min(source.w, screen.width() - source.x);
    if (!texture_ || top >= bottom || width <= 0) return;
    const SDL_Rect rect{0, at, width, bottom - top};
    void* pixels = nullptr;
    int pitch = 0;
    // The locked rows are written whole, so that what SDL hands out need not
    // hold the old pixels.
    if (SDL_LockTexture(texture_, &rect, &pixels, &pitch) != 0) return;
    ConvertRect(screen, table_, ScreenRect{source.x, source.y + top, source.x + width, source.y + bottom},
                static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / 4);
    SDL_UnlockTexture(texture_);
    rowsUploaded_ += bottom - top;
}

void Presenter::uploadRows(const Screen& screen, int top, int bottom) {
    const int rows = view_.source.h;
    top = std::max(top, 0);
    bottom = std::min({bottom, rows, screen.height() - view_.source.y});
    if (top >= bottom) return;
    ForEachRingPiece(ringTop_, rows, top, bottom,
                     [&](int from, int to, int at) { uploadInPlace(screen, from, to, at); });
}

void Presenter::uploadAll(const Screen& screen) {
    MakeColourTable(screen, table_);
    rowsUploaded_ = 0;
    ringTop_ = 0;
    uploadRows(screen, 0, view_.source.h);
}

bool Presenter::unscaled() const {
    int width = 0, height = 0;
    return SDL_GetRendererOutputSize(renderer_, &width, &height) == 0 && width == view_.windowWidth &&
           height == view_.windowHeight && view_.dest.w == view_.source.w && view_.dest.h == view_.source.h;
}

RingPart Presenter::ringPart() const {
    const SDL_Rect& source = view_.source;
    return RingPart{source.x, source.y, source.w, source.h};
}

bool Presenter::upload(const Screen& screen) {
    if (!texture_ || !screen.anythingChanged()) return false;
    rowsUploaded_ = 0;
    const int rows = view_.source.h;
    // A window that scales the texture shows it in one piece.
    if (ringTop_ != 0 && !unscaled()) {
        uploadAll(screen);
        return true;
    }
    if (screen.kind() != DisplayKind::truecolor) {
        ColourTable table;
        MakeColourTable(screen, table);
        if (table != table_) {
            table_ = table;
            uploadRows(screen, 0, rows);
            return true;
        }
    }
    const int by = unscaled() ? RingTurn(screen, ringPart()) : 0;
    ringTop_ = TurnedRingTop(ringTop_, by, rows);
    ForEachRingRun(screen, ringPart(), by, joinRows, [&](int first, int last) { uploadRows(screen, first, last); });
    return by != 0 || rowsUploaded_ > 0;
}

void Presenter::present() {
    const SDL_Rect& dest = view_.dest;
    // Black around the picture; a picture that covers the window leaves
    // nothing to clear.
    if (!texture_ || !unscaled() || dest.x != 0 || dest.y != 0 || dest.w != view_.windowWidth ||
        dest.h != view_.windowHeight) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (texture_ && ringTop_ == 0) {
        SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    } else if (texture_) {
        // The ring from the row that shows the view's top row down, then its
        // first rows below them (the ring turns only where nothing scales).
        const int width = view_.source.w, upper = view_.source.h - ringTop_;
        const SDL_Rect top{0, ringTop_, width, upper}, topDest{dest.x, dest.y, dest.w, upper};
        const SDL_Rect rest{0, 0, width, ringTop_}, restDest{dest.x, dest.y + upper, dest.w, ringTop_};
        SDL_RenderCopy(renderer_, texture_, &top, &topDest);
        SDL_RenderCopy(renderer_, texture_, &rest, &restDest);
    }
    SDL_RenderPresent(renderer_);
}

}  // namespace platform::sdl
