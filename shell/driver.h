// The batch driver: the program entry of both tools, over the profile of one tool.
#pragma once

#include "win32.h"

struct LogoBitmap;

struct ToolProfile {
    const char* title;        // window class name and window title
    const char* bannerWords;  // first words of the banner line
    void (*startUp)();        // extra start-up step, or null
    int (*probe)(const char* page);
    bool (*probeSkipsConversion)(int probeResult);
    int (*convert)(char* outPath, const char* page);
    bool (*stopsBatch)(int result);  // null: every file is tried
    const char* caption;             // message box caption
    const char* alreadyDoneJa;       // "%s ..." when the probe skips the page
    const char* alreadyDoneEn;
    const char* separators;          // directory separators of the file arguments
    const LogoBitmap* logo;
};

constexpr const char kBannerAttribution[] = "(c) the Tovarine Lite authors";
constexpr LANGID kLangJapanese = 0x0411;
constexpr UINT kChoiceStyle = MB_OKCANCEL | MB_ICONINFORMATION | MB_TOPMOST;

// Runs the tool; returns its exit code (1 when the user cancelled, else 0).
int RunBatch(const ToolProfile& tool, HINSTANCE instance, HINSTANCE previous, int show);

// The window that owns the tools' message boxes.
HWND ToolWindow();
