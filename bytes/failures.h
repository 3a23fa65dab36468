// Failures of the file streams and of a rewrite. Each is printed on standard output at
// once and kept for the log, which shows it under the page's line: a program started
// from a desktop, and every Windows program, has no standard output to read. Where
// standard output is the terminal that shows the log, the log's line is the only one.
#pragma once

// The failure lines of one run that wait for the log. The run's streams hold it
// (RunStreams::failures); the driver hands it to the log after each page's line.
class FailureLines {
public:
    FailureLines() = default;
    FailureLines(const FailureLines&) = delete;
    FailureLines& operator=(const FailureLines&) = delete;

    // Prints the failure on standard output at once and keeps its line.
    void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A line of the tool's own, held in the ANSI code page (a Japanese one in code
    // page 932): printed indented on standard output, made fit for the terminal, and
    // kept for the log under the page's line as a failure is.
    void ReportLine(const char* line);
    // A line of the tool's own in the user's language: the English or the Japanese
    // text (held in code page 932), formatted as printf formats with the same
    // arguments, then reported as ReportLine reports it (printed whole, however long).
    void ReportWords(const char* english, const char* japanese, ...);
    // The failures reported and not yet forgotten, one line each (without the line
    // breaks around it), each ended by LF; "" when there are none.
    const char* Kept() const { return text_; }
    void Forget() {
        used_ = 0;
        text_[0] = 0;
    }

private:
    static constexpr int kBytes = 2048;  // what does not fit is dropped
    void Keep(const char* text);

    char text_[kBytes] = "";
    int used_ = 0;
};
