// Whether anybody can see what the program shows: a refresh that nobody can
// see is not drawn. A window is out of sight while
//   - the monitors are powered down: on X11 as the DPMS extension tells,
//     where the server has it (asked now and then, more often while off);
//   - on Wayland the compositor sends no frame callbacks for it (its output
//     is powered down, it is on a workspace not shown, minimized): a frame
//     asked with a present and still unanswered after a while;
//   - it is unmapped or minimized (SDL's window events, and on X11 the
//     X server's map and unmap of a host window);
//   - on X11 another window covers it whole, for the windows that others
//     may cover (the trial window, the host window; the full screen is on
//     top of every other, and a protected saver keeps it there).
// A window that missed a refresh is drawn whole when it is seen again, at
// the next refresh; one that missed none shows the changes since as usual.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>

namespace platform::sdl {

struct ScreenWindow;

class OutputsSeen {
public:
    using Clock = std::chrono::steady_clock;

    OutputsSeen();
    OutputsSeen(const OutputsSeen&) = delete;
    OutputsSeen& operator=(const OutputsSeen&) = delete;
    ~OutputsSeen();

    // Once SDL's video is open. `coverable`: the windows are ones that other
    // windows may cover. `report`: a line on standard error whenever nobody
    // sees the windows any more, and when somebody does again, with the
    // presents made so far; where there are several windows, the same for
    // each, with its own presents.
    void start(bool coverable, bool report);

    // One of SDL's events, before anything else sees it; true when it was
    // this watch's alone (the wake-up of a window seen again).
    bool event(const SDL_Event& event);
    // At every pump: the monitors' power, asked when it is time to, and the
    // watch of windows not met before.
    void poll(std::span<ScreenWindow> windows);
    // How often to look while the program waits, where nothing else would
    // tell that the windows are seen again (the monitors' power); none
    // where something does.
    std::optional<Clock::duration> pollInterval() const;

    // Whether somebody may see any of the windows now.
    bool anySeen(std::span<ScreenWindow> windows);

    // What a refresh draws of `win`: nothing (nobody sees it), the changes
    // since the last refresh, or the whole screen (it missed a refresh).
    enum class Draw { nothing, changes, whole };
    Draw drawOf(const ScreenWindow& win);
    // Just before `win` is presented.
    void presenting(const ScreenWindow& win);

    // Presents made so far, of all the windows.
    uint64_t presents() const { return presents_; }

    // Shared with the frame callback's listener.
    struct Window;

private:
    Window& windowOf(const ScreenWindow& win);
    bool seen(Window& window, Clock::time_point now) const;
    void watch(Window& window, const ScreenWindow& win);
    void askPower(const ScreenWindow& win);

    bool started_ = false;
    bool coverable_ = false;
    bool report_ = false;
    bool x11_ = false, wayland_ = false;
    Uint32 wakeEvent_ = 0;
    std::map<Uint32, std::unique_ptr<Window>> windows_;  // by SDL's window id
    // The monitors' power, on X11.
    bool powerKnown_ = false, powerCapable_ = false, powerOff_ = false;
    Clock::time_point nextPowerCheck_{};
    bool anySeen_ = true;
    uint64_t presents_ = 0;
};

}  // namespace platform::sdl
