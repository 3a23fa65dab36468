// Directory prefixes, joined paths and stored names: what the tools need of paths,
// checked on both builds (on Windows against the system's own file search).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files.h"
#include "paths.h"
#include "test_system.h"

namespace {

TEST(DirPrefix, BothToolsSeparators) {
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
    for (const Case& c : cases) {
        char out[260];
        DirPrefix(out, c.path, c.seps);
        EXPECT_STREQ(out, c.want) << c.path << " with " << c.seps;
    }
}

TEST(DirPrefix, SecondByteIsNoSeparator) {
    if (!UseAnsiCodePage(932)) GTEST_SKIP() << "needs code page 932";
    char out[260];
    DirPrefix(out, "C:\\web\\\x95\\.htm", "\\");
    EXPECT_STREQ(out, "C:\\web\\");
    DirPrefix(out, "d/\x95/x", "/");  // 0x95 0x2F: the slash is a second byte
    EXPECT_STREQ(out, "d/");
    UseAnsiCodePage(0);
}

TEST(JoinPath, NeverCutsOrOverruns) {
    char out[260];
    EXPECT_TRUE(JoinPath(out, sizeof out, "dir/", "name.html"));
    EXPECT_STREQ(out, "dir/name.html");
    const std::string a(200, 'a'), b(59, 'b');
    EXPECT_TRUE(JoinPath(out, sizeof out, a.c_str(), b.c_str()));  // 259 bytes fit
    EXPECT_FALSE(JoinPath(out, sizeof out, a.c_str(), (b + "c").c_str()));
    EXPECT_STREQ(out, "");
}

class FindRealNameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBytesAndBatch();
        WriteFile(dir / "Index.html", "x");
        std::filesystem::create_directory(dir / "sub");
        WriteFile(dir / "sub/Page.HTM", "x");
    }
    int Find(const std::string& path) { return FindRealName(out, path.c_str()); }
    ScratchDir dir;
    char out[260];
};

TEST_F(FindRealNameTest, StoredNamesDirectoriesAndWildcards) {
    struct Case {
        std::string path;
        int status;
        const char* name;
    } cases[] = {
        {dir / "Index.html", 0, "Index.html"},
        {dir / "INDEX.HTML", 0, "Index.html"},
        {dir / "index.html", 0, "Index.html"},
        {dir / "sub/page.htm", 0, "Page.HTM"},
        {dir / "sub", -1, ""},
        {dir / "nothing.html", -1, ""},
        {dir / "nodir/x.html", -1, ""},
        {dir / "*", -2, ""},           // "." and ".." come first
        {dir / "sub/*.htm", 0, "Page.HTM"},
        {dir / "Ind?x.*", 0, "Index.html"},
        {dir.path() + "/", -1, ""},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Find(c.path), c.status) << c.path;
        EXPECT_STREQ(out, c.name) << c.path;
    }
}

TEST_F(FindRealNameTest, OnlyADirectoryMatches) {
    EXPECT_EQ(Find(dir / "su*"), -1);
    EXPECT_STREQ(out, "");
}

}  // namespace
