/*
 * Stands in for the screen, the user and the clock, so that tests run without waiting. Install
 * makes the one current instance and registers it as the backend; calls then record what was
 * shown, draw into the frame or take the next queued answer. Sleep moves the virtual clock, and
 * PollInput posts the input that has become due by it.
 */
#include "scripted_ui.h"

#include <algorithm>
#include <memory>

namespace {
std::unique_ptr<ScriptedUi> g_current;
}

ScriptedUi& ScriptedUi::Install() {
    // This destroys the earlier instance, so references from a previous Install no longer hold.
    g_current = std::make_unique<ScriptedUi>();
    ResetWindowing();
    SetUiBackend(g_current.get());
    return *g_current;
}

bool ScriptedUi::CreateMainWindow(HWND hwnd, const char* title, DWORD style, int width, int height) {
    window_ = hwnd;
    windowTitle = title;
    windowStyle = style;
    windowWidth = width;
    windowHeight = height;
    return true;
}

void ScriptedUi::PollInput() {
    ++looks;
    if (onLook) onLook();
    auto due = [this](const Timed& t) { return t.atMs <= clockMs; };
    // Due messages are posted in the order of the list, not of their times, then erased so that
    // each is posted once.
    for (const Timed& t : pending)
        if (due(t)) PostInputMessage(window_, t.message, t.wParam);
    pending.erase(std::remove_if(pending.begin(), pending.end(), due), pending.end());
}

HDC ScriptedUi::BeginPaint(HWND) {
    ++paints;
    return reinterpret_cast<HDC>(this);
}

// Each byte is a 6 x 13 cell; text is black on opaque white, so a cell shows as
// white with one black pixel at its top left for a non-blank byte.
void ScriptedUi::TextOut(HDC, int x, int y, const char* text, int count) {
    textCalls.push_back(TextCall{x, y, std::string(text, count)});
    for (int i = 0; i < count; ++i)
        for (int dy = 0; dy < 13; ++dy)
            for (int dx = 0; dx < 6; ++dx) {
                const bool ink = text[i] != ' ' && dx == 0 && dy == 0;
                SetPixel(nullptr, x + 6 * i + dx, y + dy, ink ? RGB(0, 0, 0) : RGB(255, 255, 255));
            }
}

void ScriptedUi::SetPixel(HDC, int x, int y, COLORREF colour) {
    // Rows lie one after another: (5, 2) is element 2 * 384 + 5 = 773. Pixels outside the frame
    // are dropped.
    if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) frame[y * kWidth + x] = colour;
}

int ScriptedUi::MessageBox(HWND, const char* text, const char* caption, UINT type) {
    boxes.push_back(ShownBox{text, caption, type});
    if (onBox) onBox(boxes.back());
    // The low four bits of the type select the buttons.
    if (answers.empty()) return (type & 0x0F) == MB_YESNO ? IDNO : IDCANCEL;
    int a = answers.front();
    answers.pop_front();
    return a;
}

void ScriptedUi::Sleep(DWORD ms) {
    sleeps.push_back(ms);
    clockMs += ms;
}

void ScriptedUi::EchoLog(const char* text, int count) { log.append(text, count); }
