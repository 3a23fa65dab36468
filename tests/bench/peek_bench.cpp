// The cost of one PeekMessageA, which the tools call once per byte of a page: with
// the terminal and, when a display can be opened, with the window.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "posix.h"

namespace {

LRESULT CALLBACK PaintingProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
    }
    return 0;
}

// A shown window with nothing left to paint, so each call finds an empty queue.
HWND OpenQuietWindow(UiBackend* ui) {
    ResetWindowing();
    SetUiBackend(ui);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PaintingProc;
    wc.lpszClassName = "bench";
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, "bench", "bench", 0, 0, 0, 384, 272, nullptr, nullptr,
                                nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    UpdateWindow(hwnd);
    return hwnd;
}

void PeekMessage(benchmark::State& state, UiBackend* ui) {
    OpenQuietWindow(ui);
    MSG msg;
    for (auto _ : state) benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("PeekMessageA/terminal", PeekMessage, TerminalBackend());
    std::string whyNot;
    if (UiBackend* window = OpenWindowBackend(&whyNot))
        benchmark::RegisterBenchmark("PeekMessageA/window", PeekMessage, window);
    else
        std::fprintf(stderr, "no window benchmark: %s\n", whyNot.c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
