// The link and image collectors: never more than 62 / 126 rows counted, never more
// than 257 bytes in a row, nothing written past the row after the last counted one,
// and every value a run of the page's own bytes; a page in an encoding that no byte
// scanner reads is not read.
#include <cstring>

#include "collect.h"
#include "fuzz_support.h"

namespace {

constexpr char kUntouched = 0x01;

bool Untouched(const char* row) {
    for (int i = 0; i < kValueSize; ++i)
        if (row[i] != kUntouched) return false;
    return true;
}

void CheckTable(const std::string& page, int count, char (*table)[kValueSize], int rows, int limit) {
    Require(count >= 0 && count <= limit, "the count stays within the limit");
    for (int r = 0; r <= count && r < rows; ++r) {
        if (Untouched(table[r])) {
            Require(r == count, "every counted row is written");
            continue;
        }
        const void* end = std::memchr(table[r], 0, kValueSize);
        Require(end != nullptr, "a row holds at most 257 bytes and its NUL");
        Require(page.find(table[r]) != std::string::npos, "a value is a run of the page's bytes");
    }
    for (int r = count + 1; r < rows; ++r) Require(Untouched(table[r]), "rows past the count stay untouched");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SameOpenFiles openFiles;
    const std::string page = StartRun(data, size);
    const std::string path = WriteScratch("page.html", page);
    static char links[kLinkRows][kValueSize], images[kImageRows][kValueSize];
    std::memset(links, kUntouched, sizeof links);
    std::memset(images, kUntouched, sizeof images);
    PageEncoding encoding;
    const int linkCount = CollectLinks(Streams().sourceFile, path.c_str(), links, &encoding);
    // A page that no byte scanner reads is not read at all.
    Require((linkCount == kUnreadablePage) == !encoding.readable, "only an unreadable page is not read");
    if (linkCount == kUnreadablePage) return 0;
    CheckTable(page, linkCount, links, kLinkRows, kMaxLinks);
    CheckTable(page, CollectImages(Streams().sourceFile, path.c_str(), images, &encoding), images, kImageRows,
               kMaxImages);
    return 0;
}
