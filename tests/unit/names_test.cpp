// Directory prefixes, joined paths and stored names: what the tools need of paths,
// checked on both builds (on Windows against the system's own file search); names in
// the names' encoding, as the log and the boxes show them, and every file call on a
// name that no single-byte code page holds.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "codepage.h"
#include "encoding.h"
#include "fault_plan.h"
#include "files.h"
#include "names.h"
#include "paths.h"
#include "syscalls.h"
#include "test_system.h"

namespace {

// "写真" (photo) in UTF-8: no single-byte code page holds it, and the last byte of 写
// (0xE5 0x86 0x99) leads a pair in code page 932.
const std::string kPhoto = "\xE5\x86\x99\xE7\x9C\x9F";

TEST(FolderOf, BothToolsSeparators) {
    struct Case {
        const char* path;
        const char* seps;
        const char* want;
    } cases[] = {
        {R"(C:\web\index.htm)", "\\", R"(C:\web\)"},
        {"index.htm", "\\", ""},
        {R"(C:\)", "\\", R"(C:\)"},
        {"C:", "\\", ""},
        {"sub/next.htm", "\\/", "sub/"},
        {"sub/next.htm", "\\", ""},
        {"C:/web/a.htm", "\\/", "C:/web/"},
        {"C:/web/a.htm", "\\", ""},
        {"/home/u/site/a.html", "/", "/home/u/site/"},
        {"a\\b/c", "/", "a\\b/"},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderOf(c.path, c.seps), c.want) << c.path << " with " << c.seps;
#ifndef _WIN32
    EXPECT_STREQ(kPathSeparators, "/");  // "\\" is a byte of a name on Linux
#endif
}

// A link of a Shift-JIS page, read with the page's lead bytes.
TEST(DirPrefix, SecondByteIsNoSeparator) {
    const LeadBytes shiftJis = LeadBytes{}.Add(0x81, 0x9F).Add(0xE0, 0xFC);
    EXPECT_EQ(DirPrefix("C:\\web\\\x95\\.htm", "\\", shiftJis), "C:\\web\\");
    EXPECT_EQ(DirPrefix("d/\x95\x5C/x", "/", shiftJis), "d/\x95\x5C/");
    EXPECT_EQ(DirPrefix("d/\x95/x", "/", shiftJis), "d/\x95/");  // 0x2F ends no pair: the lead byte stands alone
}

// A file's path is split at its separators whatever byte stands before them: under a
// Shift-JIS locale too, a folder named in UTF-8 (画像, whose last byte 0x8F leads a pair
// in code page 932) ends at its "/". On Windows names are UTF-8 whatever the code page.
TEST(FolderOf, NoLeadByteReading) {
    const std::string kPicture = "\xE7\x94\xBB\xE5\x83\x8F";
#ifdef _WIN32
    EXPECT_EQ(FolderOf((kPhoto + "\\x.html").c_str(), "\\"), kPhoto + "\\");
    EXPECT_EQ(FolderOf((kPicture + "\\p1.html").c_str(), "\\/"), kPicture + "\\");
    EXPECT_FALSE(NameLeadBytes().any);
#else
    for (int codePage : {932, 0}) {
        ASSERT_TRUE(UseAnsiCodePage(codePage));
        EXPECT_EQ(FolderOf((kPicture + "/p1.html").c_str(), "/"), kPicture + "/") << codePage;
        EXPECT_EQ(FolderOf("d/\x95/x", "/"), "d/\x95/") << codePage;
        EXPECT_EQ(FolderOf("\x95\\.html", "/"), "") << codePage;  // 表.html in Shift-JIS: one name
    }
    UseAnsiCodePage(0);
#endif
}

TEST(NameEncoding, UsedForNamesOnThisSystem) {
#ifdef _WIN32
    EXPECT_EQ(NameEncoding().codePage, 65001u);
    EXPECT_FALSE(LeadBytesOf(NameEncoding()).any);
#else
    for (int codePage : {932, 0}) {
        ASSERT_TRUE(UseAnsiCodePage(codePage));
        EXPECT_EQ(NameEncoding().codePage, codePage == 932 ? 932u : 65001u);
        EXPECT_EQ(LeadBytesOf(NameEncoding()).lead[0x95], codePage == 932);
        EXPECT_EQ(NameLeadBytes().lead[0x95], codePage == 932);
    }
    UseAnsiCodePage(0);
#endif
}

// How the log and the boxes show a name, and which name the bytes of a link without a
// declared encoding give, in the code page of the system under the test.
TEST(ShownName, InTheWindowsCodePage) {
    struct Case {
        std::string name;
        std::string shown;
    };
    std::vector<Case> cases;
#ifdef _WIN32
    if (GetACP() == 1252)
        cases = {{kPhoto + ".html", "??.html"}, {"caf\xC3\xA9.html", "caf\xE9.html"}, {"a b.html", "a b.html"}};
    else if (GetACP() == 932)
        cases = {{kPhoto + ".html", "\x8E\xCA\x90\x5E.html"}, {"caf\xC3\xA9.html", "caf?.html"}};
    else
        GTEST_SKIP() << "code page " << GetACP();
#else
    // Names are shown as the bytes they are.
    cases = {{kPhoto + ".html", kPhoto + ".html"}, {"\x95\x5C.html", "\x95\x5C.html"}};
#endif
    for (const Case& c : cases) EXPECT_EQ(Shown(c.name.c_str()).text, c.shown) << c.name;
}

// A link read from a page is shown in the system's code page, converted from the
// page's encoding: never its bytes read as the system's (a UTF-8 link under a
// Shift-JIS system once showed as 蜀咏悄). What the code page lacks, or what no
// character of the page's encoding starts, is "?".
TEST(ShownPageText, InTheSystemsCodePage) {
    const std::string utf8Page = "<meta charset=utf-8><body>", sjisPage = "<meta charset=shift_jis><body>";
    const PageEncoding utf8 = DetectEncoding(reinterpret_cast<const unsigned char*>(utf8Page.data()),
                                             static_cast<int>(utf8Page.size()));
    const PageEncoding sjis = DetectEncoding(reinterpret_cast<const unsigned char*>(sjisPage.data()),
                                             static_cast<int>(sjisPage.size()));
    const std::string hangul = "\xED\x95\x9C";  // 한: no Japanese or Western code page holds it
    struct Case {
        int codePage;  // of the system: 932, or 0 for a UTF-8 system (1252 on Windows)
        const PageEncoding* page;
        std::string text;
        std::string shown;
    } cases[] = {
        {932, &utf8, kPhoto + ".html", "\x8E\xCA\x90\x5E.html"},
        {932, &utf8, hangul + ".html", "?.html"},
        {932, &sjis, "\x95\x5C.html", "\x95\x5C.html"},  // the system's own encoding: as it is
        {932, &utf8, "\xE5\x86.html", "??.html"},  // cut short: no character starts there
#ifdef _WIN32
        {0, &utf8, "caf\xC3\xA9.html", "caf\xE9.html"},
        {0, &utf8, kPhoto + ".html", "??.html"},
        {0, &sjis, "\x8E\xCA.html", "?.html"},
#else
        {0, &sjis, "\x8E\xCA\x90\x5E.html", kPhoto + ".html"},
        {0, &utf8, kPhoto + ".html", kPhoto + ".html"},
#endif
    };
    int checked = 0;
    for (const Case& c : cases) {
        if (!UseAnsiCodePage(c.codePage)) continue;  // the other Windows session's
        EXPECT_EQ(ShownPageText(c.text.c_str(), *c.page).text, c.shown) << c.codePage << " " << c.text;
        ++checked;
    }
    EXPECT_GT(checked, 0);
    UseAnsiCodePage(0);
}

TEST(NameFromAnsi, AsTheSystemsACallsReadBytes) {
    char out[260];
#ifdef _WIN32
    const std::string ansi = GetACP() == 932 ? "\x95\x5C.html" : "caf\xE9.html";
    const std::string name = GetACP() == 932 ? "\xE8\xA1\xA8.html" : "caf\xC3\xA9.html";
#else
    const std::string ansi = "\x95\x5C.html", name = ansi;
#endif
    EXPECT_TRUE(NameFromAnsi(out, sizeof out, ansi.c_str()));
    EXPECT_EQ(out, name);
    EXPECT_FALSE(NameFromAnsi(out, 5, ansi.c_str()));
    EXPECT_STREQ(out, "");
}

// A path whose prefix takes more than the 259 bytes of old is cut nowhere.
TEST(FolderOf, LongPathsWhole) {
    const std::string folder = "/" + std::string(250, 'a') + "/" + std::string(250, 'b') + "/";
    EXPECT_EQ(FolderOf((folder + "x.html").c_str(), "/"), folder);
}

class FindRealNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBytesAndBatch();
        WriteFile(dir / "Index.html", "x");
        std::filesystem::create_directory(dir / "sub");
        WriteFile(dir / "sub/Page.HTM", "x");
    }
    int Find(const std::string& path) { return FindRealName(&out, path.c_str()); }
    ScratchDir dir;
    std::string out;
};

// Windows' search takes patterns and any case of the letters; ours on Linux takes the
// one file of that very name (names there may hold "*" and "?"), and "*" alone lists
// the folder.
TEST_F(FindRealNameTest, StoredNamesDirectoriesAndWildcards) {
#ifdef _WIN32
    const bool windows = true;
#else
    const bool windows = false;
    WriteFile(dir / "Ind?x.*", "x");
#endif
    struct Case {
        std::string path;
        int status;
        const char* name;
    } cases[] = {
        {dir / "Index.html", 0, "Index.html"},
        {dir / "INDEX.HTML", windows ? 0 : -1, windows ? "Index.html" : ""},
        {dir / "index.html", windows ? 0 : -1, windows ? "Index.html" : ""},
        {dir / "sub/page.htm", windows ? 0 : -1, windows ? "Page.HTM" : ""},
        {dir / "sub/Page.HTM", 0, "Page.HTM"},
        {dir / "sub", -1, ""},
        {dir / "nothing.html", -1, ""},
        {dir / "nodir/x.html", -1, ""},
        {dir / "*", -2, ""},  // "." and ".." come first
        {dir / "sub/*.htm", windows ? 0 : -1, windows ? "Page.HTM" : ""},
        {dir / "Ind?x.*", 0, windows ? "Index.html" : "Ind?x.*"},
        {dir.path() + "/", -1, ""},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Find(c.path), c.status) << c.path;
        EXPECT_EQ(out, c.name) << c.path;
    }
}

TEST_F(FindRealNameTest, OnlyADirectoryMatches) {
    EXPECT_EQ(Find(dir / "su*"), -1);
    EXPECT_EQ(out, "");
}

// A name looked up as it stands: never as a pattern, its letters as an open compares
// them (as written on Linux, in any case on Windows).
TEST_F(FindRealNameTest, NamedFilesAreNoPatterns) {
#ifdef _WIN32
    const bool anyCase = true;
#else
    const bool anyCase = false;
    WriteFile(dir / "*.htm", "x");  // Linux names may hold wildcards
#endif
    struct Case {
        std::string path;
        const char* name;  // null: none
    } cases[] = {
        {dir / "Index.html", "Index.html"},
        {dir / "INDEX.HTML", anyCase ? "Index.html" : nullptr},
        {dir / "sub/page.htm", anyCase ? "Page.HTM" : nullptr},
        {dir / "sub/Page.HTM", "Page.HTM"},
        {dir / "Ind?x.html", nullptr},
        {dir / "*.html", nullptr},
        {dir / "sub/*.HTM", nullptr},
        {dir / "sub/<", nullptr},
        {dir / "*", nullptr},
        {dir / "sub", nullptr},  // a folder
        {dir / "nothing.html", nullptr},
        {"", nullptr},
#ifndef _WIN32
        {dir / "*.htm", "*.htm"},  // the file of that name, and no other
#endif
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindNamedFile(&out, c.path.c_str()), c.name != nullptr) << c.path;
        EXPECT_EQ(out, c.name != nullptr ? c.name : "") << c.path;
    }
}

TEST_F(FindRealNameTest, NamesOutsideTheCodePage) {
    MakeDirectory(dir / kPhoto);
    WriteFile(dir / (kPhoto + ".html"), "x");
    WriteFile(dir / (kPhoto + "/" + kPhoto + "2.HTML"), "x");
    EXPECT_EQ(Find(dir / (kPhoto + ".html")), 0);
    EXPECT_EQ(out, kPhoto + ".html");
#ifdef _WIN32
    EXPECT_EQ(Find(dir / (kPhoto + "/" + kPhoto + "2.html")), 0);
    EXPECT_EQ(out, kPhoto + "2.HTML");  // as the file system spells it
#else
    EXPECT_EQ(Find(dir / (kPhoto + "/" + kPhoto + "2.HTML")), 0);
    EXPECT_EQ(out, kPhoto + "2.HTML");
#endif
    EXPECT_EQ(Find(dir / kPhoto), -1);  // a folder
}

// Each call of the table, once, on names that no single-byte code page holds; which of
// them did what they were asked.
std::set<SysCall> CallsThatWorked(const ScratchDir& dir) {
    std::set<SysCall> worked;
    auto note = [&](SysCall kind, bool ok) {
        if (ok) worked.insert(kind);
    };
    const std::string page = dir / (kPhoto + ".html"), copy = dir / (kPhoto + "/" + kPhoto + ".tmp");
    const HANDLE out = Sys().open(page.c_str(), Access::Write);
    note(SysCall::Open, out != INVALID_HANDLE_VALUE);
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        note(SysCall::Write, Sys().write(out, "abc", 3, &written) && written == 3);
        note(SysCall::Truncate, Sys().truncate(out) && Sys().write(out, "abc", 3, &written) && written == 3);
        note(SysCall::Flush, Sys().flush(out));
        note(SysCall::Close, Sys().close(out));
    }
    note(SysCall::Copy, Sys().copy(page.c_str(), copy.c_str(), true) && ReadFile(copy) == "abc");
    const HANDLE in = Sys().open(copy.c_str(), Access::Read);
    if (in != INVALID_HANDLE_VALUE) {
        char bytes[8];
        DWORD got = 0;
        note(SysCall::Read, Sys().read(in, bytes, sizeof bytes, &got) && std::string(bytes, got) == "abc");
        note(SysCall::Seek, Sys().seek(in, 1) && Sys().read(in, bytes, sizeof bytes, &got) &&
                                std::string(bytes, got) == "bc");
        note(SysCall::Lock, Sys().lock(in) == LockResult::Taken);
        note(SysCall::Unlock, Sys().unlock(in));
        FileIdentity identity{}, again{};
        note(SysCall::Identify, Sys().identify(in, &identity) && IdentifyFile(copy.c_str(), &again) &&
                                    identity == again);
        Sys().close(in);
    }
    FoundFile found;
#ifdef _WIN32
    std::set<std::string> names;
    const HANDLE search = Sys().find((dir / (kPhoto + "*")).c_str(), &found);
    note(SysCall::Find, search != INVALID_HANDLE_VALUE);
    if (search != INVALID_HANDLE_VALUE) {
        names.insert(found.name);
        note(SysCall::FindNext, Sys().findNext(search, &found) && names.insert(found.name).second &&
                                    names == std::set<std::string>{kPhoto, kPhoto + ".html"});
        note(SysCall::FindClose, Sys().findClose(search));
    }
#else
    // Ours lists a folder ("*": ".", "..", then by name), or finds one name.
    const HANDLE search = Sys().find((dir / (kPhoto + "/*")).c_str(), &found);
    note(SysCall::Find, search != INVALID_HANDLE_VALUE && std::string(found.name) == ".");
    if (search != INVALID_HANDLE_VALUE) {
        note(SysCall::FindNext, Sys().findNext(search, &found) && Sys().findNext(search, &found) &&
                                    found.name == kPhoto + ".tmp");
        note(SysCall::FindClose, Sys().findClose(search));
    }
#endif
    note(SysCall::Kind, Sys().kind(copy.c_str()) == FileKind::File &&
                            Sys().kind((dir / kPhoto).c_str()) == FileKind::Folder);
    const DWORD attributes = Sys().attributes(copy.c_str());
    note(SysCall::Attributes, attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0);
    note(SysCall::Delete, Sys().remove(copy.c_str()) && !FileExists(copy));
    Sys().remove(page.c_str());
    return worked;
}

// Every call reaches such a name (on Windows through the W calls, in any code page),
// and a fault plan can make each of them fail.
TEST(FileCalls, EveryCallOnANameOutsideTheCodePage) {
    ResetBytesAndBatch();
    std::set<SysCall> all;
    for (int k = 0; k < kSysCallKinds; ++k) all.insert(static_cast<SysCall>(k));
    {
        ScratchDir dir;
        MakeDirectory(dir / kPhoto);
        EXPECT_EQ(CallsThatWorked(dir), all);
    }
    for (SysCall kind : all) {
        SCOPED_TRACE(SysCallName(kind));
        ScratchDir dir;
        MakeDirectory(dir / kPhoto);
        FaultPlan plan;
        plan.Fail(kind, 1);
        EXPECT_EQ(CallsThatWorked(dir).count(kind), 0u);
        EXPECT_TRUE(plan.Fired());
    }
}

}  // namespace
