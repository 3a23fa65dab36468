#include "next_page.h"

#include <cstdio>
#include <cstring>

#include "codepage.h"
#include "collect.h"
#include "console.h"
#include "driver.h"
#include "encoding.h"
#include "insert.h"
#include "language.h"
#include "link_file.h"
#include "missing_images.h"
#include "names.h"
#include "paths.h"
#include "rel_next.h"
#include "url_text.h"
#include "win32.h"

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

// Room in a box's caption and text for a stored name as shown, a link and the words.
constexpr int kBoxTextSize = 1024;

void WriteOffer(HWND window, const char* link) {
    ConsoleWrite(window, " -> ");
    ConsoleWrite(window, link);
    ConsoleWrite(window, " ");
}

// Box texts are formatted into their buffers and cut there when too long.
bool AcceptsLink(HWND window, const char* curName, const char* link) {
    char caption[kBoxTextSize], text[kBoxTextSize];
    std::snprintf(caption, sizeof caption, "%s", Japanese() ? kChoiceCaptionJa : kChoiceCaptionEn);
    std::snprintf(text, sizeof text, Japanese() ? kChoiceTextJa : kChoiceTextEn, Shown(curName).text, link);
    return MessageBoxA(window, text, caption, MB_YESNO | MB_ICONINFORMATION | MB_TOPMOST) == IDYES;
}

// Moves entry i of the order to the front; the entries before it move back by one.
void MoveToFront(int (&order)[kOrderSize], int i) {
    const int p = order[i];
    std::memmove(order + 1, order, i * sizeof order[0]);
    order[0] = p;
}

// Offers the n links in the run's order; the accepted position, or -1. *lastOffered
// is the last position offered. Only links that can be a next page are offered:
// accepting any other could only end in the not-found box.
int ChooseLink(AddRun& run, int n, HWND window, const char* curName, int* lastOffered, const char* curDir,
               const PageEncoding& encoding) {
    const char (*links)[kValueSize] = run.page.links;
    if (n == 1) {
        WriteOffer(window, links[0]);
        return 0;
    }
    for (int i = 0; i < kOrderSize; ++i) {
        const int p = run.linkOrder[i];
        if (p >= n || !CanBeNextPage(links[p], curDir, encoding)) continue;
        WriteOffer(window, links[p]);
        *lastOffered = p;
        if (AcceptsLink(window, curName, links[p])) {
            MoveToFront(run.linkOrder, i);
            return p;
        }
    }
    return -1;
}

AddResult NotFound(HWND window, const char* link) {
    char caption[kBoxTextSize], text[kBoxTextSize];
    std::snprintf(caption, sizeof caption, "%s", Japanese() ? kNotFoundCaptionJa : kNotFoundCaptionEn);
    std::snprintf(text, sizeof text, Japanese() ? kNotFoundTextJa : kNotFoundTextEn, link);
    const int answer =
        MessageBoxA(window, text, caption, MB_OKCANCEL | MB_ICONWARNING | MB_TOPMOST);
    return answer == IDCANCEL ? AddResult::Cancelled : AddResult::NoNextPage;
}

// The page named its next page: " -> p2.html (rel=next) ".
void WriteRelNext(HWND window, const char* link) {
    WriteOffer(window, link);
    ConsoleWrite(window, "(rel=next) ");
}

void WriteImageCount(HWND window, int m) {
    char text[32];
    std::snprintf(text, sizeof text, m >= 2 ? "(%d imgs) " : "(%d img) ", m);
    ConsoleWrite(window, text);
}

}  // namespace

AddRun::AddRun() {
    for (int i = 0; i < kOrderSize; ++i) linkOrder[i] = i;
}

AddResult ConvertPage(AddRun& run, RunStreams& streams, const char* page, HWND window) {
    AddPage& at = run.page;
    PageEncoding pageEncoding = at.encoding;
    // The links that the probe's pass read hold for this one look only.
    int n = at.linksRead;
    at.linksRead = -1;
    if (n < 0) n = CollectLinks(streams.sourceFile, page, at.links, &pageEncoding);
    if (n < 0) return AddResult::CannotRead;
    const std::string curDir = DirPrefix(page, kLinkSeparators);
    // A page that names its next page itself is not asked about, whatever its links.
    // The hrefs that the probe's pass read hold for this one look only.
    RelNext relNext;
    const RelNextSearch search = AsksForEveryPage()
                                     ? RelNextSearch::NotNamed
                                     : NamedRelNext(streams.sourceFile, at.relNext, page, curDir.c_str(), pageEncoding, &relNext);
    at.relNext.count = 0;
    at.relNext.complete = false;
    // A page not read whole may name its next page past the failure.
    if (search == RelNextSearch::Unread) return AddResult::CannotRead;
    const bool named = search == RelNextSearch::Named;
    if (!named && n == 0) return AddResult::NoLinks;
    std::string curName;
    FindRealName(&curName, page);

    int lastOffered = 0;
    const int p =
        named ? -1 : ChooseLink(run, n, window, curName.c_str(), &lastOffered, curDir.c_str(), pageEncoding);
    const char* nextLink = named ? relNext.href : at.links[p >= 0 ? p : lastOffered];
    if (named) WriteRelNext(window, nextLink);
    // The link is text of the page.
    const LeadBytes pageLead = LeadBytesOf(pageEncoding);
    char nextFile[kValueSize];
    LinkFile(nextFile, nextLink, pageLead);
    at.linkDir = DirPrefix(nextFile, kLinkSeparators, pageLead);
    std::string nextName;
    if (named) {
        at.nextPath = relNext.path;
        nextName = relNext.storedName;
    } else if (p >= 0) {
        FindLinkFile(&at.nextPath, &nextName, curDir.c_str(), nextLink, pageEncoding);
    }
    if (nextName.empty()) return NotFound(window, nextLink);

    const int m = CollectImages(streams.sourceFile, at.nextPath.c_str(), at.images, &at.nextEncoding);
    // A next page that the scanners cannot read is as good as missing.
    if (m == kUnreadablePage) {
        ReportUnreadable(at.nextPath.c_str(), at.nextEncoding, "not read");
        return NotFound(window, nextLink);
    }
    // A next page that cannot be read is as good as missing (its failure is reported).
    if (m < 0) return NotFound(window, nextLink);
    WriteImageCount(window, m);
    ReportMissingImages(at.nextPath.c_str(), nextLink, at.images, m, at.nextEncoding, streams.failures);
    return InsertPreload(streams, run.tempNames, page, curDir.c_str(),
                         PreloadSources{at.linkDir.c_str(), at.images, m, at.nextEncoding});
}
