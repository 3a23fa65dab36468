// Both body-onload probes over one page: the remove tool's finds a body onload
// wherever the add tool's does, and answers 123 only after a marker comment. The add
// tool's probe that reads the links on its pass answers as the probe alone, and the
// links and encoding it hands on, when it tells them, are those that the collector reads,
// and so are what the link tags say beside them (labels, rel="next" and "prev", <base>).
// A page whose meta further on names another encoding is left by the add tool's probe.
#include <cstring>

#include "collect.h"
#include "fuzz_support.h"
#include "paths.h"
#include "removal.h"

namespace {

void RequireLinksAlongAsApart(const std::string& path, int added) {
    static char along[kLinkRows][kValueSize], apart[kLinkRows][kValueSize];
    std::memset(along, 1, sizeof along);
    std::memset(apart, 1, sizeof apart);
    PageEncoding alongEncoding, own;
    int n = -1;
    static LinkFacts factsAlong, factsApart;
    Require(static_cast<int>(ProbeBodyOnloadReadingLinks(Streams().rdFile, path.c_str(), &alongEncoding, along,
                                                         &n, &factsAlong)) == added,
            "the probe reading the links along answers as the probe alone");
    const int collected = CollectLinks(Streams().sourceFile, path.c_str(), apart, &own, &factsApart);
    // A probe that stops at a body onload leaves unread what a meta further on may say of
    // the encoding, which the collector reads on to.
    if (added != static_cast<int>(OnloadProbe::Found))
        Require(alongEncoding.codePage == own.codePage && alongEncoding.declared == own.declared,
                "the probe reads the page in its encoding");
    if (n < 0) return;  // the conversion collects them
    Require(n == collected, "the links along count as the collector's");
    Require(std::memcmp(apart, along, sizeof apart) == 0, "the links along are the collector's, row by row");
    Require(factsAlong.labels == factsApart.labels && factsAlong.relNext == factsApart.relNext &&
                factsAlong.relPrevious == factsApart.relPrevious && factsAlong.hasBase == factsApart.hasBase &&
                factsAlong.base == factsApart.base,
            "what the link tags say is read along as the collector reads it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SameOpenFiles openFiles;
    const std::string page = StartRun(data, size);
    const std::string path = WriteScratch("page.html", page);
    PageEncoding encoding;
    const int added = static_cast<int>(ProbeBodyOnload(Streams().rdFile, path.c_str(), &encoding));
    const int installed = static_cast<int>(ProbeInstalledPreload(Streams().rdFile, path.c_str(), &encoding));
    // A page that no byte scanner reads is not read by either.
    Require((added == -2) == !encoding.readable && (installed == -2) == !encoding.readable,
            "both probes leave alone exactly the pages no byte scanner reads");
    if (!encoding.readable) return 0;
    Require(added == 0 || added == 123 || added == static_cast<int>(OnloadProbe::DeclaredLate),
            "the add tool's probe answers 0, 123, or that a meta further on names another encoding");
    if (added == static_cast<int>(OnloadProbe::DeclaredLate))
        Require(Lower(page).find("<meta") != std::string::npos, "another encoding is named only by a meta");
    Require(installed == 0 || installed == 1 || installed == 123,
            "the remove tool's probe answers 0, 1 or 123");
    const std::string lower = Lower(page);
    if (added == 123)
        Require(lower.find("<body") != std::string::npos && lower.find("onload") != std::string::npos,
                "onload is found only in a page that holds a body tag and the word");
    // The remove tool's probe finds only what is ours: our block or applet, our call.
    if (installed == 123)
        Require(page.find("<!-- Tovarine insert -->") != std::string::npos ||
                    lower.find("<applet code=\"tovarine") != std::string::npos ||
                    lower.find("<applet code='tovarine") != std::string::npos,
                "123 only for a block or an applet of ours");
    if (installed == 1) Require(lower.find("preloadnext()") != std::string::npos, "1 only for our call");
    RequireLinksAlongAsApart(path, added);
    return 0;
}
