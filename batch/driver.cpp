#include "driver.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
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

// A text of the driver in both languages, the Japanese one in code page 932.
struct Wording {
    const char* en;
    const char* ja;
};
const char* InLanguage(const Wording& wording) { return Japanese() ? wording.ja : wording.en; }

constexpr Wording kUnknownOption{"Unknown option: %s", "\225s\226\276\202\310\203I\203v\203V\203\207\203\223: %s"};
constexpr Wording kUsageLine{"Usage: %s [-n | --dry-run] [--] PAGE-OR-FOLDER...",
                             "\216g\202\242\225\373: %s [-n | --dry-run] [--] "
                             "\203y\201[\203W\202\334\202\275\202\315\203t\203H\203\213\203_..."};
constexpr Wording kNoPagesInFolder{"No HTML pages in folder : %s",
                                   "\203t\203H\203\213\203_\202\311 HTML "
                                   "\203y\201[\203W\202\252\202\240\202\350\202\334\202\271\202\361 : %s"};
constexpr Wording kWouldConvert{" : would convert.\r\n", " : \225\317\212\267\202\265\202\334\202\267.\r\n"};
constexpr Wording kDryRunCounts{"Dry run (no page changed): ",
                                "\216\216\215s (\203y\201[\203W\202\315\225\317\215X\202\265\202\304"
                                "\202\242\202\334\202\271\202\361): "};

// Where a page stands in the batch: its place and how many pages there are.
struct Place {
    int at;
    int of;
};

// What the driver keeps over one run: its options and pages, the window, the tool's
// state, the streams and the folder of the page before.
struct BatchRun {
    RunOptions options;
    std::vector<GivenPage> pages;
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

// Shows the "already done" box for a page the probe turned away; false on Cancel. A
// dry run asks nothing: its log says why.
bool ConfirmSkip(const ToolProfile& tool, const BatchRun& run, const char* storedName) {
    const HWND window = run.window;
    if (run.options.dryRun) {
        ConsoleWrite(window, " (");
        ConsoleWrite(window, tool.alreadyDoneCounted);
        ConsoleWrite(window, ")");
        return true;
    }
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

// An option the tools do not know: named, with the usage line, before any page is
// touched.
void ShowUsageError(const ToolProfile& tool, const std::string& option) {
    char text[kShownNameSize + 256];
    int n = std::snprintf(text, sizeof text, InLanguage(kUnknownOption), Shown(option.c_str()).text);
    if (n < 0 || n >= static_cast<int>(sizeof text)) n = static_cast<int>(std::strlen(text));
    std::snprintf(text + n, sizeof text - n, "\n");
    n = static_cast<int>(std::strlen(text));
    std::snprintf(text + n, sizeof text - n, InLanguage(kUsageLine), tool.program);
    n = static_cast<int>(std::strlen(text));
    std::snprintf(text + n, sizeof text - n, "\n");
    ShowUsageText(text, tool.caption);
}

// A folder given that holds no page: said under its line, and counted as not found.
void ReportFolderWithoutPages(BatchRun& run, const char* folder) {
    char line[kShownNameSize + 128];
    std::snprintf(line, sizeof line, InLanguage(kNoPagesInFolder), Shown(folder).text);
    run.streams.failures.ReportLine(line);
}

// "[583/2000] ": where a page of a long run is, said only when there is more than one.
void WritePlace(HWND window, Place place) {
    if (place.of < 2) return;
    char text[48];
    std::snprintf(text, sizeof text, "[%d/%d] ", place.at, place.of);
    ConsoleWrite(window, text);
}

// What a path names when it is no file of the disk ("a folder"), or null for a file (or
// when that cannot be told: opening it then says what is wrong).
const Wording* NoFileKind(FileKind kind) {
    static constexpr Wording kFolder{"a folder", "\203t\203H\203\213\203_"};
    static constexpr Wording kPipe{"a named pipe or socket",
                                   "\226\274\221O\225t\202\253\203p\203C\203v\202\334\202\275\202\315\203\134\203P\203b\203g"};
    static constexpr Wording kDevice{"a device", "\203f\203o\203C\203X"};
    static constexpr Wording kOther{"no file of the disk",
                                    "\203f\203B\203X\203N\217\343\202\314\203t\203@\203C\203\213\210\310\212O"};
    switch (kind) {
        case FileKind::File:
        case FileKind::Unknown: return nullptr;
        case FileKind::Folder: return &kFolder;
        case FileKind::Pipe: return &kPipe;
        case FileKind::Device: return &kDevice;
        case FileKind::Other: return &kOther;
    }
    return nullptr;
}

// A page is a file of the disk. Anything else given as one is left before anything
// opens it, with a line that says what it is: opening a named pipe waits for its
// other end, and reading a device may never end.
bool IsFileOfDisk(const char* arg, FailureLines& failures) {
    const Wording* what = NoFileKind(Sys().kind(arg));
    if (what == nullptr) return true;
    failures.ReportWords("Not a page, %s : %s",
                         "\203y\201[\203W\202\305\202\315\202\240\202\350\202\334\202\271\202\361 (%s) : %s",
                         InLanguage(*what), Shown(arg).text);
    return false;
}

Outcome ProcessFile(const ToolProfile& tool, BatchRun& run, const GivenPage& given, const char* batchNext,
                    Place place, BatchCounts& counts) {
    const char* arg = given.path.c_str();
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
    WritePlace(run.window, place);
    ConsoleWrite(run.window, Shown(shownName).text);

    PageLock lock;  // from the probe to the end of the rewrite
    PageLock::State lockState = PageLock::Held;
    PageResult result(PageOutcome::NotConverted);
    PageAtHand page{arg, prefix.c_str(), run.streams, run.window, SystemEncoding(), batchNext, given.siteRoot.c_str()};
    const bool systemNamesIt = SystemNamesPath(arg);
    if (given.folderWithoutPages) {
        ReportFolderWithoutPages(run, arg);
    } else if (!systemNamesIt) {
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
                if (tool.folderSkipsNeverDone && !given.siteRoot.empty()) {
                    result.why = NotConverted::NeverDone;
                    break;
                }
                if (!ConfirmSkip(tool, run, storedName.c_str())) return Outcome::Cancelled;
                result.why = NotConverted::AlreadyDone;
                break;
            case ProbeVerdict::CannotRead: result.why = NotConverted::Failed; break;
            case ProbeVerdict::Convert: result = run.tool->Convert(page); break;
        }
    }
    const PageOutcome outcome = result.outcome;
    const char* converted = run.options.dryRun ? InLanguage(kWouldConvert) : " : OK.\r\n";
    ConsoleWrite(run.window, outcome == PageOutcome::Converted ? converted : " (no convert)\r\n");
    ConsoleWriteFailures(run.window, run.streams.failures);
    if (outcome == PageOutcome::Converted)
        counts.Converted();
    else
        counts.NotConverted(storedName.empty() && systemNamesIt ? NotConverted::NotFound : result.why);
    return outcome == PageOutcome::StopBatch ? Outcome::Stop : Outcome::Done;
}

// The batch's counts, in the log and on standard output; a dry run says that it
// changed nothing.
void WriteCounts(const ToolProfile& tool, const BatchRun& run, const BatchCounts& counts) {
    const HWND window = run.window;
    char line[384];
    const int n = std::snprintf(line, sizeof line, "%s", run.options.dryRun ? InLanguage(kDryRunCounts) : "");
    counts.Line(line + n, static_cast<int>(sizeof line) - n,
                Japanese() ? tool.alreadyDoneCountedJa : tool.alreadyDoneCounted);
    if (!StandardOutputShowsLog()) PrintText((std::string(line) + "\n").c_str());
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
    const CommandLine line = ReadCommandLine(SplitCommandLine());
    if (!line.unknownOption.empty()) {
        ShowUsageError(tool, line.unknownOption);
        return kExitUsage;
    }
    const auto run = std::make_unique<BatchRun>();
    run->options = line.options;
    run->tool = tool.startRun(run->options);
    run->pages = PagesOf(line.operands);
    const std::vector<GivenPage>& pages = run->pages;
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
    std::size_t i = 0;
    for (; i < pages.size() && !stopped; ++i) {
        const char* batchNext = i + 1 < pages.size() ? pages[i + 1].path.c_str() : nullptr;
        const Place place{static_cast<int>(i + 1), static_cast<int>(pages.size())};
        const Outcome outcome = ProcessFile(tool, *run, pages[i], batchNext, place, counts);
        if (outcome == Outcome::Cancelled) return kExitFailed;
        stopped = outcome == Outcome::Stop;
    }
    if (i < pages.size()) counts.NotConverted(NotConverted::NotReached, static_cast<int>(pages.size() - i));

    UpdateWindow(window);
    ConsoleWrite(window, "\r\n");
    if (!pages.empty()) WriteCounts(tool, *run, counts);  // a run without pages has nothing to count
    Sleep(kClosingPauseMs);
    ConsoleWrite(window, stopped ? "canceled.\r\n" : "done.\r\n");
    ClosingWait(console);
    if (pages.empty()) return kExitUsage;
    return stopped || counts.AnyFailed() ? kExitFailed : kExitDone;
}
