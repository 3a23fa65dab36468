#include "log_window.h"

LogWindow::LogWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ConsoleWindowProc;
    wc.lpszClassName = "log window";
    RegisterClassA(&wc);  // once for each scripted interface; later calls find it there
    ConsoleOpen(console, CreateWindowExA(0, "log window", "log window", 0, 0, 0, kWindowWidth, kWindowHeight,
                                         nullptr, nullptr, nullptr, nullptr));
}
