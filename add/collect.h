// The add tool's page scanners: the onLoad probe and the link and image collectors.
#pragma once

#include "encoding.h"
#include "paths.h"

constexpr int kLinkRows = 64;
constexpr int kMaxLinks = 62;
constexpr int kImageRows = 128;
constexpr int kMaxImages = 126;
constexpr int kValueSize = 258;  // a value holds at most 257 bytes and its NUL

extern char LinkTable[kLinkRows][kPathSize];
extern char ImageTable[kImageRows][kPathSize];

// What the onLoad probe answers, by the numbers the probe has always given.
enum class OnloadProbe {
    CannotOpen = -1,  // the page cannot be opened (the message is printed)
    None = 0,         // no body tag carries onLoad
    Found = 123,      // some body tag already carries onLoad
};
OnloadProbe ProbeBodyOnload(const char* path);
// The same probe, reading on the same pass the page's links into LinkTable, for the
// next LinksOf this page to take (when the probe read the page to its end).
OnloadProbe ProbeBodyOnloadReadingLinks(const char* path);
// The page's links in LinkTable as CollectLinks gives them, and its encoding: those
// that the probe's pass read, when it read this page last; else collected now.
int LinksOf(const char* page, PageEncoding* encoding);
// Link targets of <a href=...> in page order; the count (at most 62), or -1 when
// the page cannot be opened or read to its end.
int CollectLinks(const char* path, char (*table)[kPathSize]);
// Sources of <img src=...> in page order; the count (at most 126), or -1 as above.
int CollectImages(const char* path, char (*table)[kPathSize]);
// One attribute value from SourceFile into row; the bytes stored plus one, or -1
// when the value did not fit in size - 1 bytes: it is then read to its end and
// dropped, the row left empty.
int ReadAttrValue(char* row, int size);
