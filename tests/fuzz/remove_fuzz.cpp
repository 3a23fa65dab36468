// The remove tool's rewrite: it only ever drops bytes of the page (a ">" may close a
// page that ended inside a body tag); a page holding neither the marker word's first
// letters nor the add tool's "preloadNext()", in any case, comes out unchanged; and
// the result says whether the page changed.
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
    const std::string page = StartRun(data, size);
    const std::string path = WriteScratch("page.html", page);
    const RemoveResult result = RemovePreload(Streams(), RemoveNames(), path.c_str());
    const std::string removed = ReadScratch(path);
    Require(result == (removed == page ? RemoveResult::Unchanged : RemoveResult::Rewritten),
            "the remove rewrite succeeds, and says whether it changed the page");
    Require(access(ScratchPath("deltov0.tmp").c_str(), F_OK) != 0, "the temporary copy is gone");
    Require(OnlyDropsBytes(page, removed), "the remove rewrite only drops bytes");
    const std::string lower = Lower(page);
    if (lower.find("tov") == std::string::npos && lower.find("preloadnext()") == std::string::npos)
        Require(removed == page, "a page with nothing to remove comes out unchanged");
    return 0;
}
