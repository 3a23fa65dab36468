// Failures of the file streams and of a rewrite. Each is printed on standard output at
// once and kept for the log, which shows it under the page's line: a program started
// from a desktop, and every Windows program, has no standard output to read.
#pragma once

void ReportFailure(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line of the tool's own, held in the ANSI code page (a Japanese one in code page
// 932): printed indented on standard output, made fit for the terminal, and kept for
// the log under the page's line as a failure is.
void ReportLine(const char* line);
// The failures reported and not yet forgotten, one line each (without the line breaks
// around it), each ended by LF; "" when there are none.
const char* KeptFailures();
void ForgetFailures();
