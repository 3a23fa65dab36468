// The terminal backend: the log goes to standard error, message boxes become
// prompts answered on standard input, and there is nothing to paint.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "posix.h"

namespace {

void WriteErr(const std::string& s) {
    for (std::size_t done = 0; done < s.size();) {
        ssize_t n = write(STDERR_FILENO, s.data() + done, s.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

bool ReadAnswerLine(std::string* line) {
    line->clear();
    char c;
    for (;;) {
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n <= 0) return !line->empty();
        if (c == '\n') return true;
        if (c != '\r') *line += c;
    }
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

class TerminalUi final : public UiBackend {
public:
    bool CreateMainWindow(HWND, const char*, DWORD, int, int) override { return true; }
    HDC BeginPaint(HWND) override { return nullptr; }
    void TextOut(HDC, int, int, const char*, int) override {}
    void SetPixel(HDC, int, int, COLORREF) override {}

    int MessageBox(HWND, const char* text, const char* caption, UINT type) override {
        const bool yesNo = (type & 0x0F) == MB_YESNO;
        const bool okOnly = (type & 0x0F) == MB_OK;
        const int first = yesNo ? IDYES : IDOK;
        const int second = yesNo ? IDNO : (okOnly ? IDOK : IDCANCEL);
        WriteErr("\r\n[" + ToTerminalText(caption, static_cast<int>(std::strlen(caption))) + "]\r\n");
        WriteErr(ToTerminalText(text, static_cast<int>(std::strlen(text))) + "\r\n");
        for (;;) {
            WriteErr(yesNo ? "[y/n] " : "[o/c] ");
            std::string line;
            const bool answered = ReadAnswerLine(&line);
            if (!isatty(STDIN_FILENO)) WriteErr(line + "\r\n");  // a piped answer is not echoed
            if (!answered) return second;  // end of input: No or Cancel
            const std::string a = Lower(line);
            if (a.empty()) return first;
            if (yesNo && (a == "y" || a == "yes")) return IDYES;
            if (yesNo && (a == "n" || a == "no")) return IDNO;
            if (!yesNo && (a == "o" || a == "ok")) return IDOK;
            if (!yesNo && (a == "c" || a == "cancel")) return second;
        }
    }

    // Pauses exist for a person watching; piped runs skip them.
    void Sleep(DWORD ms) override {
        if (isatty(STDIN_FILENO)) usleep(ms * 1000u);
    }

    void EchoLog(const char* text, int count) override { WriteErr(ToTerminalText(text, count)); }
};

}  // namespace

UiBackend* TerminalBackend() {
    static TerminalUi ui;
    return &ui;
}
