// The check that the screen is whole: after any step of a program, what the
// screen shows must be what painting every window again from nothing shows,
// and each window's visible pixels must be those of the window painted
// alone. A pixel that a window left behind when it went or moved, or that
// a window beneath painted over one above it, fails one or both.
//
// Repainting from nothing: the desktop everywhere, then every window
// invalidated and painted, from the bottom of the stacking order up (a
// parent before its children, the lowest child first), each clipped by the
// windows above it as always.
//
// A window painted alone: every other window hidden but its ancestors (its
// children too), the screen cleared to black and the window painted, then
// cleared to white and painted again; the pixels that came out the same
// both times are the ones it paints. Laid over the desktop in the same
// order, these pictures make the screen as each window alone would have it.
//
// The check runs inside the program, between its steps, where it waits for
// input: the headless backend below calls it there. It leaves the screen
// repainted from nothing (with the outline of a window being moved over it,
// if there is one).
#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "backend/headless/headless.h"
#include "user/state.h"

namespace repaint_check {

using platform::ScreenRect;
namespace user = platform::user;

// The shown windows in the order that painting from nothing takes.
inline void PaintOrder(HWND hwnd, std::vector<HWND>& out) {
    const user::Window* w = user::WindowOf(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return;
    out.push_back(hwnd);
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) PaintOrder(*it, out);
}

inline std::vector<HWND> PaintOrder() {
    std::vector<HWND> order;
    const std::vector<HWND> tops = user::State().topLevel;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const user::Window* w = user::WindowOf(*it);
        if (w && !(w->style & WS_CHILD)) PaintOrder(*it, order);
    }
    return order;
}

// Paints the window and what it holds, as far as they need it.
inline void PaintNow(HWND hwnd) {
    user::Window* w = user::WindowOf(hwnd);
    if (!w || !user::IsShown(*w)) return;
    if (w->frameDirty) user::PaintFrame(hwnd);
    if ((w = user::WindowOf(hwnd)) && !w->update.empty()) SendMessage(hwnd, WM_PAINT, 0, 0);
}

inline std::vector<uint32_t> Pixels(const platform::Screen& screen) {
    std::vector<uint32_t> out;
    screen.toRgb(out);
    return out;
}

inline void Clear(platform::Screen& screen, bool white) {
    for (int y = 0; y < screen.height(); ++y) {
        if (screen.kind() == platform::DisplayKind::truecolor)
            std::fill_n(screen.rgbRow(y), screen.width(), white ? 0xFFFFFFu : 0u);
        else
            std::fill_n(screen.indexRow(y), screen.width(),
                        white ? (screen.kind() == platform::DisplayKind::colors16 ? 15 : 255) : 0);
    }
    screen.markChanged(ScreenRect{0, 0, screen.width(), screen.height()});
}

// What the window paints alone: the picture, and which pixels it paints.
struct Alone {
    std::vector<uint32_t> picture;
    std::vector<bool> painted;
};

inline Alone PaintAlone(platform::Screen& screen, HWND hwnd) {
    auto& windows = user::State().windows;
    // Everything hidden but the window and its ancestors.
    std::vector<HWND> chain;
    for (HWND at = hwnd; user::WindowOf(at);) {
        chain.push_back(at);
        const user::Window* w = user::WindowOf(at);
        if (!(w->style & WS_CHILD)) break;
        at = w->parent;
    }
    std::vector<std::pair<HWND, DWORD>> styles;
    for (auto& [h, w] : windows) {
        styles.emplace_back(h, w->style);
        if (std::find(chain.begin(), chain.end(), h) == chain.end()) w->style &= ~WS_VISIBLE;
    }
    Alone alone;
    std::vector<uint32_t> onBlack;
    for (bool white : {false, true}) {
        Clear(screen, white);
        user::InvalidateWhole(hwnd, true);
        user::MarkFrameDirty(hwnd);
        PaintNow(hwnd);
        (white ? alone.picture : onBlack) = Pixels(screen);
    }
    alone.painted.resize(onBlack.size());
    for (size_t i = 0; i < onBlack.size(); ++i) alone.painted[i] = onBlack[i] == alone.picture[i];
    for (auto& [h, style] : styles)
        if (user::Window* w = user::WindowOf(h)) w->style = style;
    return alone;
}

inline std::string NameOf(HWND hwnd) {
    if (hwnd == 0) return "the desktop";
    const user::Window* w = user::WindowOf(hwnd);
    if (!w) return "a window that has gone";
    std::ostringstream out;
    out << (w->cls ? w->cls->name : std::string("?"));
    if (w->style & WS_CHILD) out << " " << static_cast<int>(w->menu);
    if (!w->text.empty()) out << " \"" << w->text << "\"";
    return out.str();
}

// The pixels of `a` and `b` that differ, told by the window each belongs to:
// how many, and where.
inline std::string Differences(const char* what, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b,
                               const std::vector<HWND>& owner, int width) {
    struct Fault {
        HWND hwnd;
        long count = 0;
        ScreenRect box;
    };
    std::vector<Fault> faults;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const int x = static_cast<int>(i % static_cast<size_t>(width)),
                  y = static_cast<int>(i / static_cast<size_t>(width));
        auto it = std::find_if(faults.begin(), faults.end(), [&](const Fault& f) { return f.hwnd == owner[i]; });
        if (it == faults.end()) {
            faults.push_back(Fault{owner[i], 0, ScreenRect{x, y, x + 1, y + 1}});
            it = faults.end() - 1;
        }
        ++it->count;
        it->box = ScreenRect{std::min(it->box.left, x), std::min(it->box.top, y), std::max(it->box.right, x + 1),
                             std::max(it->box.bottom, y + 1)};
    }
    std::ostringstream out;
    for (const Fault& f : faults)
        out << what << ": " << f.count << " pixels of " << NameOf(f.hwnd) << " in (" << f.box.left << ", " << f.box.top
            << ")-(" << f.box.right << ", " << f.box.bottom << ")\n";
    return out.str();
}

// Both checks on the screen as it stands; what failed, or nothing.
inline std::string Check() {
    platform::Backend* backend = platform::TheBackend();
    if (!backend) return {};
    platform::Screen& screen = backend->screen();
    const ScreenRect all{0, 0, screen.width(), screen.height()};
    // The outline of a move lies over what the windows show, and is put
    // back over the screen painted again.
    ScreenRect outline;
    const bool moving = user::MoveOutlineShown(outline);
    if (moving) user::ToggleMoveOutline();
    const std::vector<uint32_t> shown = Pixels(screen);
    const std::vector<HWND> order = PaintOrder();

    // Each window alone, laid over the desktop.
    screen.restoreDesktop(all);
    std::vector<uint32_t> composed = Pixels(screen);
    std::vector<HWND> owner(composed.size(), 0);
    for (HWND hwnd : order) {
        const Alone alone = PaintAlone(screen, hwnd);
        for (size_t i = 0; i < composed.size(); ++i) {
            if (!alone.painted[i]) continue;
            composed[i] = alone.picture[i];
            owner[i] = hwnd;
        }
    }

    // Every window from nothing.
    screen.restoreDesktop(all);
    for (HWND hwnd : order) {
        user::InvalidateWhole(hwnd, true);
        user::MarkFrameDirty(hwnd);
    }
    for (HWND hwnd : order) PaintNow(hwnd);
    const std::vector<uint32_t> repainted = Pixels(screen);
    if (moving) user::ToggleMoveOutline();
    return Differences("not as painted again from nothing", shown, repainted, owner, screen.width()) +
           Differences("not as the window painted alone", shown, composed, owner, screen.width());
}

// A headless backend that runs the check each time the program has taken
// input or shown something new and waits for more: after every step of a
// script. A wait of PeekMessage (its yield of 1 ms) is not one: a program
// that polls is in the middle of a step, its picture half drawn.
class CheckingBackend : public platform::HeadlessBackend {
public:
    explicit CheckingBackend(platform::HeadlessOptions options) : HeadlessBackend(std::move(options)) {}

    bool nextInput(platform::InputEvent& event) override {
        const bool got = HeadlessBackend::nextInput(event);
        inputSince_ = inputSince_ || got;
        return got;
    }

    bool waitForInput(uint32_t timeoutMs) override {
        if (!checking_ && timeoutMs != 1 && (inputSince_ || screen().version() != checkedVersion_)) {
            checking_ = true;
            const std::string faults = Check();
            ++checks_;
            if (!faults.empty()) faults_ += "after " + std::to_string(elapsedMs()) + " ms:\n" + faults;
            checking_ = false;
            inputSince_ = false;
            checkedVersion_ = screen().version();
        }
        return HeadlessBackend::waitForInput(timeoutMs);
    }

    // What the checks found, "" when every one held.
    const std::string& faults() const { return faults_; }
    int checks() const { return checks_; }

private:
    bool checking_ = false;
    bool inputSince_ = false;
    uint64_t checkedVersion_ = ~uint64_t{0};
    std::string faults_;
    int checks_ = 0;
};

}  // namespace repaint_check
