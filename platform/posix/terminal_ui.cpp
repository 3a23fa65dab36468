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

struct Answer {
    int id;
    const char* name;
    const char* letter;
    const char* word;
};

// How a box is asked in the terminal. The first answer is the one Enter takes, the
// last the one the end of input takes.
struct Prompt {
    const char* question;
    const char* accepted;
    Answer answers[2];
    int count;
};

constexpr Answer kYes{IDYES, "Yes", "y", "yes"};
constexpr Answer kNo{IDNO, "No", "n", "no"};
constexpr Answer kOk{IDOK, "OK", "o", "ok"};
constexpr Answer kCancel{IDCANCEL, "Cancel", "c", "cancel"};

// Said on the prompt's line when a piped answer is not understood; the Japanese text is
// in code page 932, as the boxes' texts are.
constexpr char kNotUnderstoodEn[] = " (not understood: taken as the end of input: ";
constexpr char kNotUnderstoodJa[] =
    " (\225\252\202\251\202\347\202\310\202\242\223\232\202\246: "
    "\223\374\227\315\202\314\217I\202\355\202\350\202\306\202\265\202\334\202\267: ";

constexpr char kYesNoAccepted[] = "Please answer y (Yes) or n (No); an empty line takes Yes.";
constexpr char kOkCancelAccepted[] = "Please answer o (OK) or c (Cancel); an empty line takes OK.";

// The tools' OK/Cancel boxes are told apart by their icon: the information box turns
// away a page that is done already, the warning box says the next page was not found.
const char* OkCancelQuestion(UINT type) {
    switch (type & 0xF0) {
        case MB_ICONINFORMATION: return "[O/c] (OK: skip this page; Cancel: end the tool) ";
        case MB_ICONWARNING: return "[O/c] (OK: skip this page; Cancel: stop the batch) ";
        default: return "[O/c] ";
    }
}

Prompt PromptFor(UINT type) {
    switch (type & 0x0F) {
        case MB_YESNO: return {"[Y/n] ", kYesNoAccepted, {kYes, kNo}, 2};
        case MB_OKCANCEL: return {OkCancelQuestion(type), kOkCancelAccepted, {kOk, kCancel}, 2};
        default: return {"[O] ", "Please answer o (OK), or give an empty line.", {kOk, kOk}, 1};
    }
}

// The answer a line names, or null.
const Answer* Understood(const Prompt& prompt, const std::string& line) {
    const std::string a = Lower(line);
    if (a.empty()) return &prompt.answers[0];
    for (int i = 0; i < prompt.count; ++i)
        if (a == prompt.answers[i].letter || a == prompt.answers[i].word) return &prompt.answers[i];
    return nullptr;
}

class TerminalUi final : public UiBackend {
public:
    bool CreateMainWindow(HWND, const char*, DWORD, int, int) override { return true; }
    HDC BeginPaint(HWND) override { return nullptr; }
    void TextOut(HDC, int, int, const char*, int) override {}
    void SetPixel(HDC, int, int, COLORREF) override {}

    int MessageBox(HWND, const char* text, const char* caption, UINT type) override {
        const Prompt prompt = PromptFor(type);
        WriteErr("\r\n[" + ToTerminalText(caption, static_cast<int>(std::strlen(caption))) + "]\r\n");
        WriteErr(ToTerminalText(text, static_cast<int>(std::strlen(text))) + "\r\n");
        for (;;) {
            WriteErr(prompt.question);
            std::string line;
            if (inputEnded_ || !ReadAnswerLine(&line)) return EndOfInput(prompt, "(end of input: ");
            const Answer* answer = Understood(prompt, line);
            if (isatty(STDIN_FILENO)) {
                if (answer != nullptr) return answer->id;
                WriteErr(std::string(prompt.accepted) + "\r\n");
                continue;
            }
            // A piped answer is not echoed. One not understood cannot be asked again: a
            // stream of wrong answers would be asked for ever.
            WriteErr(line);
            if (answer == nullptr) return EndOfInput(prompt, NotUnderstood());
            WriteErr("\r\n");
            return answer->id;
        }
    }

    // Pauses exist for a person watching; piped runs skip them.
    void Sleep(DWORD ms) override {
        if (isatty(STDIN_FILENO)) usleep(ms * 1000u);
    }

    void EchoLog(const char* text, int count) override { WriteErr(ToTerminalText(text, count)); }

private:
    static const char* NotUnderstood() {
        return GetUserDefaultLangID() == 0x0411 ? kNotUnderstoodJa : kNotUnderstoodEn;
    }

    // Takes No or Cancel, and every later box too: the input has ended.
    int EndOfInput(const Prompt& prompt, const char* words) {
        inputEnded_ = true;
        const Answer& last = prompt.answers[1];
        WriteErr(ToTerminalText(words, static_cast<int>(std::strlen(words))) + last.name + ")\r\n");
        return last.id;
    }

    bool inputEnded_ = false;
};

}  // namespace

UiBackend* TerminalBackend() {
    static TerminalUi ui;
    return &ui;
}
