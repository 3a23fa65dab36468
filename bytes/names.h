// The encoding of file names on this system, and texts made into such names: a link
// read from a page is text, while the file calls take names in the system's encoding.
#pragma once

#include "win32.h"

// The code page in which the file calls take names: the ANSI code page, the one the
// Windows A functions take and, on Linux, the locale's (Shift_JIS under a Shift-JIS
// locale, UTF-8 under any other).
UINT NameCodePage();

// The UTF-8 text of n bytes as a name of this system, NUL-terminated in out (size
// bytes). False when the bytes are no UTF-8, hold a NUL, hold a character that has no
// place in the system's names, or do not fit.
bool NameFromUtf8(char* out, int size, const char* utf8, int n);

// True when the n bytes are UTF-8 throughout (no overlong forms, no surrogates).
bool IsUtf8(const unsigned char* bytes, int n);
