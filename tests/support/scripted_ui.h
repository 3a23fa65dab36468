// The scripted user interface for tests: queued box answers, injected messages, a
// virtual clock, a 384 x 272 framebuffer, and a record of what was shown.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "posix.h"

struct ShownBox {
    std::string text;
    std::string caption;
    UINT type;
};

struct TextCall {
    int x, y;
    std::string text;
};

class ScriptedUi final : public UiBackend {
public:
    static constexpr int kWidth = 384;
    static constexpr int kHeight = 272;

    // Installs a fresh scripted interface, with no window, class or message left from before.
    static ScriptedUi& Install();

    std::deque<int> answers;                 // box answers, IDYES, IDOK, ...
    std::vector<ShownBox> boxes;
    std::vector<TextCall> textCalls;
    std::vector<DWORD> sleeps;
    std::string log;                         // everything written to the log console
    DWORD clockMs = 0;
    std::string windowTitle;
    DWORD windowStyle = 0;
    int windowWidth = 0, windowHeight = 0;
    int paints = 0;
    std::vector<COLORREF> frame = std::vector<COLORREF>(kWidth * kHeight, RGB(255, 255, 255));

    // Input injected into the message queue when the virtual clock reaches a time.
    struct Timed {
        DWORD atMs;
        UINT message;
        WPARAM wParam;
    };
    std::vector<Timed> pending;
    // Called for every box before it is answered (a test may look at the state then).
    std::function<void(const ShownBox&)> onBox;
    // How many times the tool asked for a message, and what runs when it does (a test
    // may queue input then).
    int looks = 0;
    std::function<void()> onLook;

    COLORREF PixelAt(int x, int y) const { return frame[y * kWidth + x]; }
    HWND window() const { return window_; }

    bool CreateMainWindow(HWND hwnd, const char* title, DWORD style, int width, int height) override;
    void PollInput() override;
    HDC BeginPaint(HWND hwnd) override;
    void TextOut(HDC dc, int x, int y, const char* text, int count) override;
    void SetPixel(HDC dc, int x, int y, COLORREF colour) override;
    int MessageBox(HWND owner, const char* text, const char* caption, UINT type) override;
    void Sleep(DWORD ms) override;
    void EchoLog(const char* text, int count) override;

private:
    HWND window_ = nullptr;
};
