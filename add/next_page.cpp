#include "next_page.h"

#include <cstdio>
#include <cstring>

#include "codepage.h"
#include "collect.h"
#include "console.h"
#include "driver.h"
#include "encoding.h"
#include "insert.h"
#include "link_file.h"
#include "missing_images.h"
#include "names.h"
#include "paths.h"
#include "rel_next.h"
#include "url_text.h"
#include "win32.h"

int LinkOrder[kOrderSize];

namespace {

constexpr const char kChoiceCaptionJa[] = "AddTovarine : \216Q\217\306\220\346\202\314\221I\221\360";
constexpr const char kChoiceTextJa[] =
    "\214\273\215\335\202\314\203y\201[\203W\202\315: %s \202\305\202\267\r\n"
    "\201@\216\237\202\314\203y\201[\203W\202\315: %s \202\305\202\346\202\353\202\265\202\242"
    "\202\305\202\267\202\251?";
constexpr const char kNotFoundCaptionJa[] = "AddTovarine : \216Q\217\306\220\346\203G\203\211\201[";
constexpr const char kNotFoundTextJa[] =
    "\216\237\203y\201[\203W: %s \202\314\203t\203@\203C\203\213\202\252\214\251\202\302\202\251"
    "\202\350\202\334\202\271\202\361.";
constexpr const char kChoiceCaptionEn[] = "AddTovarine : next page select ";
constexpr const char kChoiceTextEn[] = "Now setting: %s \r\nIs the next: %s ?";
constexpr const char kNotFoundCaptionEn[] = "AddTovarine : next page referring error ";
constexpr const char kNotFoundTextEn[] = "Not found: %s file.";

bool Japanese() { return GetUserDefaultLangID() == kLangJapanese; }

void WriteOffer(const char* link) {
    ConsoleWrite(" -> ", 4);
    ConsoleWrite(link, kPathSize);
    ConsoleWrite(" ", 1);
}

// Box texts are formatted into their buffers and cut there when too long.
bool AcceptsLink(const char* curName, const char* link) {
    char caption[kPathSize], text[kPathSize];
    std::snprintf(caption, sizeof caption, "%s", Japanese() ? kChoiceCaptionJa : kChoiceCaptionEn);
    std::snprintf(text, sizeof text, Japanese() ? kChoiceTextJa : kChoiceTextEn, Shown(curName).text, link);
    return MessageBoxA(ToolWindow(), text, caption, MB_YESNO | MB_ICONINFORMATION | MB_TOPMOST) ==
           IDYES;
}

// Moves entry i of LinkOrder to the front; the entries before it move back by one.
void MoveToFront(int i) {
    const int p = LinkOrder[i];
    std::memmove(LinkOrder + 1, LinkOrder, i * sizeof LinkOrder[0]);
    LinkOrder[0] = p;
}

// Offers the links in LinkOrder's order; the accepted position, or -1. *lastOffered
// is the last position offered.
// Only links that can be a next page are offered: accepting any other could only
// end in the not-found box.
int ChooseLink(int n, const char* curName, int* lastOffered, const char* curDir, const PageEncoding& encoding) {
    if (n == 1) {
        WriteOffer(LinkTable[0]);
        return 0;
    }
    for (int i = 0; i < kOrderSize; ++i) {
        const int p = LinkOrder[i];
        if (p >= n || !CanBeNextPage(LinkTable[p], curDir, encoding)) continue;
        WriteOffer(LinkTable[p]);
        *lastOffered = p;
        if (AcceptsLink(curName, LinkTable[p])) {
            MoveToFront(i);
            return p;
        }
    }
    return -1;
}

AddResult NotFound(const char* link) {
    char caption[kPathSize], text[kPathSize];
    std::snprintf(caption, sizeof caption, "%s", Japanese() ? kNotFoundCaptionJa : kNotFoundCaptionEn);
    std::snprintf(text, sizeof text, Japanese() ? kNotFoundTextJa : kNotFoundTextEn, link);
    const int answer =
        MessageBoxA(ToolWindow(), text, caption, MB_OKCANCEL | MB_ICONWARNING | MB_TOPMOST);
    return answer == IDCANCEL ? AddResult::Cancelled : AddResult::NoNextPage;
}

// The page named its next page: " -> p2.html (rel=next) ".
void WriteRelNext(const char* link) {
    WriteOffer(link);
    ConsoleWrite("(rel=next) ", 11);
}

void WriteImageCount(int m) {
    char text[32];
    std::snprintf(text, sizeof text, m >= 2 ? "(%d imgs) " : "(%d img) ", m);
    ConsoleWrite(text, sizeof text);
}

}  // namespace

void ResetLinkOrder() {
    for (int i = 0; i < kOrderSize; ++i) LinkOrder[i] = i;
}

AddResult ConvertPage(char* outPath, const char* page) {
    PageEncoding pageEncoding;
    const int n = LinksOf(page, &pageEncoding);
    if (n < 0) return AddResult::CannotRead;
    static char curDir[kPathSize], curName[kPathSize], linkDir[kPathSize];
    static char nextFile[kPathSize], nextPath[kPathSize], nextName[kPathSize];
    if (std::strlen(page) >= sizeof curDir) return AddResult::CannotRead;
    DirPrefix(curDir, page, kLinkSeparators);
    // A page that names its next page itself is not asked about, whatever its links.
    static RelNext relNext;
    const bool named = !AsksForEveryPage() && FindRelNext(page, curDir, &relNext);
    if (!named && n == 0) return AddResult::NoLinks;
    FindRealName(curName, page);

    int lastOffered = 0;
    const int p = named ? -1 : ChooseLink(n, curName, &lastOffered, curDir, pageEncoding);
    const char* nextLink = named ? relNext.href : LinkTable[p >= 0 ? p : lastOffered];
    if (named) WriteRelNext(nextLink);
    {
        // The link is text of the page.
        const LeadBytesInForce pageLeadBytes(LeadBytesOf(pageEncoding));
        LinkFile(nextFile, nextLink);
        DirPrefix(linkDir, nextFile, kLinkSeparators, LeadBytesOf(pageEncoding));
    }
    nextName[0] = 0;
    if (named) {
        std::strcpy(nextPath, relNext.path);
        std::strcpy(nextName, relNext.storedName);
    } else if (p >= 0) {
        FindLinkFile(nextPath, nextName, curDir, nextLink, pageEncoding);
    }
    if (nextName[0] == 0) return NotFound(nextLink);
    // A next page that the scanners cannot read is as good as missing.
    const PageEncoding nextEncoding = ReadPageEncoding(nextPath);
    if (!nextEncoding.readable) {
        ReportUnreadable(nextPath, nextEncoding, "not read");
        return NotFound(nextLink);
    }

    const int m = CollectImages(nextPath, ImageTable);
    // A next page that cannot be read is as good as missing (its failure is reported).
    if (m < 0) return NotFound(nextLink);
    WriteImageCount(m);
    ReportMissingImages(nextPath, nextLink, ImageTable, m, nextEncoding);
    return InsertPreload(outPath, page, curDir, linkDir, m, nextEncoding);
}
