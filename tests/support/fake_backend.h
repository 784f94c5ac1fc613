// A backend for tests and benchmarks that run the platform in their own
// process: a screen model of a chosen kind and size, a tick and a wall
// clock that only the test moves (or waits and refreshes, when asked), no
// input, and message boxes that are answered with OK.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "backend/backend.h"
#include "backend/scripted_run.h"

namespace test_support {

struct FakeDisplay {
    platform::DisplayKind kind = platform::DisplayKind::palette256;
    int width = 8, height = 6;
    uint32_t tick = 1000;   // the tick count at the start, in ms
    int64_t wallClock = 0;  // ms since 1970
    // A wait for input passes the time it was given (1 ms for a wait
    // without limit) and says input may still come; otherwise it returns at
    // once and says none ever will.
    bool waitsPassTime = false;
    uint32_t refreshMs = 0;  // what each refresh adds to the tick
};

class FakeBackend : public platform::Backend, public platform::ScriptedRun {
public:
    explicit FakeBackend(const FakeDisplay& display = {})
        : tick(display.tick),
          wallClock(display.wallClock),
          waitsPassTime_(display.waitsPassTime),
          refreshMs_(display.refreshMs),
          screen_(display.kind, display.width, display.height) {}

    platform::Screen& screen() override { return screen_; }
    uint32_t tickCount() override { return tick; }
    int64_t wallClockMs() override { return wallClock; }
    bool nextInput(platform::InputEvent&) override { return false; }
    bool waitForInput(uint32_t timeoutMs) override {
        if (!waitsPassTime_) return false;
        tick += timeoutMs == waitForever ? 1 : timeoutMs;
        return true;
    }
    void waitForRefresh() override {
        ++refreshes;
        tick += refreshMs_;
        screen_.refreshed();
    }
    void cursorPosition(int& x, int& y) override { x = y = 0; }
    void setCursorVisible(bool) override {}
    void beep(unsigned) override {}
    ScriptedRun* scriptedRun() override { return this; }
    int answerMessageBox(const platform::MessageBoxShown&) override { return IDOK; }
    bool inputOver() const override { return false; }

    uint32_t tick;
    int64_t wallClock;
    int refreshes = 0;

private:
    bool waitsPassTime_;
    uint32_t refreshMs_;
    platform::Screen screen_;
};

}  // namespace test_support
