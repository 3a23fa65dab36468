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
constexpr const char kWouldAskJa[] = "(\220q\202\313\202\334\202\267) ";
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

// Box texts are formatted into their buffers and cut there when too long. A dry run
// shows no box: its log says the question would be asked, which no one answers.
bool AcceptsLink(const AddRun& run, HWND window, const char* curName, const char* link) {
    if (run.dryRun) {
        ConsoleWrite(window, Japanese() ? kWouldAskJa : "(would ask) ");
        return false;
    }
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


// Moves link position p to the front of the order, as when the user accepts it.
void MovePositionToFront(int (&order)[kOrderSize], int p) {
    for (int i = 0; i < kOrderSize; ++i)
        if (order[i] == p) return MoveToFront(order, i);
}

// The file that a link of a page in `dir` names, as a browser finds it, told by its
// identity on disk; false when the link cannot be a next page.
bool LinkedFile(const char* link, const char* dir, const PageEncoding& encoding, FileIdentity* file) {
    std::string path;
    return CanBeNextPage(&path, link, dir, encoding) && IdentifyFile(path.c_str(), file);
}

// A page's links, with the file each names: a link is offered only at the first
// position that names its file, and only when it names one.
struct PageLinks {
    PageLinks(const char (*links)[kValueSize], int n, const char* dir, const PageEncoding& encoding)
        : links(links), n(n) {
        for (int p = 0; p < n; ++p) {
            offered[p] = LinkedFile(links[p], dir, encoding, &files[p]);
            for (int q = 0; q < p && offered[p]; ++q) offered[p] = !(offered[q] && files[q] == files[p]);
        }
    }
    // The first position that names the file, or -1.
    int Naming(const FileIdentity& file) const {
        for (int p = 0; p < n; ++p)
            if (offered[p] && files[p] == file) return p;
        return -1;
    }
    const char (*links)[kValueSize];
    int n;
    bool offered[kLinkRows];
    FileIdentity files[kLinkRows];
};

// Offers the links in the run's order; the accepted position, or -1. *lastOffered
// is the last position offered. Only links that can be a next page are offered, each
// file once: accepting any other could only end in the not-found box, or ask again.
int ChooseLink(AddRun& run, const PageLinks& page, HWND window, const char* curName, int* lastOffered) {
    if (page.n == 1) {
        WriteOffer(window, page.links[0]);
        return 0;
    }
    for (int i = 0; i < kOrderSize; ++i) {
        const int p = run.linkOrder[i];
        if (p >= page.n || !page.offered[p]) continue;
        WriteOffer(window, page.links[p]);
        *lastOffered = p;
        if (AcceptsLink(run, window, curName, page.links[p])) {
            MoveToFront(run.linkOrder, i);
            return p;
        }
    }
    return -1;
}

// The page given after this one in the run is its next page when the page links to it
// and it links back: the order alone is no proof (a file manager may hand the file
// grabbed first), nor is a link one way (every slide links to the first). The
// position of the page's first link to it, or -1.
int InBatchLink(AddRun& run, RunStreams& streams, const char* page, const PageLinks& links,
                const char* batchNext) {
    FileIdentity next, self;
    if (batchNext == nullptr || !IdentifyFile(batchNext, &next) || !IdentifyFile(page, &self) || next == self)
        return -1;
    const int p = links.Naming(next);
    if (p < 0) return -1;
    PageEncoding encoding;
    const int n = CollectLinks(streams.sourceFile, batchNext, run.batchNextLinks, &encoding);
    const std::string dir = FolderOf(batchNext, kPathSeparators);
    for (int q = 0; q < n; ++q) {
        FileIdentity back;
        if (LinkedFile(run.batchNextLinks[q], dir.c_str(), encoding, &back) && back == self) return p;
    }
    return -1;
}

// A dry run shows no box and goes on, as OK does.
AddResult NotFound(const AddRun& run, HWND window, const char* link) {
    if (run.dryRun) return AddResult::NoNextPage;
    char caption[kBoxTextSize], text[kBoxTextSize];
    std::snprintf(caption, sizeof caption, "%s", Japanese() ? kNotFoundCaptionJa : kNotFoundCaptionEn);
    std::snprintf(text, sizeof text, Japanese() ? kNotFoundTextJa : kNotFoundTextEn, link);
    const int answer =
        MessageBoxA(window, text, caption, MB_OKCANCEL | MB_ICONWARNING | MB_TOPMOST);
    return answer == IDCANCEL ? AddResult::Cancelled : AddResult::NoNextPage;
}

// How the next page was chosen without a question: " -> p2.html (rel=next) ".
void WriteChosen(HWND window, const char* link, const char* how) {
    WriteOffer(window, link);
    ConsoleWrite(window, how);
}

void WriteImageCount(HWND window, int m) {
    char text[32];
    std::snprintf(text, sizeof text, m >= 2 ? "(%d imgs) " : "(%d img) ", m);
    ConsoleWrite(window, text);
}

// The sources a dry run would preload, as the next page writes them: "[a.jpg b.jpg] ".
void WriteImageSources(HWND window, const char (*images)[kValueSize], int m) {
    if (m <= 0) return;
    ConsoleWrite(window, "[");
    for (int k = 0; k < m; ++k) {
        if (k > 0) ConsoleWrite(window, " ");
        ConsoleWrite(window, images[k]);
    }
    ConsoleWrite(window, "] ");
}

}  // namespace

AddRun::AddRun() {
    for (int i = 0; i < kOrderSize; ++i) linkOrder[i] = i;
}

AddPage ProbeAddPage(ByteReader& in, const char* path) {
    AddPage page;
    page.onload = ProbeBodyOnloadReadingLinks(in, path, &page.encoding, page.links, &page.linksRead, &page.relNext);
    return page;
}

AddResult ConvertPage(AddRun& run, RunStreams& streams, const char* page, const AddPage& probed, HWND window,
                      const char* batchNext) {
    PageEncoding pageEncoding = probed.encoding;
    const char (*links)[kValueSize] = probed.links;
    int n = probed.linksRead;
    if (n < 0) {
        n = CollectLinks(streams.sourceFile, page, run.links, &pageEncoding);
        links = run.links;
    }
    if (n < 0) return AddResult::CannotRead;
    const std::string curDir = FolderOf(page, kPathSeparators);
    // A page that names its next page itself is not asked about, whatever its links;
    // one that names its previous page and no next one ends its series.
    const bool ask = AsksForEveryPage();
    RelNext relNext;
    RelNames names;
    const RelNextSearch search =
        ask ? RelNextSearch::NotNamed
            : NamedRelNext(streams.sourceFile, probed.relNext, page, curDir.c_str(), pageEncoding, &relNext, &names);
    // A page not read whole may name its next page past the failure.
    if (search == RelNextSearch::Unread) return AddResult::CannotRead;
    const bool named = search == RelNextSearch::Named;
    if (!ask && !names.next && names.previous) {
        ConsoleWrite(window, " (last page)");
        return AddResult::NoNextPage;
    }
    if (!named && n == 0) return AddResult::NoLinks;
    std::string curName;
    FindRealName(&curName, page);

    int lastOffered = 0;
    int p = -1;
    if (named) {
        WriteChosen(window, relNext.href, "(rel=next) ");
    } else {
        const PageLinks offers(links, n, curDir.c_str(), pageEncoding);
        if (n > 1 && !ask) p = InBatchLink(run, streams, page, offers, batchNext);
        if (p >= 0) {
            MovePositionToFront(run.linkOrder, p);
            WriteChosen(window, links[p], "(in batch) ");
        } else {
            p = ChooseLink(run, offers, window, curName.c_str(), &lastOffered);
        }
    }
    const char* nextLink = named ? relNext.href : links[p >= 0 ? p : lastOffered];
    // The link is text of the page.
    const LeadBytes pageLead = LeadBytesOf(pageEncoding);
    char nextFile[kValueSize];
    LinkFile(nextFile, nextLink, pageLead);
    run.linkDir = DirPrefix(nextFile, kLinkSeparators, pageLead);
    std::string nextName;
    if (named) {
        run.nextPath = relNext.path;
        nextName = relNext.storedName;
    } else if (p >= 0) {
        FindLinkFile(&run.nextPath, &nextName, curDir.c_str(), nextLink, pageEncoding);
    }
    if (nextName.empty()) return NotFound(run, window, nextLink);

    const int m = CollectImages(streams.sourceFile, run.nextPath.c_str(), run.images, &run.nextEncoding);
    // A next page that the scanners cannot read is as good as missing.
    if (m == kUnreadablePage) {
        ReportUnreadable(run.nextPath.c_str(), run.nextEncoding, "not read");
        return NotFound(run, window, nextLink);
    }
    // A next page that cannot be read is as good as missing (its failure is reported).
    if (m < 0) return NotFound(run, window, nextLink);
    WriteImageCount(window, m);
    if (run.dryRun) WriteImageSources(window, run.images, m);
    ReportMissingImages(run.nextPath.c_str(), nextLink, run.images, m, run.nextEncoding, streams.failures);
    if (run.dryRun) return AddResult::WouldRewrite;
    return InsertPreload(streams, run.tempNames, page, curDir.c_str(),
                         PreloadSources{run.linkDir.c_str(), run.images, m, run.nextEncoding});
}
