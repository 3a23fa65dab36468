// Each pass the tools make over a page, alone: the probes (the add tool's also reading
// the links, as it runs), the collectors and both rewrites (the rewrites with their
// copy and flushes; run it with TMPDIR on a memory file system to leave the disk out).
// Bytes per second are those of the page.
#include <benchmark/benchmark.h>

#include <string>

#include "collect.h"
#include "files.h"
#include "insert.h"
#include "posix.h"
#include "removal.h"

namespace {

// Shift-JIS text, tags and comments, as the pages of a Japanese manual hold them.
std::string MakePage(std::size_t size) {
    const std::string paragraph =
        "<p class=\"text\">\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x82\xc6\x95\x5c. Plain "
        "words, <b>bold</b> and <i>italic</i>; a <br> break.</p>\r\n"
        "<!-- a comment with <b>markup</b> and \x95\x5c inside -->\r\n";
    std::string page = "<html><head></head>\r\n<body>\r\n<a href=\"next.html\">next</a>\r\n";
    while (page.size() < size) page += paragraph;
    return page + "</body></html>\r\n";
}

struct Site {
    Site() {
        SetUiBackend(TerminalBackend());
        SetAnsiCodePage(932);
        WriteFile(page, text);
        WriteFile(dir / "added.html", text);
        InsertPreload(streams, addNames, (dir / "added.html").c_str(), (dir.path() + "/").c_str(), NoSources());
        added = ReadFile(dir / "added.html");
    }
    static PreloadSources NoSources() { return PreloadSources{"", nullptr, 0, std::nullopt}; }
    ScratchDir dir;
    RunStreams streams;
    TempNames addNames{"addtov%d.tmp"}, removeNames{"deltov%d.tmp"};
    PageEncoding encoding;
    int linkCount = 0;
    char links[kLinkRows][kValueSize];
    const std::string page = dir / "page.html";
    const std::string text = MakePage(4 << 20);
    std::string added;
};

Site& TheSite() {
    static Site site;
    return site;
}

void Pass(benchmark::State& state, void (*pass)(Site&)) {
    Site& site = TheSite();
    for (auto _ : state) pass(site);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * site.text.size()));
}

void Probe(Site& s) { benchmark::DoNotOptimize(ProbeBodyOnload(s.streams.rdFile, s.page.c_str(), &s.encoding)); }
void Links(Site& s) {
    benchmark::DoNotOptimize(CollectLinks(s.streams.sourceFile, s.page.c_str(), s.links, &s.encoding));
}
void ProbeAndLinks(Site& s) {
    benchmark::DoNotOptimize(
        ProbeBodyOnloadReadingLinks(s.streams.rdFile, s.page.c_str(), &s.encoding, s.links, &s.linkCount));
}
void Insert(Site& s) {
    InsertPreload(s.streams, s.addNames, s.page.c_str(), (s.dir.path() + "/").c_str(), Site::NoSources());
    WriteFile(s.page, s.text);  // back as it was, for the next round
}
void Remove(Site& s) {
    WriteFile(s.page, s.added);
    RemovePreload(s.streams, s.removeNames, s.page.c_str());
}

}  // namespace

BENCHMARK_CAPTURE(Pass, ProbeBodyOnload, Probe)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, CollectLinks, Links)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, ProbeReadingLinks, ProbeAndLinks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, InsertPreload, Insert)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pass, RemovePreload, Remove)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
