// The batch driver: the program entry of both tools, over the profile of one tool.
#pragma once

#include "tally.h"
#include "win32.h"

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

struct ToolProfile {
    const char* title;        // window class name and window title
    const char* bannerWords;  // first words of the banner line
    void (*startUp)();        // extra start-up step, or null
    // True when the tool's probe finds the page needs no conversion: the driver then
    // shows the "already done" box instead of converting it.
    bool (*alreadyDone)(const char* page);
    PageResult (*convert)(char* outPath, const char* page);
    const char* caption;        // message box caption
    const char* alreadyDoneJa;  // "%s ..." when the probe skips the page
    const char* alreadyDoneEn;
    const char* alreadyDoneCounted;  // the pages the probe turned away, in the count line
    const char* separators;     // directory separators of the file arguments
    const LogoBitmap* logo;
};

constexpr const char kBannerAttribution[] = "(c) the Tovarine Lite authors";
constexpr LANGID kLangJapanese = 0x0411;
constexpr UINT kChoiceStyle = MB_OKCANCEL | MB_ICONINFORMATION | MB_TOPMOST;

// Runs the tool; returns its exit code (1 when the user cancelled, else 0).
int RunBatch(const ToolProfile& tool, HINSTANCE instance, HINSTANCE previous, int show);

// The window that owns the tools' message boxes.
HWND ToolWindow();
