#include "missing_images.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "codepage.h"
#include "collect.h"
#include "console.h"
#include "language.h"
#include "failures.h"
#include "link_file.h"
#include "url_text.h"

namespace {

// "%s の画像 %d 個が見つかりません: " in code page 932.
constexpr const char kMissingJa[] =
    "%s \202\314\211\346\221\234 %d \214\302\202\252\214\251\202\302\202\251\202\350\202\334\202\271\202\361: ";
constexpr const char kEllipsisJa[] = "\201\143";

// "…" as the log shows it: in the Japanese texts' code page, else in the system's,
// or three dots where it has none.
void Ellipsis(char (&ellipsis)[8]) {
    if (Japanese()) {
        std::strcpy(ellipsis, kEllipsisJa);
        return;
    }
    const WCHAR mark = 0x2026;
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(GetACP(), 0, &mark, 1, ellipsis, sizeof ellipsis - 1, nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
        std::strcpy(ellipsis, "...");
    else
        ellipsis[n] = 0;
}

// The longest start of text, at most n bytes, that ends between two characters of
// the system's code page.
int WholeCharacters(const char* text, int n) {
    int end = 0;
    const LeadBytes system = SystemLeadBytes();
    PairToggle pairs(system);
    for (int i = 0; i < n && text[i] != 0; ++i) {
        pairs.IsSecond(static_cast<unsigned char>(text[i]));
        if (!pairs.Pending()) end = i + 1;
    }
    if (!system.any)  // nor inside a UTF-8 sequence
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

}  // namespace

void MissingImagesLine(char* out, int size, int width, const char* nextLink, const char* const* missing,
                       int count) {
    out[0] = 0;
    if (count <= 0) return;
    int n = Japanese() ? std::snprintf(out, size, kMissingJa, nextLink, count)
                       : std::snprintf(out, size, "%d image%s of %s not found: ", count, count == 1 ? "" : "s",
                                       nextLink);
    if (n < 0 || n >= size) n = static_cast<int>(std::strlen(out));
    const int listStart = n;
    for (int i = 0; i < count && n < size - 1; ++i)
        n += std::snprintf(out + n, size - n, "%s%s", i > 0 ? ", " : "", missing[i]);
    n = static_cast<int>(std::strlen(out));
    if (n <= width) return;
    // Cut where the row ends, the ellipsis included; the words before the list stay whole.
    char ellipsis[8];
    Ellipsis(ellipsis);
    const int room = width - static_cast<int>(std::strlen(ellipsis));
    int cut = room > listStart ? listStart + WholeCharacters(out + listStart, room - listStart) : listStart;
    if (cut + static_cast<int>(std::strlen(ellipsis)) >= size) cut = size - 1 - static_cast<int>(std::strlen(ellipsis));
    std::strcpy(out + cut, ellipsis);
}

void ReportMissingImages(const char* nextPath, const char* nextLink, const char (*sources)[kValueSize], int m,
                         const PageEncoding& nextEncoding, FailureLines& failures) {
    const std::string dir = FolderOf(nextPath, kPathSeparators);
    const char* missing[kImageRows];
    int count = 0;
    const LeadBytes nextLead = LeadBytesOf(nextEncoding);
    for (int i = 0; i < m && count < kImageRows; ++i) {
        std::string path, storedName;
        char file[kValueSize];
        if (IsAbsoluteUrl(TrimmedValue(sources[i], nextLead), nextLead)) continue;  // a scheme, "/" or "\": not a file here
        LinkFile(file, sources[i], nextLead);
        if (file[0] == 0) continue;  // empty, or a fragment alone: nothing is fetched
        if (!FindLinkFile(&path, &storedName, dir.c_str(), sources[i], nextEncoding)) missing[count++] = sources[i];
    }
    char line[3 * kValueSize];
    MissingImagesLine(line, sizeof line, kDrawnBytes - 4, nextLink, missing, count);
    if (line[0] != 0) failures.ReportLine(line);
}
