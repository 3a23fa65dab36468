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

// The log as a person reads it at a terminal: each line written when it ends, whole,
// so that a box asked while a page's line is open comes before that line instead of
// inside it, and without the blank rows the window keeps above its banner for the logo.
// Into a file or a pipe the log goes byte for byte as the window's log takes it.
class LogLines {
public:
    void Add(const std::string& text) {
        if (!isatty(STDERR_FILENO)) return WriteErr(text);
        for (char c : text) {
            if (!begun_ && (c == '\r' || c == '\n')) continue;
            begun_ = true;
            open_ += c;
            if (c != '\n') continue;
            WriteErr(open_);
            open_.clear();
        }
    }
    // A line the run left open (a batch cancelled in a box) still ends on the screen.
    ~LogLines() {
        if (!open_.empty()) WriteErr(open_ + "\r\n");
    }

private:
    bool begun_ = false;
    std::string open_;
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
}

struct Answer {
    int id;
    Wording name;  // as the box's button says it
    const char* letter;
    const char* word;
};

// How a box is asked in the terminal: "[Y/n] " or "[O/c] ", then what the answers do
// in this box, when it says. The first answer is the one Enter takes; the end of input
// takes No, or OK where OK skips the page, so that a run with no one to answer goes on.
struct Prompt {
    const char* choices;
    const Wording* meaning;  // or null
    const Wording* accepted;
    Answer answers[2];
    int count;
    int atEndOfInput;  // which answer the end of input takes
};

constexpr Answer kYes{IDYES, {"Yes", "はい"}, "y", "yes"};
constexpr Answer kNo{IDNO, {"No", "いいえ"}, "n", "no"};
constexpr Answer kOk{IDOK, {"OK", "OK"}, "o", "ok"};
constexpr Answer kCancel{IDCANCEL, {"Cancel", "キャンセル"}, "c", "cancel"};

// The terminal's own words; the letters of the answers are the same in both languages.
constexpr Wording kSkipOrEnd{"(OK: skip this page; Cancel: end the tool)",
                             "(OK: このページを飛ばす、キャンセル: ツールを終了)"};
constexpr Wording kSkipOrStop{"(OK: skip this page; Cancel: stop the batch)",
                              "(OK: このページを飛ばす、キャンセル: 一括処理を中止)"};
constexpr Wording kYesNoAccepted{"Please answer y (Yes) or n (No); an empty line takes Yes.",
                                 "y (はい) か n (いいえ) で答えてください。空の行は「はい」です。"};
constexpr Wording kOkCancelAccepted{
    "Please answer o (OK) or c (Cancel); an empty line takes OK.",
    "o (OK) か c (キャンセル) で答えてください。空の行は「OK」です。"};
constexpr Wording kOkAccepted{"Please answer o (OK), or give an empty line.",
                              "o (OK) で答えるか、空の行を入力してください。"};
constexpr Wording kEndOfInput{"end of input", "入力の終わり"};
constexpr Wording kNotUnderstood{"not understood: taken as the end of input",
                                "分からない答え: 入力の終わりとします"};

// The tools' OK/Cancel boxes are told apart by their icon: the information box turns
// away a page that is done already, the warning box says the next page was not found.
const Wording* OkCancelMeaning(UINT type) {
    switch (type & 0xF0) {
        case MB_ICONINFORMATION: return &kSkipOrEnd;
        case MB_ICONWARNING: return &kSkipOrStop;
        default: return nullptr;
    }
}

Prompt PromptFor(UINT type) {
    switch (type & 0x0F) {
        case MB_YESNO: return {"[Y/n] ", nullptr, &kYesNoAccepted, {kYes, kNo}, 2, 1};
        case MB_OKCANCEL: {
            // The tools' OK/Cancel boxes all skip the page on OK.
            const Wording* meaning = OkCancelMeaning(type);
            return {"[O/c] ", meaning, &kOkCancelAccepted, {kOk, kCancel}, 2, meaning != nullptr ? 0 : 1};
        }
        default: return {"[O] ", nullptr, &kOkAccepted, {kOk, kOk}, 1, 0};
    }
}

std::string Question(const Prompt& prompt) {
    if (prompt.meaning == nullptr) return prompt.choices;
    return prompt.choices + InUserLanguage(*prompt.meaning) + " ";
}

// "(end of input: No)": why the prompt took an answer of its own, and which.
std::string TakenLine(const Wording& why, const Answer& answer) {
    return "(" + InUserLanguage(why) + ": " + InUserLanguage(answer.name) + ")\r\n";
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
            WriteErr(Question(prompt));
            std::string line;
            if (inputEnded_ || !ReadAnswerLine(&line)) return EndOfInput(prompt, kEndOfInput, "");
            const Answer* answer = Understood(prompt, line);
            if (isatty(STDIN_FILENO)) {
                if (answer != nullptr) return answer->id;
                WriteErr(InUserLanguage(*prompt.accepted) + "\r\n");
                continue;
            }
            // A piped answer is not echoed. One not understood cannot be asked again: a
            // stream of wrong answers would be asked for ever.
            WriteErr(line);
            if (answer == nullptr) return EndOfInput(prompt, kNotUnderstood, " ");
            WriteErr("\r\n");
            return answer->id;
        }
    }

    // Pauses exist for a person watching; piped runs skip them.
    void Sleep(DWORD ms) override {
        if (isatty(STDIN_FILENO)) usleep(ms * 1000u);
    }

    void EchoLog(const char* text, int count) override { log_.Add(ToTerminalText(text, count)); }
    bool EchoesLog() const override { return true; }

private:
    // Takes the box's answer for the end of input, and so does every later box: the
    // input has ended. `before` goes between what the prompt's line holds and the
    // words that say why.
    int EndOfInput(const Prompt& prompt, const Wording& why, const char* before) {
        inputEnded_ = true;
        const Answer& taken = prompt.answers[prompt.atEndOfInput];
        WriteErr(before + TakenLine(why, taken));
        return taken.id;
    }

    bool inputEnded_ = false;
    LogLines log_;
};

}  // namespace

UiBackend* TerminalBackend() {
    static TerminalUi ui;
    return &ui;
}
