// A saver over each monitor (--monitors=each): each monitor a picture of its
// own, made and timed on its own by a copy of the saver of its own. The
// saver that was started (the leader) is full screen on the primary
// monitor; as it appears it starts a follower for every other monitor: the
// same program with the same command line and --follower=N, connected to it
// by a socket on the follower's standard input (each_monitor_connection.h).
// A follower only shows (it takes neither the single-copy lock nor a
// password); whatever input its window gets goes to the leader, which takes
// it as its own. So input on any monitor ends them all, and a protected
// saver asks for its password once, on the primary monitor. When the
// leader ends, its ends of the sockets close with it, however it ended, and
// each follower asks its program to close.
//
// Each copy is a full screen of one monitor (full_screen.cpp) with its role
// in it: the leader's (each_monitor_leader.cpp) or a follower's
// (each_monitor_follower.cpp).
#pragma once

#include <SDL.h>

#include <memory>

#include "backend/sdl/run_state.h"

namespace platform::sdl {

// A copy's role beside the full screen that it shows through.
class EachMonitorRole {
public:
    virtual ~EachMonitorRole() = default;
    // The full screen has appeared.
    virtual void shown() = 0;
    // One of SDL's events, before the full screen's: true when it was the
    // role's alone (the news of its connections).
    virtual bool event(const SDL_Event& event) = 0;
    // After SDL's events have become input (RunState::input), before the
    // program takes any.
    virtual void inputTaken() = 0;
};

// The leader's role: as the full screen appears, a follower for every
// other monitor, whose input it takes as its own.
std::unique_ptr<EachMonitorRole> LeaderRole(RunState& run);

}  // namespace platform::sdl
