#include "failures.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "language.h"
#include "paths.h"
#include "win32.h"

// Keeps one line: the text without the line breaks around it, then LF and a NUL.
void FailureLines::Keep(const char* text) {
    while (*text == '\n') ++text;
    int n = static_cast<int>(std::strcspn(text, "\n"));
    n = std::min(n, kBytes - 2 - used_);
    if (n <= 0) return;
    std::memcpy(text_ + used_, text, static_cast<std::size_t>(n));
    used_ += n;
    text_[used_++] = '\n';
    text_[used_] = 0;
}

void FailureLines::Report(const char* format, ...) {
    std::va_list args, measure, again;
    va_start(args, format);
    va_copy(measure, args);
    va_copy(again, args);
    if (!StandardOutputShowsLog()) std::vprintf(format, args);
    // The line holds whole paths, however long the system lets them be.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    std::string text(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    va_end(measure);
    va_end(args);
    Keep(text.c_str());
}

void FailureLines::ReportLine(const char* line) {
    char printed[kBytes];
    std::snprintf(printed, sizeof printed, "    %s\n", line);
    if (!StandardOutputShowsLog()) PrintText(printed);
    Keep(line);
}

void FailureLines::ReportWords(const char* english, const char* japanese, ...) {
    const char* format = Japanese() ? japanese : english;
    std::va_list args, measure;
    va_start(args, japanese);
    va_copy(measure, args);
    // The line holds whole paths, however long the system lets them be.
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    std::string line(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    std::vsnprintf(line.data(), line.size(), format, args);
    va_end(measure);
    va_end(args);
    line.resize(std::strlen(line.c_str()));
    if (!StandardOutputShowsLog()) PrintText(("    " + line + "\n").c_str());
    Keep(line.c_str());
}
