// A window with a log console attached, as the driver makes one: for tests of what
// writes to the log of the window it is given. Make it after ScriptedUi::Install.
#pragma once

#include "console.h"
#include "win32.h"

class LogWindow {
public:
    LogWindow();
    HWND window() const { return console.window; }
    LogConsole console;
};
