// The remove tool's rewrite, over pages that hold fragments of our marks and authors'
// comments that begin like them: it only ever drops bytes of the page (a ">" may
// close a page that ended inside a body tag); a page with none of our blocks or
// applets comes out unchanged, our call in its onload too, and the probe finds
// nothing in it; and the result says whether the page changed.
#include <unistd.h>

#include "fuzz_support.h"
#include "removal.h"

namespace {

bool IsSubsequence(const std::string& part, const std::string& whole) {
    std::size_t i = 0;
    for (char c : part) {
        while (i < whole.size() && whole[i] != c) ++i;
        if (i == whole.size()) return false;
        ++i;
    }
    return true;
}

// True when `out` is `page` with some bytes left out, and at most a ">" added at the end.
bool OnlyDropsBytes(const std::string& page, const std::string& out) {
    if (IsSubsequence(out, page)) return true;
    return !out.empty() && out.back() == '>' && IsSubsequence(out.substr(0, out.size() - 1), page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SameOpenFiles openFiles;
    const std::string page = WithFragments(StartRun(data, size));
    const std::string path = WriteScratch("page.html", page);
    const RemoveResult result = RemovePreload(Streams(), RemoveNames(), path.c_str());
    const std::string removed = ReadScratch(path);
    Require(result == (removed == page ? RemoveResult::Unchanged : RemoveResult::Rewritten),
            "the remove rewrite succeeds, and says whether it changed the page");
    Require(access(ScratchPath("deltov0.tmp").c_str(), F_OK) != 0, "the temporary copy is gone");
    Require(OnlyDropsBytes(page, removed), "the remove rewrite only drops bytes");
    if (MayHoldOurBlock(page)) return 0;
    Require(removed == page, "a page with none of our blocks comes out unchanged");
    PageEncoding encoding;
    const PreloadProbe found = ProbeInstalledPreload(Streams().rdFile, path.c_str(), &encoding);
    Require(found != PreloadProbe::OurBlock,
            "the probe finds nothing in a page with none of our blocks");
    return 0;
}
