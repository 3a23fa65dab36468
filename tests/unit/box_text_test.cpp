// What the window backend hands its toolkit for every message box of both tools, in
// English and in Japanese: UTF-8 without a carriage return, in the lines the box text
// breaks with CR LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver.h"
#include "files.h"
#include "insert.h"
#include "posix.h"
#include "removal.h"
#include "scripted_ui.h"

extern const ToolProfile kAddTool;
extern const ToolProfile kRemoveTool;

namespace {

const char kTwoLinks[] = "<html><body>\r\n<a href=\"other.htm\">other</a> <a href=\"next.htm\">second</a>\r\n</body></html>\r\n";
const char kNext[] = "<html><body><img src=\"a.gif\"></body></html>\r\n";
const char kDeadLink[] = "<html><body><a href=\"gone.htm\">gone</a></body></html>\r\n";

std::vector<std::string> Split(const std::string& text, const std::string& lineEnd) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(lineEnd, from)) != std::string::npos; from = at + lineEnd.size())
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

std::vector<std::string> Utf8Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : Split(text, "\r\n"))
        lines.push_back(ToUtf8Text(line.data(), static_cast<int>(line.size())));
    return lines;
}

class BoxText : public ::testing::TestWithParam<LANGID> {
protected:
    void TearDown() override { SetUserLangID(0x0409); }

    // Runs a tool over pages of the scratch folder, answering its boxes; keeps the boxes.
    void Run(const ToolProfile& tool, std::vector<int> answers, const std::vector<std::string>& pages) {
        ScriptedUi& ui = ScriptedUi::Install();
        SetUserLangID(GetParam());
        ui.answers.assign(answers.begin(), answers.end());
        std::string line = "tool";
        for (const std::string& page : pages) line += " " + (dir / page);
        SetCommandLine(line);
        RunBatch(tool, nullptr, nullptr, SW_SHOWDEFAULT);
        boxes.insert(boxes.end(), ui.boxes.begin(), ui.boxes.end());
    }

    ScratchDir dir;
    std::vector<ShownBox> boxes;
};

TEST_P(BoxText, EveryBoxOfBothToolsInLinesWithoutCarriageReturn) {
    WriteFile(dir / "two.htm", kTwoLinks);
    WriteFile(dir / "next.htm", kNext);
    WriteFile(dir / "other.htm", kNext);
    WriteFile(dir / "dead.htm", kDeadLink);
    // Next-page choice (No, then Yes), the page again (already set), a dead link (no
    // next page chosen); then the remove tool on a page without the script (already removed).
    Run(kAddTool, {IDNO, IDYES, IDOK, IDOK}, {"two.htm", "two.htm", "dead.htm"});
    Run(kRemoveTool, {IDOK}, {"next.htm"});
    ASSERT_EQ(boxes.size(), 5u);

    bool someBoxHasTwoLines = false;
    for (const ShownBox& box : boxes) {
        SCOPED_TRACE(box.caption + ": " + box.text);
        for (const std::string* shown : {&box.text, &box.caption}) {
            const std::string given = ToToolkitBoxText(shown->c_str());
            EXPECT_EQ(given.find('\r'), std::string::npos);
            EXPECT_EQ(Split(given, "\n"), Utf8Lines(*shown));
        }
        someBoxHasTwoLines |= Split(box.text, "\r\n").size() == 2;
    }
    EXPECT_TRUE(someBoxHasTwoLines) << "the next-page box breaks its text in two lines";
}

INSTANTIATE_TEST_SUITE_P(Languages, BoxText, ::testing::Values(0x0409, 0x0411),
                         [](const auto& info) { return info.param == 0x0411 ? "Japanese" : "English"; });

// A carriage return alone breaks the line too; LF stays as it is; nothing else changes.
TEST(ToolkitBoxText, LineBreaks) {
    const struct {
        const char* text;
        const char* given;
    } kCases[] = {
        {"a\r\nb", "a\nb"}, {"a\rb", "a\nb"}, {"a\nb", "a\nb"}, {"a\r", "a\n"},
        {"a\r\n\r\nb", "a\n\nb"}, {"caf\xc3\xa9 @x &y", "caf\xc3\xa9 @x &y"},
    };
    for (const auto& c : kCases) EXPECT_EQ(ToToolkitBoxText(c.text), c.given) << c.text;
}

}  // namespace
