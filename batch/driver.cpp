#include "driver.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "console.h"
#include "encoding.h"
#include "language.h"
#include "names.h"
#include "page_lock.h"
#include "paths.h"
#include "syscalls.h"

namespace {

constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
constexpr int kClosingCycles = 20;
constexpr DWORD kCycleMs = 50;
constexpr DWORD kClosingPauseMs = 700;
constexpr int kEscape = 27;

// What the per-file step produced.
enum class Outcome { Done, Stop, Cancelled };

// What the driver keeps over one run: the command line, the window, the tool's state,
// the streams and the folder of the page before.
struct BatchRun {
    ArgList args;
    HWND window = nullptr;
    std::unique_ptr<ToolRun> tool;
    RunStreams streams;
    std::string previousDir;
};

bool RegisterToolClass(const ToolProfile& tool, HINSTANCE instance) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ConsoleWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(128));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = tool.title;
    return RegisterClassA(&wc) != 0;
}

void WriteBanner(const ToolProfile& tool, HWND window) {
    for (int i = 0; i < 5; ++i) ConsoleWrite(window, "\r\n");
    char banner[160];
    std::snprintf(banner, sizeof banner, "%s  %s \r\n", tool.bannerWords, kBannerAttribution);
    ConsoleWrite(window, banner);
}

// Shows the "already done" box for a page the probe turned away; false on Cancel.
bool ConfirmSkip(const ToolProfile& tool, HWND window, const char* storedName) {
    const char* format = Japanese() ? tool.alreadyDoneJa : tool.alreadyDoneEn;
    char text[kShownNameSize + 160];
    std::snprintf(text, sizeof text, format, Shown(storedName).text);
    return MessageBoxA(window, text, tool.caption, kChoiceStyle) != IDCANCEL;
}

// The log says why a page is left alone: " : UTF-16 page".
void WriteUnreadable(HWND window, const PageEncoding& encoding) {
    ConsoleWrite(window, " : ");
    ConsoleWrite(window, encoding.name);
    ConsoleWrite(window, " page");
}

// What a path names when it is no file of the disk ("a folder"), or null for a file (or
// when that cannot be told: opening it then says what is wrong).
const char* NoFileKind(FileKind kind) {
    switch (kind) {
        case FileKind::File:
        case FileKind::Unknown: return nullptr;
        case FileKind::Folder: return "a folder";
        case FileKind::Pipe: return "a named pipe or socket";
        case FileKind::Device: return "a device";
        case FileKind::Other: return "no file of the disk";
    }
    return nullptr;
}

// A page is a file of the disk. Anything else given as one is left before anything
// opens it, with a line that says what it is: opening a named pipe waits for its
// other end, and reading a device may never end.
bool IsFileOfDisk(const char* arg, FailureLines& failures) {
    const char* what = NoFileKind(Sys().kind(arg));
    if (what == nullptr) return true;
    failures.Report("Not a page, %s : %s\n", what, Shown(arg).text);
    return false;
}

Outcome ProcessFile(const ToolProfile& tool, BatchRun& run, const char* arg, const char* batchNext,
                    BatchCounts& counts) {
    const std::string prefix = FolderOf(arg, tool.separators);
    if (prefix != run.previousDir) {
        run.previousDir = prefix;
        ConsoleWrite(run.window, "\r\n");
        ConsoleWrite(run.window, Shown(prefix.c_str()).text);
        ConsoleWrite(run.window, " : \r\n");
    }
    // The argument is that one file, never a pattern, its letters as the system
    // compares them when it opens it.
    std::string storedName;
    FindNamedFile(&storedName, arg);
    // A page that is not there keeps the name it was given, so the log says which.
    const char* shownName = !storedName.empty() ? storedName.c_str() : arg + prefix.size();
    ConsoleWrite(run.window, "  ");
    ConsoleWrite(run.window, Shown(shownName).text);

    PageLock lock;  // from the probe to the end of the rewrite
    PageLock::State lockState = PageLock::Held;
    PageResult result(PageOutcome::NotConverted);
    PageAtHand page{arg, prefix.c_str(), run.streams, run.window, SystemEncoding(), batchNext};
    const bool systemNamesIt = SystemNamesPath(arg);
    if (!systemNamesIt) {
        run.streams.failures.Report("Path too long for the system : %s\n", Shown(arg).text);
    } else if (!IsFileOfDisk(arg, run.streams.failures)) {
        result.why = NotConverted::NotFound;
    } else if (!LockPageForRun(lock, arg, run.window, &lockState)) {
        // another run has the page, or it cannot be locked: left alone
        if (lockState == PageLock::InUse) result.why = NotConverted::InUse;
    } else {
        switch (run.tool->Probe(page)) {
            case ProbeVerdict::Unreadable:
                ReportUnreadable(arg, page.encoding, "not converted");
                WriteUnreadable(run.window, page.encoding);
                result.why = NotConverted::Encoding;
                break;
            case ProbeVerdict::AlreadyDone:
                if (!ConfirmSkip(tool, run.window, storedName.c_str())) return Outcome::Cancelled;
                result.why = NotConverted::AlreadyDone;
                break;
            case ProbeVerdict::CannotRead: result.why = NotConverted::Failed; break;
            case ProbeVerdict::Convert: result = run.tool->Convert(page); break;
        }
    }
    const PageOutcome outcome = result.outcome;
    ConsoleWrite(run.window, outcome == PageOutcome::Converted ? " : OK.\r\n" : " (no convert)\r\n");
    ConsoleWriteFailures(run.window, run.streams.failures);
    if (outcome == PageOutcome::Converted)
        counts.Converted();
    else
        counts.NotConverted(storedName.empty() && systemNamesIt ? NotConverted::NotFound : result.why);
    return outcome == PageOutcome::StopBatch ? Outcome::Stop : Outcome::Done;
}

// The batch's counts, in the log and on standard output.
void WriteCounts(const ToolProfile& tool, HWND window, const BatchCounts& counts) {
    char line[256];
    counts.Line(line, sizeof line, tool.alreadyDoneCounted);
    std::printf("%s\n", line);
    ConsoleWrite(window, line);
    ConsoleWrite(window, "\r\n");
}

void AnswerKey(HWND window, int key) {
    switch (key) {
        case 'I': case 'i': ConsoleInvalidate(window); break;
        case 'T': case 't': ConsoleWrite(window, "[T] pushed.\r\n"); break;
        case 'C': case 'c': ConsoleWrite(window, "[C] pushed.\r\n"); break;
        case 'U': case 'u': PaintConsole(window); break;
        default: break;
    }
}

void ClosingWait(const LogConsole& console) {
    const HWND window = console.window;
    if (console.closeFlag != 0) return;
    for (int cycle = 0; cycle < kClosingCycles; ++cycle) {
        if (PumpOneMessage(window) != 0) {
            int key = TakeTypedChar(window);
            if (key == kEscape) return;
            AnswerKey(window, key);
        }
        Sleep(kCycleMs);
        if (console.closeFlag != 0) return;
    }
}

}  // namespace

int RunBatch(const ToolProfile& tool, HINSTANCE instance, HINSTANCE previous, int show) {
    LogConsole console;
    return RunBatch(tool, console, instance, previous, show);
}

int RunBatch(const ToolProfile& tool, LogConsole& console, HINSTANCE instance, HINSTANCE previous, int show) {
    const auto run = std::make_unique<BatchRun>();
    run->tool = tool.startRun();
    SplitCommandLine(run->args);
    const ArgList& args = run->args;
    if (previous == nullptr && !RegisterToolClass(tool, instance)) return 0;
    const HWND window = CreateWindowExA(0, tool.title, tool.title, kWindowStyle, CW_USEDEFAULT,
                               CW_USEDEFAULT, kWindowWidth, kWindowHeight, nullptr, nullptr,
                               instance, nullptr);
    if (window == nullptr) return 0;
    run->window = window;
    ConsoleOpen(console, window);
    console.logo = tool.logo;
    WriteBanner(tool, window);
    ShowWindow(window, show);
    UpdateWindow(window);

    bool stopped = false;
    BatchCounts counts;
    int i = 1;
    for (; i < args.count && !stopped; ++i) {
        Outcome outcome = ProcessFile(tool, *run, args.arg[i], i + 1 < args.count ? args.arg[i + 1] : nullptr, counts);
        if (outcome == Outcome::Cancelled) return 1;
        stopped = outcome == Outcome::Stop;
    }
    if (i < args.count) counts.NotConverted(NotConverted::NotReached, args.count - i);

    UpdateWindow(window);
    ConsoleWrite(window, "\r\n");
    if (args.count > 1) WriteCounts(tool, window, counts);  // a run without pages has nothing to count
    Sleep(kClosingPauseMs);
    ConsoleWrite(window, stopped ? "canceled.\r\n" : "done.\r\n");
    ClosingWait(console);
    return 0;
}
