#include "failures.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "paths.h"
#include "win32.h"

namespace {

// Failure lines waiting for the log, each ended by LF, then a NUL; what does not fit
// is dropped.
constexpr int kFailureBytes = 2048;
char g_failures[kFailureBytes];
int g_failureBytes = 0;

// Keeps one line: the text without the line breaks around it.
void KeepFailure(const char* text) {
    while (*text == '\n') ++text;
    int n = static_cast<int>(std::strcspn(text, "\n"));
    n = std::min(n, kFailureBytes - 2 - g_failureBytes);
    if (n <= 0) return;
    std::memcpy(g_failures + g_failureBytes, text, static_cast<std::size_t>(n));
    g_failureBytes += n;
    g_failures[g_failureBytes++] = '\n';
    g_failures[g_failureBytes] = 0;
}

}  // namespace

void ReportFailure(const char* format, ...) {
    std::va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    std::vprintf(format, args);
    char text[2 * kPathSize + 128];
    std::vsnprintf(text, sizeof text, format, again);
    va_end(again);
    va_end(args);
    KeepFailure(text);
}

void ReportLine(const char* line) {
    char printed[kFailureBytes];
    std::snprintf(printed, sizeof printed, "    %s\n", line);
    PrintText(printed);
    KeepFailure(line);
}

const char* KeptFailures() { return g_failures; }

void ForgetFailures() {
    g_failureBytes = 0;
    g_failures[0] = 0;
}
