// The batch driver: the program entry of both tools, over the profile of one tool.
#pragma once

#include <memory>

#include "command_line.h"
#include "encoding.h"
#include "streams.h"
#include "tally.h"
#include "win32.h"

struct LogConsole;
struct LogoBitmap;

// What the driver makes of one page's conversion.
enum class PageOutcome {
    Converted,     // " : OK."
    NotConverted,  // " (no convert)", and on with the next page
    StopBatch,     // " (no convert)", and the batch ends ("canceled.")
};

// A conversion's outcome, and why the page was not converted when it was not.
struct PageResult {
    PageResult(PageOutcome outcome, NotConverted why = NotConverted::Failed) : outcome(outcome), why(why) {}
    PageOutcome outcome;
    NotConverted why;
};

// What the tool's probe makes of a page.
enum class ProbeVerdict {
    Convert,      // on to the conversion
    AlreadyDone,  // the driver shows the "already done" box instead
    Unreadable,   // in an encoding that no byte scanner reads: left alone
    CannotRead,   // the page could not be opened, or not read to its end (the failure
                  // reported): left alone, as the probe cannot tell what it holds
};

// The page at hand, as the driver hands it to the tool's calls.
struct PageAtHand {
    const char* path;        // as given on the command line
    const char* dir;         // its directory prefix, by the tool's separators
    RunStreams& streams;     // the run's readers and writer
    HWND window;             // owns the tool's message boxes
    PageEncoding encoding;   // what the probe read of it: the first block's say
    const char* batchNext;   // the page given after it on the command line, or null
    const char* siteRoot;    // the folder given that holds it, ending with a separator
                             // (its root-relative links are read from there); "" when
                             // the page was named itself
};

// What a tool keeps over one run (the order of links offered, the serial of its
// temporary copies, what it learnt of the page at hand). The driver makes it at
// start and hands it each page.
class ToolRun {
public:
    virtual ~ToolRun() = default;
    // Reads the page (and sets page.encoding) to tell whether it needs converting.
    virtual ProbeVerdict Probe(PageAtHand& page) = 0;
    // Converts the page; in a dry run, says what the conversion would do and changes
    // nothing: Converted then means that it would convert the page.
    virtual PageResult Convert(PageAtHand& page) = 0;
};

struct ToolProfile {
    const char* program;      // the program's name, as a usage line gives it
    const char* title;        // window class name and window title
    const char* bannerWords;  // first words of the banner line
    std::unique_ptr<ToolRun> (*startRun)(const RunOptions& options);  // the tool's state for one run
    const char* caption;        // message box caption
    const char* alreadyDoneJa;  // "%s ..." when the probe skips the page
    const char* alreadyDoneEn;
    const char* alreadyDoneCounted;  // the pages the probe turned away, in the count line
    const char* alreadyDoneCountedJa;
    // Whether a page of a folder given that the probe turns away is "never converted",
    // with no box (the remove tool: a site holds pages it never converted), rather
    // than a page done already.
    bool folderSkipsNeverDone;
    const char* separators;     // directory separators of the file arguments
    const LogoBitmap* logo;
};

constexpr const char kBannerAttribution[] = "(c) the Tovarine Lite authors";
constexpr UINT kChoiceStyle = MB_OKCANCEL | MB_ICONINFORMATION | MB_TOPMOST;

// The exit codes of the tools.
constexpr int kExitDone = 0;        // every page converted, or needing nothing
constexpr int kExitFailed = 1;      // a page could not be read or written, or the user stopped the batch
constexpr int kExitUsage = 2;       // an option the tools do not know, or no page named: nothing touched

// Runs the tool; returns its exit code.
int RunBatch(const ToolProfile& tool, HINSTANCE instance, HINSTANCE previous, int show);
// The same, its window's log in console, which stays attached to the window after the
// run for as long as both are there (tests read and paint it then).
int RunBatch(const ToolProfile& tool, LogConsole& console, HINSTANCE instance, HINSTANCE previous, int show);
