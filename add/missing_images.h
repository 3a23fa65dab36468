// The next page's images that are not there, named under the page's line: a web
// author learns of a broken image before the visitors do.
#pragma once

#include "encoding.h"
#include "failures.h"
#include "paths.h"
#include "url_text.h"

// Names, in one line on standard output and kept in failures for the log, each of
// the m sources that is a relative path and names no file next to the next page (at
// nextPath; found as a link's file is found, in the next page's encoding). nextLink is
// the link as the page writes it. The line is cut with an ellipsis where the log's
// row ends.
void ReportMissingImages(const char* nextPath, const char* nextLink, const char (*sources)[kValueSize], int m,
                         const PageEncoding& nextEncoding, FailureLines& failures);

// The line for the missing sources, in the user's language; "" when none is missing.
// out holds size bytes; the line is cut to `width` bytes, ellipsis included.
void MissingImagesLine(char* out, int size, int width, const char* nextLink, const char* const* missing,
                       int count);
