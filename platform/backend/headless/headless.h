// The headless backend: a screen in memory, a virtual clock and scripted
// input, for tests, snapshots and machines without a display.
//
// The clock is virtual, so that a run is fast and the same on every machine:
// time stands still while the program computes. A wait for input jumps to
// the next scripted event or by the wait's timeout (a yield of PeekMessage
// moves 1 ms), and a wait for the display's refresh moves to the next
// 1/60 s boundary. Nothing else moves it.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "backend/backend.h"
#include "backend/scripted_run.h"
#include "backend/headless/events.h"

namespace platform {

struct HeadlessOptions {
    int width = 640, height = 480;  // 1 to 16384 each
    DisplayKind display = DisplayKind::palette256;
    std::optional<int64_t> startTimeMs;  // the wall clock at the start; the host's time when absent
    std::optional<int64_t> runForMs;     // the run ends at this virtual time, as a key press would
    std::string snapshot;                // the screen just before the end, as PNG
    HeadlessScript script;
    // A picture export: each time the program sets a timer, having finished
    // what it shows, the screen is written as the next picture, to
    // exportFile itself when one is asked for, else FILE-1.png, FILE-2.png,
    // ...; the run ends once exportFrames are written. 0: no export.
    std::string exportFile;
    int exportFrames = 0;
    uint32_t tickStart = 0;  // the tick count at the start
    int scale = 1;           // the screen's scale (Screen::scale), 1 to 4
};

class HeadlessBackend : public Backend, public ScriptedRun {
public:
    explicit HeadlessBackend(HeadlessOptions options = {});

    Screen& screen() override { return screen_; }
    uint32_t tickCount() override;
    int64_t wallClockMs() override;
    bool nextInput(InputEvent& event) override;
    bool waitForInput(uint32_t timeoutMs) override;
    void waitForRefresh() override;
    void cursorPosition(int& x, int& y) override;
    void setCursorVisible(bool visible) override { cursorVisible_ = visible; }
    ScriptedRun* scriptedRun() override { return this; }
    void timerSet() override;
    // Nothing of the screen is written from now on, neither the snapshot of
    // --snapshot nor the script's.
    void discardCaptures() override { snapshotsSkipped_ = true; }
    // Writes "message box: CAPTION: TEXT" to standard error and, at the next
    // refresh (the box has painted by then), presses the box's button that
    // the script's next answer names (a click in its middle), or Enter for
    // the default button when no answer is left.
    int answerMessageBox(const MessageBoxShown& box) override;
    void beep(unsigned) override {}

    // ----- for the start-up and for tests

    // Writes what is still to be written when the program has ended: the
    // snapshot of --snapshot (unless the run's end wrote it already) and
    // every scripted snapshot whose time has not come. False when any
    // snapshot of the run could not be written; `error` says which.
    bool finish(std::string& error);

    // Virtual milliseconds since the start.
    int64_t elapsedMs() const { return now_ / unitsPerMs; }
    // Lets virtual time pass, as a wait without input would.
    void advance(uint32_t ms) { advanceTo(now_ + static_cast<int64_t>(ms) * unitsPerMs); }
    // From now on the tick count runs on from `tick` (to see it wrap).
    void setTickCount(uint32_t tick);
    // Input as if the user gave it now.
    void queueInput(const InputEvent& event) { pending_.push_back(event); }
    void addAnswer(int button) { script_.answers.push_back(button); }
    bool cursorVisible() const { return cursorVisible_; }
    // How many times the display has refreshed.
    uint64_t refreshes() const { return refreshes_; }
    // True once the run's end (--run-for) has come.
    bool ended() const { return ended_; }
    bool inputOver() const override { return ended_ && pending_.empty() && !answer_; }

private:
    // The clock counts sixtieths of a millisecond, so that both a millisecond
    // and a refresh (1/60 s) are whole numbers of units.
    static constexpr int64_t unitsPerMs = 60;
    static constexpr int64_t unitsPerRefresh = 1000;

    // Moves the clock to `target` (never back), carrying out every scripted
    // event whose time it reaches, and the run's end.
    void advanceTo(int64_t target);
    void carryOut(const ScriptedEvent& event);
    void pressKey(uint16_t key, char character, unsigned modifiers, bool untypable = false);
    void moveCursorTo(int x, int y);
    void clickAt(int x, int y, int button);
    void endRun();
    void snapshot(const std::string& file);
    // What is written at the run's end and not yet: the scripted snapshots
    // still to come, the snapshot of --snapshot, the export's last picture;
    // once, where the program would wait for ever, or as it has ended.
    void captureTheEnd();
    bool endCaptured_ = false;
    // The export's next picture, and the end of the run after the last.
    void exportPicture();
    // The file of export picture n, counted from 1.
    std::string exportFileName(int n) const;
    // The time of the next scripted input or of the end, -1 when none.
    int64_t nextArrival() const;

    Screen screen_;
    HeadlessScript script_;
    size_t nextEvent_ = 0;
    size_t nextAnswer_ = 0;
    // The answer of the box that is up, given at its time: a click in the
    // middle of a button, or Enter (no button).
    struct Answer {
        int64_t at = 0;  // units
        std::optional<ScreenRect> button;
    };
    std::optional<Answer> answer_;
    void giveAnswer();
    std::optional<int64_t> endAt_;  // units
    std::string endSnapshot_;
    bool ended_ = false;
    bool endSnapshotWritten_ = false;
    bool snapshotsSkipped_ = false;

    int64_t now_ = 0;  // units since the start
    int64_t startWallMs_ = 0;
    uint32_t tickBase_ = 0;  // the tick count at now_ == 0

    std::deque<InputEvent> pending_;
    int cursorX_ = 0, cursorY_ = 0;
    bool cursorVisible_ = true;
    uint64_t refreshes_ = 0;
    std::string snapshotErrors_;

    std::string exportFile_;
    int exportFrames_ = 0;
    int exported_ = 0;
    uint64_t exportedVersion_ = 0;
    int64_t exportDeadline_ = 0;  // units: a run without a new picture by then ends
    bool exportStalled_ = false;
};

}  // namespace platform
