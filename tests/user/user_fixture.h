// A small program's world for USER tests: a headless 64 x 48 screen, a
// fresh platform, and a window class whose procedure writes down every
// message it gets and can be told to answer some of them itself.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <windows.h>

#include "backend/headless/headless.h"
#include "kernel/trace.h"
#include "start/start.h"

namespace user_test {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Seen> seen;
// Answers a message in place of the default processing when it returns a value.
inline std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back(Seen{hwnd, message, wParam, lParam});
    if (answer) {
        if (std::optional<LRESULT> result = answer(hwnd, message, wParam, lParam)) return *result;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

constexpr const char* recorderClass = "Recorder";

inline platform::HeadlessOptions ScreenOf(int width, int height) {
    platform::HeadlessOptions options;
    options.width = width;
    options.height = height;
    return options;
}

class UserTest : public testing::Test {
protected:
    void SetUp() override { Start(ScreenOf(64, 48)); }

    void TearDown() override {
        answer = nullptr;
        seen.clear();
    }

    platform::HeadlessBackend& Start(platform::HeadlessOptions options) {
        auto made = std::make_unique<platform::HeadlessBackend>(std::move(options));
        backend_ = made.get();
        platform::InstallBackend(std::move(made));
        platform::ResetPlatform();
        platform::trace::Start();
        seen.clear();
        answer = nullptr;
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = platform::ProgramInstance;
        wc.lpszClassName = recorderClass;
        EXPECT_NE(RegisterClass(&wc), 0);
        return *backend_;
    }

    platform::HeadlessBackend& backend() { return *backend_; }

    // A visible popup, painted and with its start-up messages forgotten.
    HWND Popup(int x, int y, int width, int height, DWORD style = 0) {
        HWND hwnd = CreateWindow(recorderClass, "", WS_POPUP | WS_VISIBLE | style, x, y, width, height, 0, 0,
                                 platform::ProgramInstance, nullptr);
        EXPECT_NE(hwnd, 0);
        ValidateRect(hwnd, nullptr);
        seen.clear();
        return hwnd;
    }

    static std::vector<UINT> Messages(HWND only = 0) {
        std::vector<UINT> out;
        for (const Seen& s : seen)
            if (only == 0 || s.hwnd == only) out.push_back(s.message);
        return out;
    }

    // Takes and dispatches every message there is, without waiting.
    static void DispatchAll() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE | PM_NOYIELD)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

private:
    platform::HeadlessBackend* backend_ = nullptr;
};

}  // namespace user_test
