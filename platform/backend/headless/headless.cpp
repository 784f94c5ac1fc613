#include "backend/headless/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <strings.h>
#include <windows.h>

#include "backend/code_page.h"
#include "backend/headless/png_capture.h"

namespace platform {

namespace {

// A scripted key press types a space: a key that every program reads as a
// plain key, with a character.
constexpr uint16_t scriptedKey = VK_SPACE;
constexpr char scriptedCharacter = ' ';

// How long of the run's time an export waits for the program's next
// picture: ten minutes, more than a picture of the largest screen takes.
constexpr int64_t exportPatienceMs = 10 * 60 * 1000;

// One line on standard error, whatever the text holds.
std::string OneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

}  // namespace

HeadlessBackend::HeadlessBackend(HeadlessOptions options)
    : screen_(options.display, options.width, options.height), script_(std::move(options.script)) {
    screen_.setScale(options.scale);
    screen_.paintBackdrop();
    startWallMs_ = options.startTimeMs ? *options.startTimeMs
                                       : std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::system_clock::now().time_since_epoch())
                                             .count();
    tickBase_ = options.tickStart;
    if (options.runForMs) endAt_ = std::max<int64_t>(0, *options.runForMs) * unitsPerMs;
    endSnapshot_ = options.snapshot;
    std::stable_sort(script_.events.begin(), script_.events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.timeMs < b.timeMs; });
    cursorX_ = screen_.width() / 2;
    cursorY_ = screen_.height() / 2;
    exportFile_ = std::move(options.exportFile);
    exportFrames_ = std::max(0, options.exportFrames);
    exportDeadline_ = exportPatienceMs * unitsPerMs;
}

// Drops a .png ending in any case before numbering: out.PNG gives out-2.png for n = 2. A name that
// is nothing but .png keeps it as its stem. A single picture takes the name exactly as given.
std::string HeadlessBackend::exportFileName(int n) const {
    if (exportFrames_ == 1) return exportFile_;
    std::string stem = exportFile_;
    const std::string extension = ".png";
    if (stem.size() > extension.size() &&
        strcasecmp(stem.c_str() + stem.size() - extension.size(), extension.c_str()) == 0)
        stem.resize(stem.size() - extension.size());
    return stem + "-" + std::to_string(n) + extension;
}

void HeadlessBackend::timerSet() {
    // A timer set again over a picture already written (a long hold goes
    // on) brings no new picture.
    if (exportFrames_ > 0 && exported_ < exportFrames_ && !exportStalled_ &&
        (exported_ == 0 || screen_.version() != exportedVersion_))
        exportPicture();
}

void HeadlessBackend::exportPicture() {
    const size_t errors = snapshotErrors_.size();
    snapshot(exportFileName(++exported_));
    // A picture that cannot be written (a full disk, a FIFO in its place)
    // ends the export there, with its message: the pictures written are
    // the first ones, without a gap.
    if (snapshotErrors_.size() != errors) exportFrames_ = exported_;
    exportedVersion_ = screen_.version();
    exportDeadline_ = now_ + exportPatienceMs * unitsPerMs;
    // The last picture is written: the program is asked to close, as the
    // user closes a window.
    if (exported_ == exportFrames_) {
        InputEvent close;
        close.kind = InputEvent::Kind::closeRequested;
        pending_.push_back(close);
    }
}

// Wraps modulo 2^32 as a tick count does: a base of 0xFFFFFFF0 gives 16 after 32 ms.
uint32_t HeadlessBackend::tickCount() { return tickBase_ + static_cast<uint32_t>(elapsedMs()); }

int64_t HeadlessBackend::wallClockMs() { return startWallMs_ + elapsedMs(); }

// Unsigned arithmetic makes this hold for a tick below the elapsed time too: tick 5 at 20 ms
// stores 2^32 - 15, and tickCount then adds 20 and wraps to 5.
void HeadlessBackend::setTickCount(uint32_t tick) { tickBase_ = tick - static_cast<uint32_t>(elapsedMs()); }

void HeadlessBackend::cursorPosition(int& x, int& y) {
    x = cursorX_;
    y = cursorY_;
}

bool HeadlessBackend::nextInput(InputEvent& event) {
    advanceTo(now_);  // whatever is due at this very time
    if (pending_.empty()) return false;
    event = pending_.front();
    pending_.pop_front();
    return true;
}

bool HeadlessBackend::waitForInput(uint32_t timeoutMs) {
    advanceTo(now_);
    if (!pending_.empty()) return true;
    int64_t arrival = nextArrival();
    if (timeoutMs == waitForever) {
        // Nothing scripted is left: a program waiting now would wait for
        // ever. It ends; what it shows now is what the run's end shows, before
        // its windows go.
        if (arrival < 0) {
            captureTheEnd();
            return false;
        }
        advanceTo(arrival);
        return true;
    }
    int64_t target = now_ + static_cast<int64_t>(timeoutMs) * unitsPerMs;
    if (arrival >= 0 && arrival < target) target = arrival;
    advanceTo(target);
    return true;
}

void HeadlessBackend::waitForRefresh() {
    // Goes to the next boundary even from exactly on one: 2500 units go to 3000, and 3000 go to
    // 4000. Script events on the way are carried out before the screen is told of the refresh.
    advanceTo((now_ / unitsPerRefresh + 1) * unitsPerRefresh);
    screen_.refreshed();
    ++refreshes_;
}

int64_t HeadlessBackend::nextArrival() const {
    if (answer_) return std::max(answer_->at, now_);
    if (ended_) return -1;
    for (size_t i = nextEvent_; i < script_.events.size(); ++i) {
        const ScriptedEvent& e = script_.events[i];
        if (e.kind == ScriptedEvent::Kind::snapshot) continue;
        int64_t at = e.timeMs * unitsPerMs;
        if (endAt_ && at > *endAt_) break;
        return std::max(at, now_);
    }
    if (endAt_) return std::max(*endAt_, now_);
    return -1;
}

void HeadlessBackend::advanceTo(int64_t target) {
    target = std::max(target, now_);
    for (;;) {
        // A box's answer comes before the scripted events of its time.
        if (answer_ && answer_->at <= target) {
            now_ = std::max(now_, answer_->at);
            giveAnswer();
            continue;
        }
        if (ended_ || nextEvent_ >= script_.events.size()) break;
        const ScriptedEvent& e = script_.events[nextEvent_];
        int64_t at = std::max(e.timeMs * unitsPerMs, now_);
        if (at > target || (endAt_ && at > *endAt_)) break;
        now_ = at;
        ++nextEvent_;
        carryOut(e);
    }
    if (!ended_ && endAt_ && *endAt_ <= target) {
        now_ = std::max(now_, *endAt_);
        endRun();
    }
    if (exportFrames_ > 0 && exported_ < exportFrames_ && !exportStalled_ && target >= exportDeadline_) {
        // The program has shown no new picture for long: it will not.
        exportStalled_ = true;
        InputEvent close;
        close.kind = InputEvent::Kind::closeRequested;
        pending_.push_back(close);
    }
    now_ = target;
}

void HeadlessBackend::carryOut(const ScriptedEvent& e) {
    InputEvent input;
    input.x = cursorX_;
    input.y = cursorY_;
    switch (e.kind) {
    case ScriptedEvent::Kind::move:
        cursorX_ = std::clamp(cursorX_ + e.dx, 0, screen_.width() - 1);
        cursorY_ = std::clamp(cursorY_ + e.dy, 0, screen_.height() - 1);
        input.kind = InputEvent::Kind::mouseMove;
        input.x = cursorX_;
        input.y = cursorY_;
        pending_.push_back(input);
        break;
    case ScriptedEvent::Kind::key:
        pressKey(e.key ? e.key : scriptedKey, e.key ? e.character : scriptedCharacter, e.modifiers);
        break;
    case ScriptedEvent::Kind::type:
        for (char32_t c : TypedCharacters(e.text)) {
            InputEvent typed;
            SetTyped(typed, c);
            pressKey(KeyForCharacter(typed.character), typed.character, 0, typed.untypable);
        }
        break;
    case ScriptedEvent::Kind::click:
        if (e.at) {
            cursorX_ = std::clamp(e.x, 0, screen_.width() - 1);
            cursorY_ = std::clamp(e.y, 0, screen_.height() - 1);
            input.kind = InputEvent::Kind::mouseMove;
            input.x = cursorX_;
            input.y = cursorY_;
            pending_.push_back(input);
        }
        input.kind = InputEvent::Kind::buttonDown;
        input.button = e.button;
        pending_.push_back(input);
        input.kind = InputEvent::Kind::buttonUp;
        pending_.push_back(input);
        break;
    case ScriptedEvent::Kind::clickId: {
        ScreenRect r;
        if (!locateControl(e.id, r)) {
            std::fprintf(stderr, "events: line %d: no control %d is shown to click\n", e.line, e.id);
            break;
        }
        clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
        break;
    }
    case ScriptedEvent::Kind::moveTo:
    case ScriptedEvent::Kind::press:
    case ScriptedEvent::Kind::release:
        moveCursorTo(e.x, e.y);
        if (e.kind != ScriptedEvent::Kind::moveTo) {
            input.kind = e.kind == ScriptedEvent::Kind::press ? InputEvent::Kind::buttonDown
                                                              : InputEvent::Kind::buttonUp;
            input.x = cursorX_;
            input.y = cursorY_;
            input.button = e.button;
            pending_.push_back(input);
        }
        break;
    case ScriptedEvent::Kind::snapshot: snapshot(e.file); break;
    }
}

void HeadlessBackend::moveCursorTo(int x, int y) {
    cursorX_ = std::clamp(x, 0, screen_.width() - 1);
    cursorY_ = std::clamp(y, 0, screen_.height() - 1);
    InputEvent input;
    input.kind = InputEvent::Kind::mouseMove;
    input.x = cursorX_;
    input.y = cursorY_;
    pending_.push_back(input);
}

void HeadlessBackend::clickAt(int x, int y, int button) {
    moveCursorTo(x, y);
    InputEvent input;
    input.x = cursorX_;
    input.y = cursorY_;
    input.button = button;
    input.kind = InputEvent::Kind::buttonDown;
    pending_.push_back(input);
    input.kind = InputEvent::Kind::buttonUp;
    pending_.push_back(input);
}

void HeadlessBackend::pressKey(uint16_t key, char character, unsigned modifiers, bool untypable) {
    static constexpr struct {
        unsigned flag;
        uint16_t key;
    } modifierKeys[] = {{modifierShift, VK_SHIFT}, {modifierControl, VK_CONTROL}, {modifierAlt, VK_MENU}};
    InputEvent input;
    input.x = cursorX_;
    input.y = cursorY_;
    for (const auto& m : modifierKeys) {
        if (!(modifiers & m.flag)) continue;
        input.kind = InputEvent::Kind::keyDown;
        input.key = m.key;
        pending_.push_back(input);
    }
    input.kind = InputEvent::Kind::keyDown;
    input.key = key;
    input.character = character;
    input.untypable = untypable;
    pending_.push_back(input);
    input.kind = InputEvent::Kind::keyUp;
    input.untypable = false;
    pending_.push_back(input);
    input.character = 0;
    for (const auto& m : modifierKeys) {
        if (!(modifiers & m.flag)) continue;
        input.kind = InputEvent::Kind::keyUp;
        input.key = m.key;
        pending_.push_back(input);
    }
}

void HeadlessBackend::endRun() {
    // From here nextArrival finds nothing and advanceTo leaves the rest of the script alone, so
    // once the key is read a wait without timeout returns false.
    ended_ = true;
    // The screen as it stands at the end, before the program hears the key.
    if (!endSnapshot_.empty()) {
        snapshot(endSnapshot_);
        endSnapshotWritten_ = true;
    }
    // An event with key 0, which carryOut turns into the default space.
    ScriptedEvent key;
    key.kind = ScriptedEvent::Kind::key;
    carryOut(key);
}

// A failure is printed at once and kept, one per line, for finish; the run goes on. After
// discardCaptures this does nothing and records no error.
void HeadlessBackend::snapshot(const std::string& file) {
    if (snapshotsSkipped_) return;
    std::string error;
    if (WriteScreenPng(screen_, file, error)) return;
    std::fprintf(stderr, "%s\n", error.c_str());
    snapshotErrors_ += (snapshotErrors_.empty() ? "" : "\n") + error;
}

void HeadlessBackend::captureTheEnd() {
    if (endCaptured_) return;
    endCaptured_ = true;
    // The screen will not change again before the program ends: the
    // snapshots still to come show it as it is.
    while (!ended_ && nextEvent_ < script_.events.size()) {
        const ScriptedEvent& e = script_.events[nextEvent_++];
        if (e.kind == ScriptedEvent::Kind::snapshot) snapshot(e.file);
    }
    if (!endSnapshotWritten_ && !endSnapshot_.empty()) {
        snapshot(endSnapshot_);
        endSnapshotWritten_ = true;
    }
    // A program that ends holding its last picture (it would wait for
    // ever) has finished that picture too.
    if (exportFrames_ > 0 && !exportStalled_ && exported_ < exportFrames_ &&
        (exported_ == 0 || screen_.version() != exportedVersion_))
        exportPicture();
}

bool HeadlessBackend::finish(std::string& error) {
    captureTheEnd();
    if (exportFrames_ > 0 && exported_ < exportFrames_ && !snapshotsSkipped_) {
        const std::string missing = "the program finished " + std::to_string(exported_) + " of the " +
                                    std::to_string(exportFrames_) + " pictures asked for" +
                                    (exportStalled_ ? ", and none more in ten minutes of its time" : "");
        std::fprintf(stderr, "%s\n", missing.c_str());
        snapshotErrors_ += (snapshotErrors_.empty() ? "" : "\n") + missing;
    }
    error = snapshotErrors_;
    return snapshotErrors_.empty();
}

int HeadlessBackend::answerMessageBox(const MessageBoxShown& box) {
    std::fprintf(stderr, "message box: %s: %s\n", OneLine(box.caption).c_str(), OneLine(box.text).c_str());
    const MessageBoxButton* chosen = nullptr;
    if (nextAnswer_ < script_.answers.size()) {
        int scripted = script_.answers[nextAnswer_++];
        for (const MessageBoxButton& b : box.buttons)
            if (b.id == scripted) chosen = &b;
        if (!chosen)
            std::fprintf(stderr, "message box: the answer %s is not a button of this box; it takes %s\n",
                         ButtonName(scripted), ButtonName(box.defaultButton));
    }
    std::fflush(stderr);
    // The user answers a box that is on the screen: at the next refresh,
    // when it has painted, so that a snapshot meanwhile shows it.
    Answer answer;
    answer.at = (now_ / unitsPerRefresh + 1) * unitsPerRefresh;
    if (chosen) answer.button = chosen->rect;
    answer_ = answer;
    return 0;
}

void HeadlessBackend::giveAnswer() {
    const Answer answer = *answer_;
    answer_.reset();
    if (answer.button) {
        // The user clicks the button, and the pointer goes back where it was.
        const ScreenRect& r = *answer.button;
        int x = cursorX_, y = cursorY_;
        clickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
        moveCursorTo(x, y);
    } else {
        pressKey(VK_RETURN, '\r', 0);
    }
}

}  // namespace platform
