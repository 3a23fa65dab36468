// The log console: writes of any bytes, in pieces of any length, keep the ring's
// rows and cursor in range, store no line ends, NULs or double-byte characters, and
// painting reads only the ring (see the quiet interface's TextOut).
#include <string>

#include "console.h"
#include "fuzz_support.h"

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

void CheckRing(const LogConsole& console, HWND window) {
    Require(console.window == window, "the window handle beside the ring is intact");
    Require(ConsoleOf(window) == &console, "the window reaches its console");
    Require(console.top >= 0 && console.top < kVisibleRows, "the top row stays in the first half");
    Require(console.cursorRow >= 0 && console.cursorRow <= kVisibleRows, "the cursor row stays visible");
    Require(console.column >= 0, "the column never goes negative");
    for (const auto& row : console.ring)
        for (char b : row)
            Require(b != 0 && b != '\r' && b != '\n' && !IsLeadByte(b),
                    "the ring holds no NUL, line end or double-byte character");
}

}  // namespace

// The input after its first byte is a series of pieces: a length byte, then the piece.
// A piece whose length byte has its high bit set is written with a NUL and more text
// after it, which the NUL ends.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SameOpenFiles openFiles;
    const std::string input = StartRun(data, size);
    const HWND window = ConsoleWindow();
    LogConsole console;
    ConsoleOpen(console, window);
    for (std::size_t i = 0; i < input.size();) {
        const unsigned char length = static_cast<unsigned char>(input[i++]);
        std::string piece = input.substr(i, length & 0x7F);
        i += piece.size();
        if ((length & 0x80) != 0) piece += std::string("\0x\r\n", 4);
        ConsoleWrite(window, piece);
        PumpOneMessage(window);
        CheckRing(console, window);
    }
    return 0;
}
