#include "profile.h"

#include "paths.h"
#include "removal.h"
#include "version.h"

namespace {

// Every answer but "no onload at all" lets the removal run, a page that cannot be
// opened included: the removal then reports its own failure.
bool NothingToRemove(const char* page) { return ProbeInstalledPreload(page) == PreloadProbe::None; }

// A page left as it was (nothing of ours in it) is no conversion either.
PageResult Remove(char* outPath, const char* page) {
    switch (RemovePreload(outPath, page)) {
        case RemoveResult::Rewritten: return PageOutcome::Converted;
        case RemoveResult::Unchanged: return {PageOutcome::NotConverted, NotConverted::Unchanged};
        default: return {PageOutcome::NotConverted, NotConverted::Failed};
    }
}

}  // namespace

const ToolProfile kRemoveTool = {
    .title = "delTovarineLite V" TOVARINE_VERSION_TEXT,
    .bannerWords = "delTovarineLite V" TOVARINE_VERSION_TEXT,
    .startUp = nullptr,
    .alreadyDone = NothingToRemove,
    .convert = Remove,
    .caption = "delTovarine Lite",
    .alreadyDoneJa = "%s \202\315\203g\203o\203\212\203\223\215\355\217\234\215\317\202\335\202\305\202\267.",
    .alreadyDoneEn = "%s : Tovarine already removed.",
    .alreadyDoneCounted = "already removed",
    .separators = kNativeSeparators,
    .logo = &kRemoveLogo,
};
