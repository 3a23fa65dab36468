// The add tool's rewrite followed by the remove tool's gives every qualifying page
// back: real pages nobody here wrote, and generated ones full of awkward bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "collect.h"
#include "fault_plan.h"
#include "files.h"
#include "fixtures.h"
#include "gives_page_back.h"
#include "insert.h"
#include "removal.h"
#include "scripted_ui.h"
#include "tag_pages.h"
#include "test_system.h"

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Pages that hold our call or an applet named with the marker word: the removal may
// change them beyond the block. Comments that begin like our marker are the page's.
bool HoldsOurs(const std::string& text) {
    const std::string lower = Lower(text);
    return lower.find("preloadnext") != std::string::npos ||
           lower.find("<applet code=\"tovarine") != std::string::npos ||
           lower.find("<applet code='tovarine") != std::string::npos;
}

// The text ends with a lead byte of code page 932 whose second byte does not follow.
bool EndsInHalfCharacter(const std::string& text) {
    bool pending = false;  // a lead byte waits for its second byte
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        pending = !pending && ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC));
    }
    return pending;
}

// The page-back rule of the insert fuzz target, as a test's assertion.
::testing::AssertionResult GivesPageBack(const std::string& page, const std::string& back) {
    std::size_t at = 0;
    if (::GivesPageBack(page, back, &at)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs at byte " << at << " of the page";
}

class RoundTrip : public ::testing::Test {
protected:
    FlushesSkipped flushesSkipped;  // what is written is checked, not that it reached the disk
    void SetUp() override {
        ScriptedUi::Install();
        std::strcpy(images[0], "a.gif");
        std::strcpy(images[1], "img/b.gif");
        std::strcpy(images[2], "q\"<x>\\</script>pt>\r\n.gif");  // every byte that is escaped
    }
    void TearDown() override { UseAnsiCodePage(0); }

    // Adds, then removes; false when the add tool would not convert the page. A page
    // whose body tag has an onload of its own is left alone by the add tool, and by
    // the remove tool too.
    bool Check(const std::string& text, const std::string& name) {
        const std::string page = dir / "page.html";
        WriteFile(page, text);
        if (HoldsOurs(text)) return false;
        PageEncoding encoding;
        if (Number(ProbeBodyOnload(streams.rdFile, page.c_str(), &encoding)) == 123) {
            if (Lower(text).find("preloadnext()") == std::string::npos) {
                EXPECT_EQ(RemovePreload(streams, removeNames, page.c_str()), RemoveResult::Unchanged) << name;
                EXPECT_EQ(ReadFile(page), text) << name;
            }
            return false;
        }
        const AddResult addResult = InsertPreload(streams, addNames, page.c_str(), (dir.path() + "/").c_str(),
                                                  PreloadSources{"sub/", images, 3, std::nullopt});
        const std::string added = ReadFile(page);
        EXPECT_EQ(addResult, added == text ? AddResult::Unchanged : AddResult::Rewritten) << name;
        if (Lower(text).find("<body") == std::string::npos) { EXPECT_EQ(added, text) << name; }
        const RemoveResult removeResult = RemovePreload(streams, removeNames, page.c_str());
        const std::string back = ReadFile(page);
        EXPECT_EQ(removeResult, back == added ? RemoveResult::Unchanged : RemoveResult::Rewritten) << name;
        EXPECT_TRUE(GivesPageBack(text, back)) << name;
        return true;
    }
    ScratchDir dir;
    RunStreams streams;
    TempNames addNames{"addtov%d.tmp"}, removeNames{"deltov%d.tmp"};
    char images[3][kValueSize];
};

// Every page of the corpus that the repository carries (tests/corpus, its SOURCES.md names
// each folder) comes back from the two tools. The pages of each folder are counted, so
// that a folder lost from a clone fails the test rather than shrinking it; a folder
// added to the corpus is named here.
TEST_F(RoundTrip, CorpusPages) {
    const std::filesystem::path corpus = TOVARINE_CORPUS;
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << "no corpus at " << corpus;
    const struct Folder {
        const char* path;
        int pages;
    } kFolders[] = {
        {"html5lib/tree-construction", 269}, {"html5lib/tokenizer", 20}, {"tidy/testbase", 231},
        {"tidy/unknown", 43}, {"tidy/special", 3}, {"tidy/access", 23},
        {"sjis/teraterm-ja", 380}, {"sjis/sakura-help", 393}, {"sjis/ffftp-help", 62},
        {"sites/xfig-manual", 58}, {"sites/httrack-doc", 37},
    };
    const auto isPage = [](const std::filesystem::directory_entry& entry) {
        const std::string ext = Lower(entry.path().extension().string());
        return entry.is_regular_file() && (ext == ".html" || ext == ".htm" || ext == ".xhtml");
    };
    int checked = 0, converted = 0;
    for (const Folder& folder : kFolders) {
        const std::filesystem::path dirPath = corpus / folder.path;
        ASSERT_TRUE(std::filesystem::is_directory(dirPath)) << "no corpus folder " << dirPath;
        int pages = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dirPath)) {
            if (!isPage(entry)) continue;
            const bool shiftJis = entry.path().string().find("/sjis/") != std::string::npos ||
                                  entry.path().filename() == "case-661606.html";
            UseAnsiCodePage(shiftJis ? 932 : 0);
            const std::string text = ReadFile(entry.path().string());
            ++pages;
            if (Check(text, entry.path().string())) ++converted;
        }
        EXPECT_EQ(pages, folder.pages) << folder.path;
        checked += pages;
    }
    const auto all = std::filesystem::recursive_directory_iterator(corpus);
    EXPECT_EQ(std::count_if(begin(all), end(all), isPage), checked) << "pages in folders not named here";
    EXPECT_GT(converted, checked / 2);
}

// Where the tools now read as the browser does: quoted ">" in a body tag, body tags
// in raw text, and the real pages that showed it.
TEST_F(RoundTrip, PagesReadAsTheBrowserReadsThem) {
    const std::string pages[] = {
        "<body title=\"a>b\">",
        "<body title='a>b' onclick=\"x>y\">text</body>",
        "<body title=\"a>b>",
        "<script>w('<body onload=\"init()\">')</script><body>",
        "<title><body></title><noscript><img src=x></noscript><body bgcolor=white>",
        "<script><!--</script><body>-->",
    };
    std::vector<std::string> all(std::begin(pages), std::end(pages));
    // A "<" in a tag's name, and quoted values: the tag pages, with body tags or none.
    all.insert(all.end(), PagesWithoutBodyTag().begin(), PagesWithoutBodyTag().end());
    all.insert(all.end(), PagesWithBodyTag().begin(), PagesWithBodyTag().end());
    for (const int codePage : {0, 932}) {
        if (!UseAnsiCodePage(codePage)) continue;
        for (const std::string& page : all) EXPECT_TRUE(Check(page, page)) << codePage << " " << page;
    }
    UseAnsiCodePage(0);
    Check("<body title=\"a>b\">", "title");
    EXPECT_EQ(ReadFile(dir / "page.html"), "\r\n<body title=\"a>b\">");  // the separator stays
    for (const char* file : {"case-443678.html", "case-533105.html", "tests16-179.html", "case-1090318.html",
                             "template-063.html"}) {
        const std::string page = ReadFixture(std::string("rawtext/") + file);
        Check(page, file);
        EXPECT_TRUE(GivesPageBack(page, ReadFile(dir / "page.html"))) << file;
    }
}

// Pages whose comments begin like our marker: the add tool's block goes, and their
// own comments, scripts and text stay, byte for byte.
TEST_F(RoundTrip, CommentsLikeOurMarkerStay) {
    for (const char* file : {"next-page-note.html", "hide-from-old-browsers.html"}) {
        const std::string page = ReadFixture(std::string("removal/") + file);
        const std::string path = dir / "page.html";
        WriteFile(path, page);
        EXPECT_EQ(InsertPreload(streams, addNames, path.c_str(), (dir.path() + "/").c_str(),
                                PreloadSources{"sub/", images, 3, std::nullopt}),
                  AddResult::Rewritten)
            << file;
        EXPECT_NE(ReadFile(path).find("<!-- Tovarine insert -->"), std::string::npos) << file;
        EXPECT_EQ(RemovePreload(streams, removeNames, path.c_str()), RemoveResult::Rewritten) << file;
        EXPECT_EQ(ReadFile(path), page) << file;
    }
}

TEST_F(RoundTrip, GeneratedPages) {
    static const char* const kPieces[] = {
        "<body", "<BODY bgcolor=white", "<Bodyx", ">", "<!--", "-->", "<!-", "<!", "<", "-",
        "\r\n", "\r", "\n", " ", "\t", "\x1a", "'", "\"", "a", "b", "o", "d", "y", "t", "p",
        "<a href=x>", "<img src=y>", "title=", "</script>", "\x81", "\x95\\", "\x93\xfa", "\xff",
        "\x83>", "\x81-", "on", "load",
        // Comments of the page's own that begin like our marker, and scripts after them.
        "<!-- Tov", "<!-- Tovarine insert -->", "<script>", "pt>",
    };
    std::mt19937 random(20261215);
    int converted = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        const int pieces = 1 + static_cast<int>(random() % 40);
        for (int k = 0; k < pieces; ++k) text += kPieces[random() % std::size(kPieces)];
        // A page cut in the middle of a character inside a body tag gets the attribute
        // glued to the half character, which then pairs with it: left out here.
        if (n % 2 == 0 && EndsInHalfCharacter(text)) text += 'z';
        UseAnsiCodePage(n % 2 == 0 ? 932 : 0);
        if (Check(text, ::testing::PrintToString(text))) ++converted;
    }
    EXPECT_GT(converted, 1000);
}

}  // namespace
