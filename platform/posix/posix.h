// What our Linux layer offers beyond the Win32 names: start-up, the choice of the
// user-interface backend, and hooks for tests.
#pragma once

#include <string>
#include <vector>

#include "win32.h"

// One user interface behind the window, painting, message-box and sleep calls.
class UiBackend {
public:
    virtual ~UiBackend() = default;
    virtual bool CreateMainWindow(HWND hwnd, const char* title, DWORD style, int width,
                                  int height) = 0;
    virtual void ShowMainWindow(HWND) {}
    // Gathers pending input and hands it on with PostInputMessage.
    virtual void PollInput() {}
    virtual HDC BeginPaint(HWND hwnd) = 0;
    virtual void EndPaint(HWND) {}
    virtual void TextOut(HDC dc, int x, int y, const char* text, int count) = 0;
    virtual void SetPixel(HDC dc, int x, int y, COLORREF colour) = 0;
    virtual int MessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;
    virtual void Sleep(DWORD ms) = 0;
    virtual void EchoLog(const char*, int) {}
    // Whether EchoLog writes the log to standard error.
    virtual bool EchoesLog() const { return false; }
};

void SetUiBackend(UiBackend* ui);
// Queues a message for PeekMessageA, as the system does for input.
void PostInputMessage(HWND hwnd, UINT message, WPARAM wParam);
// Serves every pending repaint at once (used while a modal box is up).
void PaintInvalidWindows();
// Forgets windows, classes and queued messages (tests).
void ResetWindowing();

// Start-up: locale, code page, language and the arguments from argv.
void PosixStart(int argc, char** argv);
// The command line as Windows would hand it over: arguments quoted when they are
// empty or hold a blank.
std::string JoinCommandLine(int argc, char** argv);
// The arguments as Linux hands them over: the tools take each one whole.
void SetArguments(const std::vector<std::string>& args);
// A command line without arguments one by one, as on Windows: the tools split it
// (tests of that splitting, and of batches given as one line).
void SetCommandLine(const std::string& line);
// 932 makes Shift-JIS lead bytes (0x81-0x9F, 0xE0-0xFC) count; any other value none.
void SetAnsiCodePage(int codePage);
int AnsiCodePage();
void SetUserLangID(LANGID lang);

// A text in the ANSI code page (Japanese messages in code page 932) made fit for
// the terminal, or as UTF-8 for a window toolkit.
std::string ToTerminalText(const char* text, int count);
// Shift-JIS lead bytes: 0x81-0x9F and 0xE0-0xFC.
bool IsCp932LeadByte(unsigned char b);
std::string ToUtf8Text(const char* text, int count);
// A message box's text or caption for the window toolkit: UTF-8, its lines broken by
// LF alone (the tools break them with CR LF, which the toolkit would draw as "^M").
std::string ToToolkitBoxText(const char* text);

// A text of this layer's own, in English and in Japanese (UTF-8).
struct Wording {
    const char* en;
    const char* ja;
};
// The wording in the language of the tools' messages, encoded for the terminal as
// their Japanese messages are (UTF-8 on a UTF-8 terminal, else code page 932).
std::string InUserLanguage(const Wording& wording);

// The backends this layer brings.
UiBackend* TerminalBackend();
// The window backend, or null with the reason when no window can be opened.
UiBackend* OpenWindowBackend(std::string* whyNot);
