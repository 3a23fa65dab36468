// The file a link names, looked up as a browser finds it: the link's text in the
// page's encoding under the name the system gives that text, then under the bytes of
// the UTF-8 path a browser asks for, then the link's own bytes. Built into the Linux tests, where a test chooses the code page, and into the
// Windows tests, which run once under code page 1252 and once under 932.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding.h"
#include "failures.h"
#include "files.h"
#include "link_file.h"
#include "missing_images.h"
#include "paths.h"
#include "streams.h"
#include "test_system.h"

namespace {

// 写 in each encoding of the table.
const std::string kUtf8 = "\xE5\x86\x99", kShiftJis = "\x8E\xCA", kGbk = "\xD0\xB4";

enum class Kind { Undeclared, ShiftJis, Utf8, Gbk };

struct PageKind {
    const char* name;
    Kind kind;
    std::string meta;   // the declaration, or none
    std::string bytes;  // 写 as the page writes it, when it declares its encoding
};

// A system: the name it gives 写 (the tools' names are bytes of the locale on Linux,
// UTF-8 on Windows), how a page that declares no encoding writes 写 (empty: its code
// page lacks it), and the name that the bytes of 写 in each encoding give (empty:
// none), as the system's calls read a name in bytes: the bytes themselves on Linux,
// the ANSI code page's reading of them on Windows.
struct System {
    const char* name;
    int codePage;
    std::string text;
    std::string undeclared;
    std::string ownBytes[4];  // by Kind: undeclared (its own writing), Shift_JIS, UTF-8, GBK
};

#ifdef _WIN32
const System kSystems[] = {
    // Ž Ê; å † ™; Ð ´
    {"code page 1252", 1252, kUtf8, "",
     {"", "\xC5\xBD\xC3\x8A", "\xC3\xA5\xE2\x80\xA0\xE2\x84\xA2", "\xC3\x90\xC2\xB4"}},
    // 写; the UTF-8 bytes end in a lead byte with no second byte; ﾐ ｴ
    {"code page 932", 932, kUtf8, kShiftJis, {kUtf8, kUtf8, "", "\xEF\xBE\x90\xEF\xBD\xB4"}},
};
#else
const System kSystems[] = {
    {"C.UTF-8", 0, kUtf8, kUtf8, {kUtf8, kShiftJis, kUtf8, kGbk}},
    {"ja_JP.SJIS", 932, kShiftJis, kShiftJis, {kShiftJis, kShiftJis, kUtf8, kGbk}},
};
#endif

PageEncoding EncodingOf(const std::string& meta) {
    const std::string page = meta + "<body>";
    return DetectEncoding(reinterpret_cast<const unsigned char*>(page.data()), static_cast<int>(page.size()));
}

class LinkLookupTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBytesAndBatch(); }
    void TearDown() override { UseAnsiCodePage(0); }
};

// Page encoding x system x link form x name on disk: found or not, and which file.
TEST_F(LinkLookupTest, TheLinksTextInThePagesEncodingThenItsOwnBytes) {
    const PageKind pages[] = {
        {"undeclared", Kind::Undeclared, "", ""},
        {"Shift_JIS", Kind::ShiftJis, "<meta charset=Shift_JIS>", kShiftJis},
        {"UTF-8", Kind::Utf8, "<meta charset=utf-8>", kUtf8},
        {"GBK", Kind::Gbk, "<meta charset=gbk>", kGbk},
    };
    enum class Form { Plain, Escapes, Reference, Folder };
    const Form forms[] = {Form::Plain, Form::Escapes, Form::Reference, Form::Folder};
    enum class Disk { SystemsName, PagesBytes };

    int rows = 0;
    for (const System& system : kSystems) {
        if (!UseAnsiCodePage(system.codePage)) continue;  // the other Windows session's
        for (const PageKind& page : pages) {
            const std::string written = page.kind == Kind::Undeclared ? system.undeclared : page.bytes;
            const std::string ownName = system.ownBytes[static_cast<int>(page.kind)];
            const PageEncoding encoding = EncodingOf(page.meta);
            for (Form form : forms) {
                const bool asWritten = form == Form::Plain || form == Form::Folder;
                if (asWritten && written.empty()) continue;  // the page cannot write 写
                for (Disk disk : {Disk::SystemsName, Disk::PagesBytes}) {
                    if (disk == Disk::PagesBytes && ownName.empty()) continue;  // no file has that name
                    ScratchDir dir;
                    MakeDirectory(dir / "d");
                    const std::string folder = form == Form::Folder ? "d/" : "";
                    const std::string onDisk = (disk == Disk::SystemsName ? system.text : ownName) + "2.html";
                    WriteFile(dir / (folder + onDisk), "<p>");
                    const std::string link = folder + (form == Form::Escapes     ? "%E5%86%99"
                                                       : form == Form::Reference ? "&#x5199;"
                                                                                 : written) +
                                             "2.html";
                    // Under its text the file is found whatever the form; under the
                    // link's own bytes only where the page writes them so, or where
                    // they are the UTF-8 bytes a browser asks a web server for (which
                    // serves the file of those very bytes, whatever the locale).
                    const bool found =
                        disk == Disk::SystemsName || ownName == system.text || asWritten || ownName == kUtf8;
                    std::string path, stored;
                    const bool got =
                        FindLinkFile(&path, &stored, (dir.path() + "/").c_str(), link.c_str(), encoding);
                    SCOPED_TRACE(std::string(system.name) + ", " + page.name + " page, link " + link +
                                 (disk == Disk::SystemsName ? ", system's name" : ", page's bytes"));
                    EXPECT_EQ(got, found);
                    if (found) {
                        EXPECT_EQ(stored, onDisk);
                        EXPECT_EQ(path, dir / (folder + onDisk));
                    }
                    ++rows;
                }
            }
        }
    }
    EXPECT_GT(rows, 0) << "no system of the table is this one";
}

// What a browser makes of a link's text before it asks for the file: the name, in
// the tools' names of this system, or none.
TEST_F(LinkLookupTest, BrowserNames) {
    const PageEncoding utf8 = EncodingOf("<meta charset=utf-8>");
    const PageEncoding shiftJis = EncodingOf("<meta charset=shift_jis>");
    const char* const kAnySystem = "";  // the name is the same on every system
    struct Case {
        const char* link;
        const PageEncoding* encoding;  // null: the page declares none
        int codePage;
        const char* name;     // on Linux (null: no name)
        const char* windows;  // on Windows, where names are UTF-8, when it differs
    } cases[] = {
        {"p%202.html", &utf8, 0, "p 2.html", kAnySystem},
        {" p2.html#top", &utf8, 0, "p2.html", kAnySystem},
        {"a&amp;b.html?x=1", &utf8, 0, "a&b.html", kAnySystem},
        {"caf&eacute;.html", &utf8, 0, "caf&eacute;.html", kAnySystem},  // not a reference a scanner decodes
        {"caf&#233;.html", &utf8, 0, "caf\xC3\xA9.html", kAnySystem},
        {"caf%C3%A9.html", &shiftJis, 0, "caf\xC3\xA9.html", kAnySystem},
        {"caf%E9.html", &utf8, 0, nullptr, kAnySystem},    // the escapes give no UTF-8
        {"p%00.html", &utf8, 0, nullptr, kAnySystem},      // nor a NUL
        {"\x95\x5c.html", &utf8, 0, nullptr, kAnySystem},  // Shift_JIS bytes are no UTF-8 text
        {"\x95\x5c.html", &shiftJis, 0, "\xE8\xA1\xA8.html", kAnySystem},
        {"\x95\x5c.html", &shiftJis, 932, "\x95\x5c.html", "\xE8\xA1\xA8.html"},
        {"\xE8\xA1\xA8.html", &utf8, 932, "\x95\x5c.html", "\xE8\xA1\xA8.html"},
        // Korean has no place in Shift_JIS names, nor 写 in code page 1252: Windows
        // names hold both.
        {"&#xD55C;.html", &utf8, 932, nullptr, "\xED\x95\x9C.html"},
        {"&#x5199;.html", &utf8, 0, "\xE5\x86\x99.html", kAnySystem},
        // A page that declares no encoding is read in the system's: é in windows-1252
        // on Windows, no UTF-8 on Linux.
        {"caf\xE9.html", nullptr, 0, nullptr, "caf\xC3\xA9.html"},
        {"%zz.html", &utf8, 0, "%zz.html", kAnySystem},
        {"#top", &utf8, 0, nullptr, kAnySystem},
        {"", &utf8, 0, nullptr, kAnySystem},
    };
    for (const Case& c : cases) {
        if (!UseAnsiCodePage(c.codePage)) continue;  // the other Windows session's
#ifdef _WIN32
        const char* expected = c.windows == kAnySystem ? c.name : c.windows;
#else
        const char* expected = c.name;
#endif
        const PageEncoding encoding = c.encoding != nullptr ? *c.encoding : EncodingOf("");
        std::string name;
        const bool named = BrowserFileName(&name, c.link, encoding);
        EXPECT_EQ(named, expected != nullptr) << c.link;
        if (named && expected != nullptr) {
            EXPECT_EQ(name, expected) << c.link;
        }
    }
}

// A link names a file exactly when that file can then be opened as the next page:
// no "*" or "?" is ever a pattern, and the letters are compared as the system opens
// the file: as written on Linux (as a browser or a web server there finds it), in any
// case on Windows. Next to p.html stands only n.html (and 写n.html). Each row holds for
// every use of a link's file: the page's rel="next", the links offered, the next page
// of the batch (FindLinkFile itself) and the next page's images.
TEST_F(LinkLookupTest, ExactNamesNoPatterns) {
#ifdef _WIN32
    const bool anyCase = true;
#else
    const bool anyCase = false;
#endif
    int rows = 0;
    for (const System& system : kSystems) {
        if (!UseAnsiCodePage(system.codePage)) continue;  // the other Windows session's
        struct Row {
            std::string link;   // as an undeclared page writes it
            std::string file;   // the file it names, by the name that found it ("": none)
            std::string stored; // that file's name as stored
            bool fetched = true; // a browser asks for a file of its own (an image is missing when none is there)
        };
        const std::string ja = system.undeclared;  // 写 as the page writes it, or none
        std::vector<Row> rows_ = {
            {"n.html", "n.html", "n.html"},
            {"N.html", anyCase ? "N.html" : "", "n.html"},
            {"N.HTML#top", anyCase ? "N.HTML" : "", "n.html"},
            {"*.html", "", ""},
            {"n.htm?", "", ""},  // up to the query: n.htm, not n.html
            {"n.*", "", ""},
            {"%2A.html", "", ""},
            {"*", "", ""},
            {"?.html", "", "", false},  // a query alone: the page itself
        };
        if (!ja.empty()) {
            rows_.push_back({ja + "n.html", system.text + "n.html", system.text + "n.html"});
            rows_.push_back({ja + "N.html", anyCase ? system.text + "N.html" : "", system.text + "n.html"});
            rows_.push_back({ja + "*.html", "", ""});
        }
        const PageEncoding encoding = EncodingOf("");
        for (const Row& row : rows_) {
            SCOPED_TRACE(std::string(system.name) + ", link " + row.link);
            ScratchDir dir;
            const std::string folder = dir.path() + "/";
            WriteFile(dir / "n.html", "<img src=a.gif>");
            WriteFile(dir / (system.text + "n.html"), "<img src=a.gif>");
            WriteFile(dir / "p.html", "<link rel=\"next\" href=\"" + row.link + "\"><a href=x.html>x</a>");
            const bool found = !row.file.empty();

            std::string path, stored;
            EXPECT_EQ(FindLinkFile(&path, &stored, folder.c_str(), row.link.c_str(), encoding), found);
            EXPECT_EQ(path, found ? folder + row.file : "");
            EXPECT_EQ(stored, found ? row.stored : "");

            // The link's file as every rule of the next page resolves it.
            LinkTarget target;
            const LinkBase base = BaseOfPage(folder.c_str(), nullptr, nullptr, encoding);
            EXPECT_EQ(FindLinkTarget(&target, base, row.link.c_str(), encoding), found);
            EXPECT_EQ(target.path, path);  // the file an accepted offer opens
            EXPECT_EQ(target.storedName, stored);

            char sources[1][kValueSize] = {};
            row.link.copy(sources[0], kValueSize - 1);
            FailureLines failures;
            ReportMissingImages((folder + "p.html").c_str(), "p.html", sources, 1, encoding, failures);
            EXPECT_EQ(failures.Kept()[0] != 0, row.fetched && !found) << failures.Kept();
            ++rows;
        }
    }
    EXPECT_GT(rows, 0) << "no system of the table is this one";
}

// A link finds its file as a web server and a browser find it. The site: index.html,
// docs/ (index.htm only), docs/a.html, empty/ (no index page), sub/page.html (the page
// whose links are read), sub/p.html. Each row: the link, the page's <base href> (or
// none), whether the run knows the site root, and the file found under the site ("":
// none) with the folder the block's sources then go to.
TEST_F(LinkLookupTest, LinksFindTheirFileAsAWebServerDoes) {
    ScratchDir site;
    for (const char* folder : {"docs", "empty", "sub"}) MakeDirectory(site / folder);
    for (const char* page : {"index.html", "docs/index.htm", "docs/a.html", "sub/page.html", "sub/p.html"})
        WriteFile(site / page, "<img src=a.gif>");
    const struct {
        const char* link;
        const char* base;  // null: none
        bool rootKnown;
        const char* file;
        const char* linkDir;
    } rows[] = {
        {"p.html", nullptr, false, "sub/p.html", ""},
        {"../docs/", nullptr, false, "docs/index.htm", "../docs/"},
        {"../docs", nullptr, false, "docs/index.htm", "../docs/"},
        {"..", nullptr, false, "index.html", "../"},
        {"../", nullptr, false, "index.html", "../"},
        {"../?from=sub", nullptr, false, "index.html", "../"},
        {".", nullptr, false, "", ""},  // sub/ has no index page
        {"./", nullptr, false, "", ""},
        {"../empty/", nullptr, false, "", ""},
        {"/index.html", nullptr, false, "", ""},  // no site root known
        {"/index.html", nullptr, true, "index.html", "/"},
        {"/docs/", nullptr, true, "docs/index.htm", "/docs/"},
        {"//example.com/index.html", nullptr, true, "", ""},
        {"..\\docs\\a.html", nullptr, false, "docs/a.html", "../docs/"},
        {"p.\thtml", nullptr, false, "sub/p.html", ""},
        {"p.\r\nhtml", nullptr, false, "sub/p.html", ""},
        {"#top", nullptr, false, "", ""},
        {"a.html", "../docs/", false, "docs/a.html", ""},
        {"a.html", "../docs/index.htm", false, "docs/a.html", ""},
        {"p.html", "../docs/", false, "", ""},
        {"a.html", "/docs/", true, "docs/a.html", ""},
        {"a.html", "/docs/", false, "", ""},
        {"a.html", "https://example.com/docs/", false, "", ""},
    };
    const PageEncoding encoding = EncodingOf("");
    const std::string root = site.path() + "/", page = root + "sub/";
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.link) + " base " + (row.base ? row.base : "none"));
        const LinkBase base = BaseOfPage(page.c_str(), row.base, row.rootKnown ? root.c_str() : nullptr, encoding);
        LinkTarget target;
        const bool found = FindLinkTarget(&target, base, row.link, encoding);
        EXPECT_EQ(found, row.file[0] != 0);
        if (!found) continue;
        FileIdentity want{}, got{};
        ASSERT_TRUE(IdentifyFile((root + row.file).c_str(), &want));
        ASSERT_TRUE(IdentifyFile(target.path.c_str(), &got)) << target.path;
        EXPECT_TRUE(got == want) << target.path;
        EXPECT_EQ(target.linkDir, row.linkDir);
    }
}

}  // namespace
