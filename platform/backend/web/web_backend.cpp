// The screen in a web page. The page's side (the canvas, its events, its
// animation frames and its storage) is selvane_glue.js; this side keeps the
// screen model, turns it into the canvas's pixels at each refresh, and
// sleeps in the page while the program waits.
//
// The page keeps the screen's rows in a canvas used as a ring, which turns
// when the screen's rows moved (a scroll), so that a refresh converts only
// the rows that came in or were written; the ring is drawn to the page's
// canvas in two pieces. A page that nobody sees (document.hidden: a tab in
// the background, a minimized window) draws nothing: the refresh waits
// until it is seen again, which holds the program's pace as for a held
// picture, and then shows the current picture at once.
#include "backend/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <chrono>
#include <vector>

#include "backend/code_page.h"
#include "backend/input_queue.h"
#include "backend/row_ring.h"
#include "backend/scripted_run.h"
#include "backend/wall_clock.h"

extern "C" {
// The canvas, `width` x `height` of the screen's pixels (0: the size of the
// page's window in them); the size it took in size[0], size[1], and the
// screen's dots per inch in size[2] (96 times the page's device pixel ratio).
void selvane_web_open(int width, int height, int backdropRgb, int32_t* size);
// The canvas at the whole window's size again, after the window's size or
// its pixel ratio changed: the same three in size[0..2].
void selvane_web_resize(int32_t* size);
// The next input of the page into event[0..5] (kind, x, y, button, key,
// character); 0 when none waits.
int selvane_web_take_input(int32_t* event);
// Sleeps in the page until input comes, timeoutMs have passed (-1: no
// limit), or, with `frame`, the next animation frame; 1 when the frame woke it.
int selvane_web_wait(int timeoutMs, int frame);
// Rows [top, bottom) of the RGBA pixels (width x height, the ring's rows)
// into the same rows of the page's ring.
void selvane_web_put(const uint32_t* rgba, int width, int height, int top, int bottom);
// The screen's rows [top, bottom) from the ring, whose row ringTop shows the
// screen's top row, to the page's canvas.
void selvane_web_show(int ringTop, int top, int bottom);
// 1 while nobody sees the page (document.hidden); a wait of the page ends
// when that changes.
int selvane_web_hidden(void);
void selvane_web_set_cursor(int visible);
void selvane_web_beep(void);
// The files of the Windows directory that changed since, into the page's storage.
void selvane_web_persist(void);
// The program has ended.
void selvane_web_ended(void);
}

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Rows to convert that lie at most this many rows apart go to the page in
// one piece, with the rows between them.
constexpr int joinRows = 16;
// The refreshes come with the page's animation frames, but never more than
// one in 3/4 of the period of 60 Hz, and at the latest a period after the
// one before: a page that gets no frames (a tab in the background, a
// browser's virtual time) still shows the program's pictures.
constexpr auto refreshPeriod = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
constexpr auto earliestFrame = refreshPeriod * 3 / 4;

// The kinds of input as the glue numbers them.
enum GlueInput {
    glueMove = 1,
    glueDown,
    glueUp,
    glueKeyDown,
    glueKeyUp,
    glueFocusLost,
    glueFocusGained,
    glueClose,
    glueResized  // the window's new size in x, y, its dots per inch in button
};

// A canvas pixel: red, green, blue, alpha in memory order.
uint32_t CanvasPixel(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | (uint32_t(blue) << 16) | (uint32_t(green) << 8) | red;
}

class WebBackend final : public Backend, public ScriptedRun {
public:
    bool open(const WebOptions& options, std::string& error);

    Screen& screen() override { return *screen_; }
    uint32_t tickCount() override;
    int64_t wallClockMs() override;
    bool nextInput(InputEvent& event) override;
    bool waitForInput(uint32_t timeoutMs) override;
    void waitForRefresh() override;
    void cursorPosition(int& x, int& y) override {
        x = cursorX_;
        y = cursorY_;
    }
    void setCursorVisible(bool visible) override { selvane_web_set_cursor(visible ? 1 : 0); }
    void beep(unsigned) override { selvane_web_beep(); }
    // The page's own tests drive the program: they find its controls
    // through the run's locator. The user at the page answers every box.
    ScriptedRun* scriptedRun() override { return this; }
    int answerMessageBox(const MessageBoxShown&) override { return 0; }
    bool inputOver() const override { return false; }

    // The window took a new size: the program ended for it, and runs again
    // at that size.
    bool takeNewSize() override;

    void ended();

    // For the page's tests: the rows of the ring that do not show what the
    // screen's rows showed at the last refresh (the rows written since aside).
    int ringRowsWrong() const;

private:
    // A screen model of `width` x `height` at the scale for `dpi`, showing
    // the backdrop, and nothing of it on the canvas yet.
    bool makeScreen(DisplayKind kind, int width, int height, int dpi, std::string& error);
    // The page's waiting input, into the queue.
    void takeInput();
    bool refreshPending() const { return screen_->version() != shownVersion_; }
    // Shows what changed on the canvas and tells the screen model.
    void refresh();
    // The screen's rows [top, bottom) into the ring's pixels, and to the page's ring.
    void convertRows(int top, int bottom);
    // Screen row y as the canvas's pixels, into `out`.
    void convertRow(int y, uint32_t* out) const;

    std::unique_ptr<Screen> screen_;
    std::vector<uint32_t> pixels_;  // the ring's pixels, row after row
    int ringTop_ = 0;               // the ring's row that shows the screen's top row
    std::array<uint32_t, 256> colours_{};
    bool presented_ = false;
    uint64_t shownVersion_ = 0;
    InputQueue input_;
    int cursorX_ = 0, cursorY_ = 0;
    Clock::time_point start_ = Clock::now();
    WallClock wallClock_;
    Clock::time_point refreshDue_ = Clock::now();
    Clock::time_point frameFrom_ = Clock::now();  // an animation frame before this is too early
    bool resized_ = false;                        // the program was asked to end for a new size
};

bool WebBackend::open(const WebOptions& options, std::string& error) {
    int32_t size[3] = {0, 0, 0};
    // The page shows the backdrop the first picture grows on.
    selvane_web_open(options.width, options.height, static_cast<int>(Screen::backdropRgb), size);
    wallClock_.start(options.startTimeMs);
    // A page cannot ask where the pointer is: until its first event the
    // pointer is off the screen, so that the saver takes its first position
    // from a real one and a small first move does not end it.
    cursorX_ = -1;
    cursorY_ = -1;
    return makeScreen(options.display, size[0], size[1], size[2], error);
}

bool WebBackend::makeScreen(DisplayKind kind, int width, int height, int dpi, std::string& error) {
    if (!Screen::sizeFits("the page", width, height, error)) return false;
    screen_ = std::make_unique<Screen>(kind, width, height);
    // Text, and the dialogs that follow it, as large on a high-DPI screen
    // as on an ordinary one, as in the other builds.
    screen_->setScale(Screen::scaleForDpi(static_cast<float>(dpi)));
    screen_->paintBackdrop();
    pixels_.assign(static_cast<size_t>(width) * height, 0);
    ringTop_ = 0;
    colours_ = {};
    presented_ = false;
    shownVersion_ = 0;
    return true;
}

bool WebBackend::takeNewSize() {
    if (!resized_) return false;
    resized_ = false;
    input_.clear();
    int32_t size[3] = {0, 0, 0};
    selvane_web_resize(size);
    std::string error;
    if (!makeScreen(screen_->kind(), size[0], size[1], size[2], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    // The page may have moved under the pointer (a window resized from its
    // left edge, a page gone full screen): where the pointer is is known
    // again from its next event, as at the start.
    cursorX_ = -1;
    cursorY_ = -1;
    return true;
}

uint32_t WebBackend::tickCount() {
    return static_cast<uint32_t>(std::chrono::duration_cast<milliseconds>(Clock::now() - start_).count());
}

int64_t WebBackend::wallClockMs() { return wallClock_.nowMs(); }

void WebBackend::takeInput() {
    int32_t e[6];
    while (selvane_web_take_input(e)) {
        InputEvent event;
        event.x = std::clamp(e[1], 0, screen_->width() - 1);
        event.y = std::clamp(e[2], 0, screen_->height() - 1);
        switch (e[0]) {
        case glueMove: event.kind = InputEvent::Kind::mouseMove; break;
        case glueDown: event.kind = InputEvent::Kind::buttonDown; break;
        case glueUp: event.kind = InputEvent::Kind::buttonUp; break;
        case glueKeyDown: event.kind = InputEvent::Kind::keyDown; break;
        case glueKeyUp: event.kind = InputEvent::Kind::keyUp; break;
        case glueFocusLost: event.kind = InputEvent::Kind::focusLost; break;
        case glueFocusGained: event.kind = InputEvent::Kind::focusGained; break;
        case glueClose: event.kind = InputEvent::Kind::closeRequested; break;
        case glueResized:
            // Once: the program closes as for any close, and the start-up
            // runs it again at the new size (takeNewSize).
            if (resized_ || (e[1] == screen_->width() && e[2] == screen_->height() &&
                             Screen::scaleForDpi(static_cast<float>(e[3])) == screen_->scale()))
                continue;
            resized_ = true;
            event.kind = InputEvent::Kind::closeRequested;
            break;
        default: continue;
        }
        const bool pointer = e[0] == glueMove || e[0] == glueDown || e[0] == glueUp;
        if (pointer) {
            cursorX_ = event.x;
            cursorY_ = event.y;
        } else {
            event.x = cursorX_;
            event.y = cursorY_;
        }
        event.button = std::clamp(e[3], 0, 2);
        event.key = static_cast<uint16_t>(e[4]);
        // A key's character comes as a code point; the control characters
        // are the code page's own.
        if (e[0] == glueKeyDown && e[5] >= 0x20)
            SetTyped(event, static_cast<char32_t>(e[5]));
        else
            event.character = static_cast<char>(e[5]);
        input_.push(event);
    }
}

bool WebBackend::nextInput(InputEvent& event) {
    if (input_.empty()) takeInput();
    return input_.take(event);
}

bool WebBackend::waitForInput(uint32_t timeoutMs) {
    const bool forever = timeoutMs == waitForever;
    const auto deadline = Clock::now() + milliseconds(forever ? 0 : timeoutMs);
    // What the program wrote meanwhile is kept before it sleeps.
    selvane_web_persist();
    for (;;) {
        takeInput();
        if (!input_.empty()) return true;
        const auto now = Clock::now();
        // What a hidden page would show waits until it is seen again.
        const bool pending = refreshPending() && !selvane_web_hidden();
        if (pending && now >= refreshDue_) {
            refresh();
            continue;
        }
        if (!forever && now >= deadline) return true;
        // Something changed: the next animation frame shows it, or the
        // time of the next refresh.
        std::optional<Clock::time_point> until;
        if (!forever) until = deadline;
        if (pending) until = until ? std::min(*until, refreshDue_) : refreshDue_;
        // Rounded up, so that the wait does not end just short of its time.
        const int ms = until ? static_cast<int>(
                                   std::min<int64_t>(std::chrono::ceil<milliseconds>(*until - now).count(), INT32_MAX))
                             : -1;
        if (selvane_web_wait(ms, pending ? 1 : 0) && Clock::now() >= frameFrom_) refresh();
    }
}

void WebBackend::waitForRefresh() {
    // Input that comes meanwhile waits for the program.
    for (;;) {
        takeInput();
        // Nobody sees the page: no refresh until somebody does.
        if (selvane_web_hidden()) {
            selvane_web_wait(-1, 0);
            continue;
        }
        const auto now = Clock::now();
        if (now >= refreshDue_) break;
        const int ms = static_cast<int>(std::chrono::ceil<milliseconds>(refreshDue_ - now).count());
        if (selvane_web_wait(ms, 1) && Clock::now() >= frameFrom_) break;
    }
    refresh();
}

void WebBackend::convertRow(int y, uint32_t* out) const {
    const Screen& s = *screen_;
    const int width = s.width();
    if (s.kind() == DisplayKind::truecolor) {
        const uint32_t* in = s.rgbRow(y);
        for (int x = 0; x < width; ++x) out[x] = CanvasPixel(uint8_t(in[x] >> 16), uint8_t(in[x] >> 8), uint8_t(in[x]));
    } else {
        const uint8_t* in = s.indexRow(y);
        for (int x = 0; x < width; ++x) out[x] = colours_[in[x]];
    }
}

void WebBackend::convertRows(int top, int bottom) {
    const int width = screen_->width(), height = screen_->height();
    ForEachRingPiece(ringTop_, height, top, bottom, [&](int from, int to, int at) {
        for (int y = from; y < to; ++y) convertRow(y, &pixels_[static_cast<size_t>(at + y - from) * width]);
        selvane_web_put(pixels_.data(), width, height, at, at + to - from);
    });
}

int WebBackend::ringRowsWrong() const {
    const Screen& s = *screen_;
    const int width = s.width(), height = s.height();
    std::vector<uint32_t> row(static_cast<size_t>(width));
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
        if (s.writtenSinceRefresh(y, 0, width)) continue;
        convertRow(y, row.data());
        const int at = (ringTop_ + s.heldRow(y)) % height;
        wrong += !std::equal(row.begin(), row.end(), pixels_.begin() + static_cast<ptrdiff_t>(at) * width);
    }
    return wrong;
}

void WebBackend::refresh() {
    const Screen& s = *screen_;
    const int height = s.height();
    bool all = !presented_;
    if (s.kind() != DisplayKind::truecolor) {
        // A change of the palette changes every pixel of its colours.
        std::array<uint32_t, 256> colours;
        const auto& palette = s.systemPalette();
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = CanvasPixel(palette[i].red, palette[i].green, palette[i].blue);
        if (colours != colours_) {
            colours_ = colours;
            all = true;
        }
    }
    int top = height, bottom = 0;  // the rows that the canvas shows anew
    if (all) {
        convertRows(0, height);
        top = 0;
        bottom = height;
    } else {
        const RingPart part{0, 0, s.width(), height};
        const int by = RingTurn(s, part);
        ringTop_ = TurnedRingTop(ringTop_, by, height);
        if (by != 0) {
            top = 0;
            bottom = height;
        }
        ForEachRingRun(s, part, by, joinRows, [&](int first, int last) {
            convertRows(first, last);
            top = std::min(top, first);
            bottom = std::max(bottom, last);
        });
    }
    if (top < bottom) selvane_web_show(ringTop_, top, bottom);
    presented_ = true;
    shownVersion_ = screen_->version();
    screen_->refreshed();
    const auto now = Clock::now();
    refreshDue_ = now + refreshPeriod;
    frameFrom_ = now + earliestFrame;
}

void WebBackend::ended() {
    // The last picture stays on the canvas.
    if (refreshPending()) refresh();
    selvane_web_persist();
    selvane_web_ended();
}

}  // namespace

std::unique_ptr<Backend> CreateWebBackend(const WebOptions& options, std::string& error) {
    auto backend = std::make_unique<WebBackend>();
    if (!backend->open(options, error)) return nullptr;
    return backend;
}

void EndWebRun(Backend& backend) { static_cast<WebBackend&>(backend).ended(); }

}  // namespace platform

// How many rows of the page's ring do not show what the screen showed at the
// last refresh (-1: no screen yet); the page compares its canvas with the ring.
extern "C" EMSCRIPTEN_KEEPALIVE int selvane_web_ring_rows_wrong() {
    platform::Backend* backend = platform::TheBackend();
    return backend ? static_cast<const platform::WebBackend&>(*backend).ringRowsWrong() : -1;
}

// Where a control with identifier `id` is on the canvas, for a page that
// drives the program (left, top, right, bottom); null when none is shown.
extern "C" EMSCRIPTEN_KEEPALIVE const int32_t* selvane_web_locate_control(int id) {
    static int32_t rect[4];
    platform::ScreenRect r;
    platform::Backend* backend = platform::TheBackend();
    platform::ScriptedRun* script = backend ? backend->scriptedRun() : nullptr;
    if (!script || !script->locateControl(id, r)) return nullptr;
    rect[0] = r.left;
    rect[1] = r.top;
    rect[2] = r.right;
    rect[3] = r.bottom;
    return rect;
}
