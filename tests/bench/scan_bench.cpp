// Each pass the tools make over a page, alone: the probes (the add tool's also reading
// the links, as it runs), the collectors and both rewrites (the rewrites with their
// copy and flushes; run it with TMPDIR on a memory file system to leave the disk out).
// Bytes per second are those of the page.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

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

// A gallery's page: a link and an image every few tags.
std::string MakeGalleryPage(std::size_t size) {
    const std::string cell =
        "<td><a href=\"photo12.html\" title=\"\x8e\xca\x90\x5e 12\"><img src=\"thumbs/t12.jpg\" "
        "alt=\"\x8e\xca\x90\x5e\" width=\"80\" height=\"60\"></a><br>\r\n"
        "<span class=\"cap\">\x93\xfa\x96\x7b\x8c\xea <b>12</b></span> <a href=\"p13.html\">next</a></td>\r\n";
    std::string page = "<html><head></head>\r\n<body>\r\n<table><tr>\r\n";
    while (page.size() < size) page += cell;
    return page + "</tr></table></body></html>\r\n";
}

struct Site {
    explicit Site(std::string pageText) : text(std::move(pageText)) {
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
    char images[kImageRows][kValueSize];
    const std::string page = dir / "page.html";
    const std::string text;
    std::string added;
};

Site& TheSite() {
    static Site site(MakePage(4 << 20));
    return site;
}

// The one site a benchmark runs on at a time: the gallery replaces the manual's pages.
Site& TheGallery() {
    static Site site(MakeGalleryPage(4 << 20));
    return site;
}

void Pass(benchmark::State& state, void (*pass)(Site&)) {
    Site& site = TheSite();
    for (auto _ : state) pass(site);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * site.text.size()));
}

void GalleryPass(benchmark::State& state, void (*pass)(Site&)) {
    Site& site = TheGallery();
    for (auto _ : state) pass(site);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * site.text.size()));
}

void Probe(Site& s) { benchmark::DoNotOptimize(ProbeBodyOnload(s.streams.rdFile, s.page.c_str(), &s.encoding)); }
void Links(Site& s) {
    benchmark::DoNotOptimize(CollectLinks(s.streams.sourceFile, s.page.c_str(), s.links, &s.encoding));
}
void Images(Site& s) {
    benchmark::DoNotOptimize(CollectImages(s.streams.sourceFile, s.page.c_str(), s.images, &s.encoding));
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
BENCHMARK_CAPTURE(GalleryPass, ProbeReadingLinks, ProbeAndLinks)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GalleryPass, CollectImages, Images)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GalleryPass, InsertPreload, Insert)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GalleryPass, RemovePreload, Remove)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
