// Process entry on Linux: set up the layer, choose the user interface, run the tool.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "posix.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

namespace {

// TOVARINE_UI=tty: the terminal; =gui: the window or nothing; unset: the window
// when a display can be opened, else the terminal.
UiBackend* ChooseBackend() {
    const char* mode = std::getenv("TOVARINE_UI");
    if (mode != nullptr && std::strcmp(mode, "tty") == 0) return TerminalBackend();
    std::string whyNot;
    if (UiBackend* window = OpenWindowBackend(&whyNot)) return window;
    if (mode != nullptr && std::strcmp(mode, "gui") == 0) {
        std::fprintf(stderr, "Cannot open the window: %s\n", whyNot.c_str());
        return nullptr;
    }
    return TerminalBackend();
}

}  // namespace

int main(int argc, char** argv) {
    PosixStart(argc, argv);
    UiBackend* ui = ChooseBackend();
    if (ui == nullptr) return 2;
    SetUiBackend(ui);
    return WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
}
