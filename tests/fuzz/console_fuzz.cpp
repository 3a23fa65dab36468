// The log console: writes of any bytes, in pieces of any length, keep the ring's
// rows and cursor in range, store no line ends, NULs or double-byte characters, and
// painting reads only the ring (see the quiet interface's TextOut).
#include <cstring>
#include <vector>

#include "console.h"
#include "fuzz_support.h"
#include "paths.h"

namespace {

HWND ConsoleWindow() {
    static HWND window = [] {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ConsoleWindowProc;
        wc.lpszClassName = "console fuzz";
        RegisterClassA(&wc);
        return CreateWindowExA(0, "console fuzz", "console fuzz", 0, 0, 0, 384, 272, nullptr,
                               nullptr, nullptr, nullptr);
    }();
    return window;
}

void CheckRing(HWND window) {
    Require(g_console.window == window, "the window handle beside the ring is intact");
    Require(g_console.top >= 0 && g_console.top < kVisibleRows, "the top row stays in the first half");
    Require(g_console.cursorRow >= 0 && g_console.cursorRow <= kVisibleRows, "the cursor row stays visible");
    Require(g_console.column >= 0, "the column never goes negative");
    for (const auto& row : g_console.ring)
        for (char b : row)
            Require(b != 0 && b != '\r' && b != '\n' && !IsLeadByte(b),
                    "the ring holds no NUL, line end or double-byte character");
}

}  // namespace

// The input after its first byte is a series of pieces: a length byte, then the piece.
// Each piece is written with a count that may run past it; its NUL ends it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = StartRun(data, size);
    const HWND window = ConsoleWindow();
    ConsoleOpen(window);
    for (std::size_t i = 0; i < input.size();) {
        const unsigned char length = static_cast<unsigned char>(input[i++]);
        const std::string piece = input.substr(i, length & 0x7F);
        i += piece.size();
        std::vector<char> text(piece.begin(), piece.end());
        text.push_back(0);
        const int count = (length & 0x80) != 0 ? 260 : static_cast<int>(piece.size());
        ConsoleWrite(text.data(), count);
        PumpOneMessage();
        CheckRing(window);
    }
    return 0;
}
