#include "profile.h"

#include "names.h"
#include "next_page.h"
#include "paths.h"
#include "version.h"

namespace {

class AddToolRun : public ToolRun {
public:
    explicit AddToolRun(const RunOptions& options) { run_.dryRun = options.dryRun; }

    // The probe reads the links and the rel hrefs on its pass: the conversion that
    // follows takes them.
    ProbeVerdict Probe(PageAtHand& page) override {
        probed_ = ProbeAddPage(page.streams.rdFile, page.path);
        page.encoding = probed_.encoding;
        switch (probed_.onload) {
            case OnloadProbe::Found: return ProbeVerdict::AlreadyDone;
            case OnloadProbe::Unreadable: return ProbeVerdict::Unreadable;
            // The conversion looks for no onLoad of its own: a page that the probe
            // could not read whole is not converted.
            case OnloadProbe::CannotOpen:
            case OnloadProbe::NotReadWhole: return ProbeVerdict::CannotRead;
            // A browser would read the page in the encoding that its meta names past the
            // first block: what the probe read of it, and where a block would go, is not sure.
            case OnloadProbe::DeclaredLate:
                page.streams.failures.ReportWords(
                    "Encoding named only after the first 1,024 bytes (%s), page left as it is : %s",
                    "\220\346\223\252 1,024 \203o\203C\203g\202\346\202\350\214\343\202\305\225\266\216\232\203R"
                    "\201[\203h (%s) \202\252\216w\222\350\202\263\202\352\202\304\202\242\202\351\202\275\202\337"
                    "\201A\225\317\212\267\202\265\202\334\202\271\202\361 : %s",
                    probed_.encoding.name, Shown(page.path).text);
                return ProbeVerdict::CannotRead;
            case OnloadProbe::None: return ProbeVerdict::Convert;
        }
        return ProbeVerdict::Convert;
    }

    // Cancel in the not-found box, and a rewrite that failed, stop the batch; a page
    // that the rewrite left as it was does not.
    PageResult Convert(PageAtHand& page) override {
        const char* siteRoot = page.siteRoot[0] != 0 ? page.siteRoot : nullptr;
        switch (ConvertPage(run_, page.streams, page.path, probed_, page.window, page.batchNext, siteRoot)) {
            case AddResult::Rewritten:
            case AddResult::WouldRewrite: return PageOutcome::Converted;
            case AddResult::Unchanged: return {PageOutcome::NotConverted, NotConverted::Unchanged};
            case AddResult::CannotRead: return {PageOutcome::NotConverted, NotConverted::Failed};
            case AddResult::NoLinks:
            case AddResult::NoNextPage: return {PageOutcome::NotConverted, NotConverted::NoNextPage};
            case AddResult::Cancelled: return {PageOutcome::StopBatch, NotConverted::NoNextPage};
            default: return {PageOutcome::StopBatch, NotConverted::Failed};
        }
    }

private:
    AddRun run_;
    AddPage probed_;  // what the probe of the page at hand found
};

std::unique_ptr<ToolRun> StartRun(const RunOptions& options) { return std::make_unique<AddToolRun>(options); }

}  // namespace

const ToolProfile kAddTool = {
    .program = "addTovarineLite",
    .title = "addTovarineLite V" TOVARINE_VERSION_TEXT,
    .bannerWords = "AddTovarineLite V" TOVARINE_VERSION_TEXT,
    .startRun = StartRun,
    .caption = "AddTovarine Lite",
    .alreadyDoneJa = "%s \202\315\203g\203o\203\212\203\223\220\335\222u\215\317\202\335\202\251\201A\202\334\202\275\202\315\220V\213K\220\335\222u\225s\211\302\202\305\202\267.",
    .alreadyDoneEn = "%s : Tovarine already set, or newly unavailable.",
    .alreadyDoneCounted = "already set",
    .alreadyDoneCountedJa = "\220\335\222u\215\317\202\335",  // 設置済み
    .folderSkipsNeverDone = false,
    .separators = kPathSeparators,
    .logo = &kAddLogo,
};
