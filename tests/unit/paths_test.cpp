#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "fault_plan.h"
#include "files.h"
#include "paths.h"
#include "scripted_ui.h"
#include "test_system.h"

namespace {

std::vector<std::string> Listed() { return SplitCommandLine(); }

std::vector<std::string> Split(const std::string& line, int codePage = 0) {
    UseAnsiCodePage(codePage);
    SetCommandLine(line);
    std::vector<std::string> out = Listed();
    UseAnsiCodePage(0);
    return out;
}

using Args = std::vector<std::string>;

TEST(SplitCommandLine, QuotesBlanksAndEmptyArguments) {
    struct Case {
        std::string line;
        Args args;
    } cases[] = {
        {R"("C:\Program Files\x\tool.exe" "C:\My Web\a.htm" C:\web\b.htm)",
         {R"(C:\Program Files\x\tool.exe)", R"(C:\My Web\a.htm)", R"(C:\web\b.htm)"}},
        {"tool.exe a.htm  b.htm", {"tool.exe", "a.htm", "", "b.htm"}},
        {"tool.exe a.htm ", {"tool.exe", "a.htm", ""}},
        {" tool.exe", {"", "tool.exe"}},
        {R"(tool C:\My" "Web\a.htm)", {"tool", R"(C:\My Web\a.htm)"}},
        {R"(tool "C:\dir\" a.htm)", {"tool", R"(C:\dir\)", "a.htm"}},
        {"tool a\tb", {"tool", "a\tb"}},
        {"tool \"open quote a b", {"tool", "open quote a b"}},
        {"tool \"\"", {"tool", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.args) << c.line;
}

TEST(SplitCommandLine, DoubleByteNamesAreNeverSplit) {
    // 0x95 0x5C is one character in code page 932; 0x81 0x40 holds no blank either.
    EXPECT_EQ(Split("tool \x95\\.htm a\x81\x40 b", 932), (Args{"tool", "\x95\\.htm", "a\x81\x40", "b"}));
    // A blank or a quote ends no pair: the lead byte before it stands alone.
    EXPECT_EQ(Split("tool a\x81 b", 932), (Args{"tool", "a\x81", "b"}));
    EXPECT_EQ(Split("tool \x95\"a b", 932), (Args{"tool", "\x95" "a b"}));
    // Without the code page the same bytes are single characters.
    EXPECT_EQ(Split("tool a\x81 b"), (Args{"tool", "a\x81", "b"}));
}

// No limit of ours stands below the system's: every name is taken, each whole.
TEST(SplitCommandLine, EveryArgumentIsTaken) {
    std::string line = "tool";
    for (int i = 0; i < 2001; ++i) line += " f" + std::to_string(i);
    Args args = Split(line);
    ASSERT_EQ(args.size(), 2002u);
    EXPECT_EQ(args[2001], "f2000");

    const std::string longArg(140000, 'x');
    EXPECT_EQ(Split("t " + longArg + " b"), (Args{"t", longArg, "b"}));
}

Args Take(const Args& given) {
    SetArguments(given);
    Args out = Listed();
    SetCommandLine("");
    return out;
}

// Arguments handed over one by one (Linux) are taken whole, byte for byte: quotes,
// blanks, backslashes and empty ones; all of them, however many and long.
TEST(ArgumentsAsGiven, EachArgumentIsOnePage) {
    const Args given = {"tool", "a\"b.html", "c d.html", "", "e\\\"f", "\"", "\x95\\.htm", "\t"};
    EXPECT_EQ(Take(given), given);

    Args many = {"tool"};
    for (int i = 0; i < 2001; ++i) many.push_back("f" + std::to_string(i));
    EXPECT_EQ(Take(many), many);
    const Args longOne = {"t", "a", std::string(140000, 'x'), "b"};
    EXPECT_EQ(Take(longOne), longOne);
}

// The copy of a page is whole, whether the kernel makes it (one file system) or our
// layer through its buffer (across file systems, /dev/shm to the scratch folder), and
// never replaces a file when told not to.
TEST(CopyFile, WholeWithinAndAcrossFileSystems) {
    ScratchDir dir;
    std::string memory = "/dev/shm/tovarine-copy-" + std::to_string(getpid());
    const bool haveMemory = std::filesystem::is_directory("/dev/shm") &&
                            std::filesystem::create_directory(memory);
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65537}, std::size_t{3 * 65536 + 5}}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
        std::vector<std::string> sources = {dir / "page"};
        if (haveMemory) sources.push_back(memory + "/page");
        for (const std::string& from : sources) {
            SCOPED_TRACE(from + " " + std::to_string(size));
            WriteFile(from, bytes);
            std::filesystem::remove(dir / "copy");
            EXPECT_TRUE(CopyFileA(from.c_str(), (dir / "copy").c_str(), TRUE));
            EXPECT_EQ(ReadFile(dir / "copy"), bytes);
            WriteFile(dir / "copy", "kept");
            EXPECT_FALSE(CopyFileA(from.c_str(), (dir / "copy").c_str(), TRUE));
            EXPECT_EQ(ReadFile(dir / "copy"), "kept");
        }
    }
    if (haveMemory) std::filesystem::remove_all(memory);
}

TEST(FindRealName, FailedSearchGivesEmptyName) {
    ScriptedUi::Install();
    ScratchDir dir;
    WriteFile(dir / "Index.html", "x");
    std::string out;
    FaultPlan plan;
    plan.Fail(SysCall::Find, 1);
    EXPECT_EQ(FindRealName(&out, (dir / "Index.html").c_str()), -1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(FindRealName(&out, (dir / "Index.html").c_str()), 0);
}


// Our layer's search is of one name, never a pattern: "x*" is the file of that name,
// and a directory matched is followed by no file.
TEST(FindRealName, OneNameNoPattern) {
    ScriptedUi::Install();
    ScratchDir dir;
    std::filesystem::create_directory(dir / "x1");
    WriteFile(dir / "x2", "x");
    std::string out;
    EXPECT_EQ(FindRealName(&out, (dir / "x*").c_str()), -1);
    EXPECT_EQ(FindRealName(&out, (dir / "x1").c_str()), -1);
    EXPECT_EQ(out, "");
    WriteFile(dir / "x*", "x");
    EXPECT_EQ(FindRealName(&out, (dir / "x*").c_str()), 0);
    EXPECT_EQ(out, "x*");
}

// A failed end of the search still leaves the answer (the sanitizer build sees that
// the search was ended all the same).
TEST(FindRealName, FailedEndOfSearch) {
    ScriptedUi::Install();
    ScratchDir dir;
    WriteFile(dir / "x2", "x");
    std::string out;
    FaultPlan plan;
    plan.Fail(SysCall::FindClose, 1);
    EXPECT_EQ(FindRealName(&out, (dir / "x2").c_str()), 0);
    EXPECT_EQ(out, "x2");
    EXPECT_EQ(plan.Calls(SysCall::FindClose), 1);
}

}  // namespace
