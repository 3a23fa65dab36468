#include "profile.h"

#include "paths.h"
#include "removal.h"
#include "rewrite.h"
#include "version.h"

namespace {

class RemoveToolRun : public ToolRun {
public:
    explicit RemoveToolRun(const RunOptions& options) : dryRun_(options.dryRun) {}

    // Every answer but "no onload at all" lets the removal run, but for a page that the
    // probe could not read whole: what it holds is not known.
    ProbeVerdict Probe(PageAtHand& page) override {
        switch (ProbeInstalledPreload(page.streams.rdFile, page.path, &page.encoding)) {
            case PreloadProbe::None: return ProbeVerdict::AlreadyDone;
            case PreloadProbe::Unreadable: return ProbeVerdict::Unreadable;
            case PreloadProbe::CannotOpen:
            case PreloadProbe::NotReadWhole: return ProbeVerdict::CannotRead;
            default: return ProbeVerdict::Convert;
        }
    }

    // A page left as it was (nothing of ours in it) is no conversion either. A dry run
    // stops at the probe's finding: the page holds a block.
    PageResult Convert(PageAtHand& page) override {
        if (dryRun_) return PageOutcome::Converted;
        switch (RemovePreload(page.streams, tempNames_, page.path)) {
            case RemoveResult::Rewritten: return PageOutcome::Converted;
            case RemoveResult::Unchanged: return {PageOutcome::NotConverted, NotConverted::Unchanged};
            default: return {PageOutcome::NotConverted, NotConverted::Failed};
        }
    }

private:
    bool dryRun_;
    TempNames tempNames_{"deltov%d.tmp"};
};

std::unique_ptr<ToolRun> StartRun(const RunOptions& options) { return std::make_unique<RemoveToolRun>(options); }

}  // namespace

const ToolProfile kRemoveTool = {
    .program = "delTovarineLite",
    .title = "delTovarineLite V" TOVARINE_VERSION_TEXT,
    .bannerWords = "delTovarineLite V" TOVARINE_VERSION_TEXT,
    .startRun = StartRun,
    .caption = "delTovarine Lite",
    .alreadyDoneJa = "%s \202\315\203g\203o\203\212\203\223\215\355\217\234\215\317\202\335\202\305\202\267.",
    .alreadyDoneEn = "%s : Tovarine already removed.",
    .alreadyDoneCounted = "already removed",
    .alreadyDoneCountedJa = "\215\355\217\234\215\317\202\335",  // 削除済み
    .folderSkipsNeverDone = true,
    .separators = kNativeSeparators,
    .logo = &kRemoveLogo,
};
