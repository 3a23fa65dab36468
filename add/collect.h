// The add tool's page scanners: the onLoad probe and the link and image collectors.
// Each reads one page through the reader it is given, in the page's own encoding,
// into the table it is given.
#pragma once

#include "encoding.h"
#include "paths.h"
#include "link_facts.h"
#include "streams.h"

constexpr int kLinkRows = 64;
constexpr int kMaxLinks = 62;
constexpr int kImageRows = 128;
constexpr int kMaxImages = 126;

// What the onLoad probe answers, by the numbers the probe has always given.
enum class OnloadProbe {
    Unreadable = -2,  // in an encoding that no byte scanner reads (nothing printed)
    NotReadWhole = -3,  // opened, but a read of it failed (the message is printed)
    CannotOpen = -1,  // the page cannot be opened (the message is printed)
    None = 0,         // no body tag carries onLoad
    Found = 123,      // some body tag already carries onLoad
    DeclaredLate = -4,  // a meta past the first block names another encoding (*encoding)
                        // than the page was read in: left unread (nothing printed)
};
// *encoding receives what the page's first block says of its encoding.
OnloadProbe ProbeBodyOnload(ByteReader& in, const char* path, PageEncoding* encoding);
// The same probe, reading on the same pass the page's links into `links`: *linkCount
// is their count as CollectLinks gives it, or -1 when the pass could not tell them
// (a body tag carries onLoad, so the pass stopped there, or the page did not read to
// its end).
// With facts, what the page's tags say beside the links is read along as well (see
// LinkFacts): complete when *linkCount is.
OnloadProbe ProbeBodyOnloadReadingLinks(ByteReader& in, const char* path, PageEncoding* encoding,
                                        char (*links)[kValueSize], int* linkCount, LinkFacts* facts = nullptr);

// What a collector answers for a page in an encoding that no byte scanner reads.
constexpr int kUnreadablePage = -2;
// Link targets of <a href=...> in page order; the count (at most 62), -1 when the
// page cannot be opened or read to its end, or kUnreadablePage. *encoding as above;
// with facts, what the tags say beside the links.
int CollectLinks(ByteReader& in, const char* path, char (*table)[kValueSize], PageEncoding* encoding,
                 LinkFacts* facts = nullptr);
// Sources of <img src=...> in page order; the count (at most 126), or as above.
int CollectImages(ByteReader& in, const char* path, char (*table)[kValueSize], PageEncoding* encoding);
