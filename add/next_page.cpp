#include "next_page.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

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
#include "link_facts.h"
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
constexpr const char kNoneChosenCaptionJa[] = "AddTovarine : \216\237\203y\201[\203W\202\310\202\265";
constexpr const char kNoneChosenTextJa[] =
    "%s \202\314\216\237\203y\201[\203W\202\315\221I\202\316\202\352\202\334\202\271\202\361\202\305"
    "\202\265\202\275.\r\n"
    "OK: \221\261\202\257\202\334\202\267 / \203L\203\203\203\223\203Z\203\213: "
    "\210\352\212\207\217\210\227\235\202\360\216~\202\337\202\334\202\267";
constexpr const char kWouldAskJa[] = "(\220q\202\313\202\334\202\267) ";
constexpr const char kChoiceCaptionEn[] = "AddTovarine : next page select ";
constexpr const char kChoiceTextEn[] = "Now setting: %s \r\nIs the next: %s ?";
constexpr const char kNotFoundCaptionEn[] = "AddTovarine : next page referring error ";
constexpr const char kNotFoundTextEn[] = "Not found: %s file.";
constexpr const char kNoneChosenCaptionEn[] = "AddTovarine : no next page ";
constexpr const char kNoneChosenTextEn[] = "No next page was chosen for %s.\r\nOK: go on; Cancel: stop the batch.";

// Room in a box's caption and text for a stored name as shown, a link and the words.
constexpr int kBoxTextSize = 1024;

// A link is shown in the system's code page, converted from its page's encoding.
void WriteOffer(HWND window, const char* link, const PageEncoding& encoding) {
    ConsoleWrite(window, " -> ");
    ConsoleWrite(window, ShownPageText(link, encoding).text);
    ConsoleWrite(window, " ");
}

// Box texts are formatted into their buffers and cut there when too long. A dry run
// shows no box: its log says the question would be asked, which no one answers.
bool AcceptsLink(const AddRun& run, HWND window, const char* curName, const char* link,
                 const PageEncoding& encoding) {
    if (run.dryRun) {
        ConsoleWrite(window, Japanese() ? kWouldAskJa : "(would ask) ");
        return false;
    }
    char caption[kBoxTextSize], text[kBoxTextSize];
    std::snprintf(caption, sizeof caption, "%s", Japanese() ? kChoiceCaptionJa : kChoiceCaptionEn);
    std::snprintf(text, sizeof text, Japanese() ? kChoiceTextJa : kChoiceTextEn, Shown(curName).text,
                  ShownPageText(link, encoding).text);
    return MessageBoxA(window, text, caption, MB_YESNO | MB_ICONINFORMATION | MB_TOPMOST) == IDYES;
}

// An OK/Cancel box: OK goes on with the batch, Cancel stops it. A dry run shows no
// box and goes on, as OK does.
AddResult SkipOrStop(const AddRun& run, HWND window, const char* captionText, const char* format, const char* name) {
    if (run.dryRun) return AddResult::NoNextPage;
    char caption[kBoxTextSize], text[kBoxTextSize];
    std::snprintf(caption, sizeof caption, "%s", captionText);
    std::snprintf(text, sizeof text, format, name);
    const int answer = MessageBoxA(window, text, caption, MB_OKCANCEL | MB_ICONWARNING | MB_TOPMOST);
    return answer == IDCANCEL ? AddResult::Cancelled : AddResult::NoNextPage;
}

// The chosen next page's file cannot be read.
AddResult NotFound(const AddRun& run, HWND window, const char* link, const PageEncoding& encoding) {
    return SkipOrStop(run, window, Japanese() ? kNotFoundCaptionJa : kNotFoundCaptionEn,
                      Japanese() ? kNotFoundTextJa : kNotFoundTextEn, ShownPageText(link, encoding).text);
}

// No link was chosen: every one offered was declined, or none could be offered.
AddResult NoneChosen(const AddRun& run, HWND window, const char* curName) {
    return SkipOrStop(run, window, Japanese() ? kNoneChosenCaptionJa : kNoneChosenCaptionEn,
                      Japanese() ? kNoneChosenTextJa : kNoneChosenTextEn, Shown(curName).text);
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

// One link of a page, resolved once: the file it names when it can be a next page
// (a file, not the page itself), that file's identity, and its label.
struct ResolvedLink {
    const char* href = "";  // as the page writes it
    bool page = false;
    LinkTarget target;
    FileIdentity file{};
    LinkLabel label = LinkLabel::None;
};

// A page's links and its rel hrefs, each resolved once, which every rule reads.
struct ResolvedPage {
    FileIdentity self{};
    std::vector<ResolvedLink> rows;         // the <a href> links, by row
    std::vector<ResolvedLink> relNext;      // the hrefs whose rel names the next page
    std::vector<ResolvedLink> relPrevious;  // and the previous one
    // The rows labelled so, that name a page.
    bool AnyLabelled(LinkLabel label) const {
        for (const ResolvedLink& row : rows)
            if (row.page && row.label == label) return true;
        return false;
    }
    // It names its previous page: a rel="prev" (whatever its file) or a link labelled so.
    bool NamesPrevious() const { return !relPrevious.empty() || AnyLabelled(LinkLabel::Previous); }
    // Its rel="prev" names the file.
    bool RelPreviousIs(const FileIdentity& file) const {
        for (const ResolvedLink& rel : relPrevious)
            if (rel.page && rel.file == file) return true;
        return false;
    }
    // Its rel="prev", or a link labelled previous, names the file.
    bool NamesAsPrevious(const FileIdentity& file) const {
        if (RelPreviousIs(file)) return true;
        for (const ResolvedLink& row : rows)
            if (row.page && row.label == LinkLabel::Previous && row.file == file) return true;
        return false;
    }
    // Some link names the file.
    bool LinksTo(const FileIdentity& file) const {
        for (const ResolvedLink& row : rows)
            if (row.page && row.file == file) return true;
        return false;
    }
    // A link labelled so names the file.
    bool LinksAs(const FileIdentity& file, LinkLabel label) const {
        for (const ResolvedLink& row : rows)
            if (row.page && row.file == file && row.label == label) return true;
        return false;
    }
};

ResolvedLink Resolve(const char* href, LinkLabel label, const LinkBase& base, const PageEncoding& encoding,
                     const FileIdentity& self) {
    ResolvedLink link;
    link.href = href;
    link.label = label;
    link.page = FindLinkTarget(&link.target, base, href, encoding) &&
                IdentifyFile(link.target.path.c_str(), &link.file) && !(link.file == self);
    return link;
}

void ResolveAll(std::vector<ResolvedLink>* out, const std::vector<std::string>& hrefs, const LinkBase& base,
                const PageEncoding& encoding, const FileIdentity& self) {
    for (const std::string& href : hrefs) out->push_back(Resolve(href.c_str(), LinkLabel::None, base, encoding, self));
}

// The page's links, read in its encoding, resolved from its folder, its <base> and the
// site root. The rows and the facts' hrefs stay where they are while the value is used.
ResolvedPage ResolvePage(const char* page, const char (*links)[kValueSize], int n, const LinkFacts& facts,
                         const PageEncoding& encoding, const char* siteRoot) {
    ResolvedPage resolved;
    IdentifyFile(page, &resolved.self);
    const std::string dir = FolderOf(page, kPathSeparators);
    const LinkBase base = BaseOfPage(dir.c_str(), facts.hasBase ? facts.base.c_str() : nullptr, siteRoot, encoding);
    for (int p = 0; p < n; ++p)
        resolved.rows.push_back(Resolve(links[p], facts.LabelOfRow(p), base, encoding, resolved.self));
    ResolveAll(&resolved.relNext, facts.relNext, base, encoding, resolved.self);
    ResolveAll(&resolved.relPrevious, facts.relPrevious, base, encoding, resolved.self);
    return resolved;
}

// Another page of the site, read for what it says of this one: its links, their facts
// and its resolved value, which points into them.
struct OtherPage {
    std::unique_ptr<char[][kValueSize]> links = std::make_unique<char[][kValueSize]>(kLinkRows);
    LinkFacts facts;
    ResolvedPage resolved;
};

// The other pages the rules read, each once: those the page links to and the page
// given after it.
class OtherPages {
public:
    OtherPages(ByteReader& in, const char* siteRoot) : in_(in), siteRoot_(siteRoot) {}
    // The page at path, or null when it cannot be read.
    const ResolvedPage* Of(const std::string& path) {
        FileIdentity file{};
        if (!IdentifyFile(path.c_str(), &file)) return nullptr;
        for (const Read& read : read_)
            if (read.file == file) return read.page ? &read.page->resolved : nullptr;
        Read read{file, std::make_unique<OtherPage>()};
        PageEncoding encoding;
        const int n = CollectLinks(in_, path.c_str(), read.page->links.get(), &encoding, &read.page->facts);
        if (n < 0)
            read.page.reset();
        else
            read.page->resolved = ResolvePage(path.c_str(), read.page->links.get(), n, read.page->facts, encoding,
                                              siteRoot_);
        read_.push_back(std::move(read));
        return read_.back().page ? &read_.back().page->resolved : nullptr;
    }

private:
    struct Read {
        FileIdentity file;
        std::unique_ptr<OtherPage> page;  // null: it cannot be read
    };
    ByteReader& in_;
    const char* siteRoot_;
    std::vector<Read> read_;
};

// A label that says its link may lead elsewhere than to the next page.
bool SaysOtherThanNext(LinkLabel label) {
    return label == LinkLabel::Previous || label == LinkLabel::Other || label == LinkLabel::ByDate;
}

// Which rule chose the next page; the log names it.
enum class NextRule { None, RelNext, RelPreviousBack, LabelledNext, InBatch, LastPage, Contents };

// The rule's words in the log, in the user's language (the Japanese in code page 932).
const char* WordsOf(NextRule rule) {
    const bool ja = Japanese();
    switch (rule) {
        case NextRule::RelNext: return "(rel=next) ";
        case NextRule::RelPreviousBack: return ja ? "(rel=prev \202\314\213t) " : "(rel=prev back) ";  // の逆
        case NextRule::LabelledNext:
            return ja ? "(\201u\216\237\201v\202\314\203\212\203\223\203N) " : "(labelled next) ";  // 「次」のリンク
        case NextRule::InBatch: return ja ? "(\216w\222\350\217\207) " : "(in batch) ";  // 指定順
        case NextRule::Contents: return ja ? "(\226\332\216\237\202\251\202\347) " : "(contents) ";  // 目次から
        case NextRule::LastPage: return ja ? " (\215\305\214\343\202\314\203y\201[\203W)" : " (last page)";  // 最後のページ
        default: return "";
    }
}

struct Decision {
    NextRule rule = NextRule::None;
    const ResolvedLink* link = nullptr;  // the next page's link; null for None and LastPage
    int row = -1;                        // its row, when it is one of the page's links
};

// The distinct files among the links that name a page, each by its first link.
std::vector<const ResolvedLink*> DistinctPages(const std::vector<ResolvedLink>& links) {
    std::vector<const ResolvedLink*> pages;
    for (const ResolvedLink& link : links) {
        bool seen = !link.page;
        for (const ResolvedLink* page : pages) seen = seen || page->file == link.file;
        if (!seen) pages.push_back(&link);
    }
    return pages;
}

// The page's next page from the site's own navigation, strongest evidence first.
class NextPageRules {
public:
    NextPageRules(const ResolvedPage& page, OtherPages& others, const char* batchNext)
        : page_(page), others_(others), batchNext_(batchNext) {}

    Decision Decide() {
        Decision decision;
        if (RelNext(&decision) || RelPreviousBack(&decision) || LabelledNext(&decision) || InBatch(&decision))
            return decision;
        if (EndsSeries()) return {NextRule::LastPage};
        Contents(&decision);
        return decision;
    }

private:
    // rel="next"; of several files, the one whose page names this one as its previous,
    // else the one the labelled next link names, else the page given next in the run,
    // else the first.
    bool RelNext(Decision* decision) {
        const std::vector<const ResolvedLink*> files = DistinctPages(page_.relNext);
        if (files.empty()) return false;
        const ResolvedLink* chosen = files.front();
        if (files.size() > 1) {
            const ResolvedLink* backward = nullptr;
            for (const ResolvedLink* file : files) {
                const ResolvedPage* other = others_.Of(file->target.path);
                if (backward == nullptr && other != nullptr && other->NamesAsPrevious(page_.self)) backward = file;
            }
            const ResolvedLink* labelled = Among(files, LabelledNextFile());
            const ResolvedLink* inBatch = Among(files, BatchNextFile());
            chosen = backward != nullptr ? backward : labelled != nullptr ? labelled : inBatch != nullptr ? inBatch
                                                                                                      : chosen;
        }
        *decision = {NextRule::RelNext, chosen};
        return true;
    }

    // It names its previous page and no next one: a rel="prev" (whatever its file), or a
    // link labelled previous to a page that links to this one. A "Back" to an index
    // that links to none of the slides but the first names no previous page. A
    // rel="next" whose file is not there says the series goes on all the same.
    bool EndsSeries() {
        if (!page_.relNext.empty()) return false;
        if (!page_.relPrevious.empty()) return true;
        for (const ResolvedLink& row : page_.rows) {
            if (!row.page || row.label != LinkLabel::Previous) continue;
            const ResolvedPage* other = others_.Of(row.target.path);
            if (other != nullptr && other->LinksTo(page_.self)) return true;
        }
        return false;
    }

    // The one page linked to whose rel="prev" names this page, rel="next"'s mirror.
    bool RelPreviousBack(Decision* decision) {
        const ResolvedLink* found = nullptr;
        for (const ResolvedLink* row : DistinctPages(page_.rows)) {
            if (row->label == LinkLabel::Previous || row->label == LinkLabel::Other) continue;
            const ResolvedPage* other = others_.Of(row->target.path);
            if (other == nullptr || !other->RelPreviousIs(page_.self)) continue;
            if (found != nullptr) return false;
            found = row;
        }
        return Take(decision, NextRule::RelPreviousBack, found);
    }

    // The link the page labels as its next, when the links so labelled name one file.
    bool LabelledNext(Decision* decision) { return Take(decision, NextRule::LabelledNext, LabelledNextRow()); }

    // The page given next in the run, when the two link each way and nothing says
    // otherwise: this page's link to it is labelled neither previous, another place
    // nor by date ("Older posts" leads on in one blog and back in another), no labelled next link names another page, and its link back is not
    // labelled next. A page whose navigation names its previous page and no next one
    // is the end of its series, whatever page follows it (an info page's "Back" names
    // the slide too); one whose next page's rel="prev" names it was taken above.
    bool InBatch(Decision* decision) {
        const ResolvedLink* next = BatchNextRow();
        if (next == nullptr || SaysOtherThanNext(next->label)) return false;
        if (page_.AnyLabelled(LinkLabel::Next) || page_.NamesPrevious()) return false;
        const ResolvedPage* other = others_.Of(next->target.path);
        if (other == nullptr || !other->LinksTo(page_.self) || other->LinksAs(page_.self, LinkLabel::Next))
            return false;
        return Take(decision, NextRule::InBatch, next);
    }

    // A contents page: it links to the one first page of a series (a page that names
    // a next page and no previous one) whose navigation links back to it as to another
    // place ("Index", "Contents"): a footnote it links back to makes no contents page.
    void Contents(Decision* decision) {
        const ResolvedLink* found = nullptr;
        for (const ResolvedLink* row : DistinctPages(page_.rows)) {
            const ResolvedPage* other = others_.Of(row->target.path);
            if (other == nullptr || other->NamesPrevious() || !other->LinksAs(page_.self, LinkLabel::Other)) continue;
            if (other->relNext.empty() && !other->AnyLabelled(LinkLabel::Next)) continue;
            if (found != nullptr) return;
            found = row;
        }
        Take(decision, NextRule::Contents, found);
    }

    bool Take(Decision* decision, NextRule rule, const ResolvedLink* link) {
        if (link == nullptr) return false;
        *decision = {rule, link, static_cast<int>(link - page_.rows.data())};
        return true;
    }

    // The first row labelled next, when every row so labelled names its file.
    const ResolvedLink* LabelledNextRow() const {
        const ResolvedLink* found = nullptr;
        for (const ResolvedLink& row : page_.rows) {
            if (!row.page || row.label != LinkLabel::Next) continue;
            if (found != nullptr && !(found->file == row.file)) return nullptr;
            if (found == nullptr) found = &row;
        }
        return found;
    }
    const FileIdentity* LabelledNextFile() const {
        const ResolvedLink* row = LabelledNextRow();
        return row != nullptr ? &row->file : nullptr;
    }

    // The page's first link to the page given after it in the run, or one to it that
    // is labelled previous, another place or by date; null when none links to it.
    const ResolvedLink* BatchNextRow() {
        const FileIdentity* file = BatchNextFile();
        if (file == nullptr) return nullptr;
        const ResolvedLink* first = nullptr;
        for (const ResolvedLink& row : page_.rows) {
            if (!row.page || !(row.file == *file)) continue;
            if (SaysOtherThanNext(row.label)) return &row;
            if (first == nullptr) first = &row;
        }
        return first;
    }
    const FileIdentity* BatchNextFile() {
        if (!batchIdentified_) {
            batchIdentified_ = true;
            batchKnown_ = batchNext_ != nullptr && IdentifyFile(batchNext_, &batchFile_) && !(batchFile_ == page_.self);
        }
        return batchKnown_ ? &batchFile_ : nullptr;
    }

    static const ResolvedLink* Among(const std::vector<const ResolvedLink*>& files, const FileIdentity* file) {
        if (file == nullptr) return nullptr;
        for (const ResolvedLink* link : files)
            if (link->file == *file) return link;
        return nullptr;
    }

    const ResolvedPage& page_;
    OtherPages& others_;
    const char* batchNext_;
    bool batchIdentified_ = false, batchKnown_ = false;
    FileIdentity batchFile_{};
};

// Offers the page's links in the run's order, each file once, only those that can be
// a next page; the accepted row, or -1. A page whose one link can be a next page takes
// it without a question, unless it is labelled previous or by date (where `ask` asks
// for every page, whatever the labels).
int ChooseLink(AddRun& run, const ResolvedPage& page, const PageEncoding& encoding, HWND window, const char* curName,
               bool ask) {
    const std::vector<const ResolvedLink*> offers = DistinctPages(page.rows);
    const auto offered = [&](int p) {
        for (const ResolvedLink* offer : offers)
            if (offer == &page.rows[static_cast<std::size_t>(p)]) return true;
        return false;
    };
    const int n = static_cast<int>(page.rows.size());
    const LinkLabel only = page.rows.empty() ? LinkLabel::None : page.rows[0].label;
    if (n == 1 && offered(0) && (ask || (only != LinkLabel::Previous && only != LinkLabel::ByDate))) {
        WriteOffer(window, page.rows[0].href, encoding);
        return 0;
    }
    for (int i = 0; i < kOrderSize; ++i) {
        const int p = run.linkOrder[i];
        if (p >= n || !offered(p)) continue;
        WriteOffer(window, page.rows[static_cast<std::size_t>(p)].href, encoding);
        if (AcceptsLink(run, window, curName, page.rows[static_cast<std::size_t>(p)].href, encoding)) {
            MoveToFront(run.linkOrder, i);
            return p;
        }
    }
    return -1;
}

// How the next page was chosen without a question: " -> p2.html (rel=next) ".
void WriteChosen(HWND window, const char* link, const PageEncoding& encoding, const char* how) {
    WriteOffer(window, link, encoding);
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

// The next page's images, and the rewrite that preloads them (a dry run stops before it).
AddResult PreloadNextPage(AddRun& run, RunStreams& streams, const char* page, const ResolvedLink& next, HWND window) {
    run.nextPath = next.target.path;
    run.linkDir = next.target.linkDir;
    const int m = CollectImages(streams.sourceFile, run.nextPath.c_str(), run.images, &run.nextEncoding);
    // A next page that the scanners cannot read is as good as missing.
    if (m == kUnreadablePage) ReportUnreadable(run.nextPath.c_str(), run.nextEncoding, "not read");
    // A next page that cannot be read is as good as missing (its failure is reported).
    if (m < 0) return AddResult::NoNextPage;
    WriteImageCount(window, m);
    if (run.dryRun) WriteImageSources(window, run.images, m);
    ReportMissingImages(run.nextPath.c_str(), next.href, run.images, m, run.nextEncoding, streams.failures);
    if (run.dryRun) return AddResult::WouldRewrite;
    const std::string curDir = FolderOf(page, kPathSeparators);
    return InsertPreload(streams, run.tempNames, page, curDir.c_str(),
                         PreloadSources{run.linkDir.c_str(), run.images, m, run.nextEncoding});
}

}  // namespace

AddRun::AddRun() {
    for (int i = 0; i < kOrderSize; ++i) linkOrder[i] = i;
}

AddPage ProbeAddPage(ByteReader& in, const char* path) {
    AddPage page;
    page.onload = ProbeBodyOnloadReadingLinks(in, path, &page.encoding, page.links, &page.linksRead, &page.facts);
    return page;
}

bool AsksForEveryPage() {
    const char* next = std::getenv("TOVARINE_NEXT");
    return next != nullptr && std::strcmp(next, "ask") == 0;
}

AddResult ConvertPage(AddRun& run, RunStreams& streams, const char* page, const AddPage& probed, HWND window,
                      const char* batchNext, const char* siteRoot) {
    PageEncoding pageEncoding = probed.encoding;
    const char (*links)[kValueSize] = probed.links;
    const LinkFacts* facts = &probed.facts;
    int n = probed.linksRead;
    if (n < 0) {
        n = CollectLinks(streams.sourceFile, page, run.links, &pageEncoding, &run.facts);
        links = run.links;
        facts = &run.facts;
    }
    if (n < 0) return AddResult::CannotRead;
    const ResolvedPage resolved = ResolvePage(page, links, n, *facts, pageEncoding, siteRoot);
    // With TOVARINE_NEXT=ask every page is asked about, whatever its links say.
    Decision decision;
    OtherPages others(streams.sourceFile, siteRoot);
    const bool ask = AsksForEveryPage();
    if (!ask) decision = NextPageRules(resolved, others, batchNext).Decide();
    if (decision.rule == NextRule::LastPage) {
        ConsoleWrite(window, WordsOf(NextRule::LastPage));
        return AddResult::NoNextPage;
    }
    if (decision.rule == NextRule::None && n == 0) return AddResult::NoLinks;
    std::string curName;
    FindRealName(&curName, page);
    if (decision.rule != NextRule::None) {
        if (decision.row >= 0) MovePositionToFront(run.linkOrder, decision.row);
        WriteChosen(window, decision.link->href, pageEncoding, WordsOf(decision.rule));
    } else {
        const int p = ChooseLink(run, resolved, pageEncoding, window, curName.c_str(), ask);
        if (p < 0) return NoneChosen(run, window, curName.c_str());
        decision.link = &resolved.rows[static_cast<std::size_t>(p)];
    }
    const AddResult result = PreloadNextPage(run, streams, page, *decision.link, window);
    return result == AddResult::NoNextPage ? NotFound(run, window, decision.link->href, pageEncoding) : result;
}
