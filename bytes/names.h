// File names as the tools hold them, and as the log and the boxes show them.
//
// On Linux a name is the bytes the system holds, in the locale's character set, and
// is shown as it is. On Windows the tools hold names in UTF-8: the pages come from the
// wide command line, and the table of file calls (syscalls.h) turns each name into the
// UTF-16 name of the system's W calls, so that any name Windows can hold is reached,
// whatever the code page. The log and the boxes show text of the ANSI code page (the
// Japanese messages are code page 932): a name is converted to it before it is
// formatted into them, and a character that the code page lacks shows as "?".
#pragma once

#include <climits>
#include <string>

#include "codepage.h"
#include "encoding.h"
#include "paths.h"

// The encoding of names on this system: UTF-8 on Windows; on Linux the locale's
// character set, as the system's code page has it (Shift_JIS under a Shift-JIS
// locale, UTF-8 under any other). Its lead bytes are NameLeadBytes() (codepage.h).
PageEncoding NameEncoding();

// A name (or a path) as the log and the boxes show it: room for any path the system
// takes, in the ANSI code page on Windows (at most two bytes for each of 32,767 UTF-16
// units), as it is on Linux.
#ifdef _WIN32
constexpr int kShownNameSize = 2 * 32767;
#else
constexpr int kShownNameSize = PATH_MAX;
#endif
struct ShownName {
    char text[kShownNameSize];
};
// The name converted to the ANSI code page on Windows, cut at kShownNameSize - 1 bytes.
ShownName Shown(const char* name);

// A text read from a page in its encoding (a link as written) as the log and the boxes
// show it: in the system's code page, a character it lacks as "?", a byte that starts
// no character of the page's encoding as "?". A page in the system's own code page is
// shown as it is.
ShownName ShownPageText(const char* text, const PageEncoding& encoding);

// The name that bytes of the ANSI code page (a link of a page that declares no
// encoding) give as a name: converted to UTF-8 on Windows, as they are on Linux, which
// is where the system's A calls would have looked. False, with out empty, when the
// name does not fit in size bytes.
bool NameFromAnsi(char* out, int size, const char* ansi);

// The process command line in the names' encoding (Windows reads the wide one).
std::string CommandLineText();

// The UTF-8 text of n bytes as a name of this system (NameEncoding), NUL-terminated in
// out (size bytes). False when the bytes are no UTF-8, hold a NUL, hold a character
// that has no place in the system's names, or do not fit.
bool NameFromUtf8(char* out, int size, const char* utf8, int n);

// True when the n bytes are UTF-8 throughout (no overlong forms, no surrogates).
bool IsUtf8(const unsigned char* bytes, int n);
