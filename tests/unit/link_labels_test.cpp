// The labels a navigation gives its links, as a visitor reads them: the one table of
// labels, in any case, with blanks, punctuation and arrows around them, in the page's
// encoding; and where a link's label is read from (its text, an image inside it, its
// own title).
#include <gtest/gtest.h>

#include <string>

#include "collect.h"
#include "encoding.h"
#include "files.h"
#include "link_facts.h"
#include "link_labels.h"
#include "scripted_ui.h"
#include "streams.h"

namespace {

PageEncoding EncodingOf(const std::string& meta) {
    const std::string page = meta + "<body>";
    return DetectEncoding(reinterpret_cast<const unsigned char*>(page.data()), static_cast<int>(page.size()));
}

LinkLabel Label(const std::string& text, const PageEncoding& encoding) {
    return LabelOf(text.data(), static_cast<int>(text.size()), encoding);
}

TEST(LinkLabels, TheTable) {
    const PageEncoding utf8 = EncodingOf("<meta charset=utf-8>");
    const struct {
        const char* text;  // UTF-8
        LinkLabel label;
    } rows[] = {
        {"Next", LinkLabel::Next},
        {"  NEXT PAGE ", LinkLabel::Next},
        {"next-post", LinkLabel::Next},
        {"Next photo", LinkLabel::Next},
        {"Forward", LinkLabel::Next},
        {"Next: Installing the tools", LinkLabel::Next},
        {"Next &raquo;", LinkLabel::Next},
        {"&gt;&gt;", LinkLabel::Next},
        {"\xE2\x86\x92", LinkLabel::Next},                      // →
        {"\xC2\xBB", LinkLabel::Next},                          // »
        {"\xE2\x87\x92 \xE6\xAC\xA1\xE3\x81\xB8", LinkLabel::Next},  // ⇒ 次へ
        {"\xE6\xAC\xA1\xE3\x81\xAE\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8", LinkLabel::Next},  // 次のページ
        {"[\xE6\xAC\xA1]", LinkLabel::Next},                    // [次]
        {"&laquo; Prev", LinkLabel::Previous},
        {"previous", LinkLabel::Previous},
        {"Back", LinkLabel::Previous},
        {"<<", LinkLabel::Previous},
        {"&lt;", LinkLabel::Previous},
        {"\xE2\x80\xB9", LinkLabel::Previous},                  // ‹
        {"\xE5\x89\x8D\xE3\x81\xB8", LinkLabel::Previous},      // 前へ
        {"\xE6\x88\xBB\xE3\x82\x8B", LinkLabel::Previous},      // 戻る
        {"Previous: Overview", LinkLabel::Previous},
        {"Index", LinkLabel::Other},
        {"up", LinkLabel::Other},
        {"Contents", LinkLabel::Other},
        {"\xE7\x9B\xAE\xE6\xAC\xA1", LinkLabel::Other},         // 目次
        {"\xE3\x83\x88\xE3\x83\x83\xE3\x83\x97", LinkLabel::Other},  // トップ
        // A blog's pages by date: before or after in its reading order, as the site runs.
        {"&laquo; Older posts", LinkLabel::ByDate},
        {"Newer posts &raquo;", LinkLabel::ByDate},
        {"Older Entries \xE2\x86\x92", LinkLabel::ByDate},
        {"newer", LinkLabel::ByDate},
        {"\xE5\x8F\xA4\xE3\x81\x84\xE8\xA8\x98\xE4\xBA\x8B", LinkLabel::ByDate},  // 古い記事
        // No label: a title, a number, an arrow beside other words, arrows that disagree.
        {"Install &rarr;", LinkLabel::None},
        {"Harbour, photo 3", LinkLabel::None},
        {"2", LinkLabel::None},
        {"", LinkLabel::None},
        {"nextdoor", LinkLabel::None},
        {"the next chapter", LinkLabel::None},
        {"&laquo; next", LinkLabel::None},
        {"< >", LinkLabel::None},
    };
    for (const auto& row : rows) EXPECT_EQ(Label(row.text, utf8), row.label) << row.text;
    // The page's own encoding: 次へ and 前へ in Shift_JIS.
    const PageEncoding shiftJis = EncodingOf("<meta charset=Shift_JIS>");
    EXPECT_EQ(Label("\x8E\x9F\x82\xD6", shiftJis), LinkLabel::Next);
    EXPECT_EQ(Label("\x91\x4F\x82\xD6", shiftJis), LinkLabel::Previous);
    EXPECT_EQ(Label("\x96\xDA\x8E\x9F", shiftJis), LinkLabel::Other);
    // A text cut short is a label only by the words that begin it.
    EXPECT_EQ(LabelOf("Next: a", 7, utf8, true), LinkLabel::Next);
    EXPECT_EQ(LabelOf("Next", 4, utf8, true), LinkLabel::None);
}

// Where the label is read: the link's text, else the alt or title of an image inside
// it, else its own title; the markup inside the link is no text of it.
TEST(LinkLabels, WhereALinksLabelIsRead) {
    const struct {
        const char* page;
        LinkLabel label;
    } rows[] = {
        {"<a href=p.html>Next</a>", LinkLabel::Next},
        {"<a href=p.html><b>Next</b></a>", LinkLabel::Next},
        {"<a href=p.html><span class=\"x>y\">Next</span> &raquo;</a>", LinkLabel::Next},
        {"<a href=p.html><img src=n.gif alt=\"Next\"></a>", LinkLabel::Next},
        {"<a href=p.html><img src=n.gif title=\"previous\"></a>", LinkLabel::Previous},
        {"<a href=p.html title=\"Index\"><img src=i.gif></a>", LinkLabel::Other},
        {"<a href=p.html title=\"Next\">Photo 2</a>", LinkLabel::Next},
        {"<a href=p.html>Photo 2</a>", LinkLabel::None},
        {"<a href=p.html>Next", LinkLabel::Next},  // to the page's end
        {"<a href=p.html>2<a href=q.html>Next</a>", LinkLabel::None},
        {"<a href=p.html>< back</a>", LinkLabel::Previous},
        {"<a href=p.html></abbr>Next</a>", LinkLabel::Next},
    };
    ScriptedUi::Install();
    ScratchDir dir;
    for (const auto& row : rows) {
        WriteFile(dir / "page.html", std::string("<body>") + row.page);
        ByteReader in;
        char links[kLinkRows][kValueSize];
        PageEncoding encoding;
        LinkFacts facts;
        ASSERT_GE(CollectLinks(in, (dir / "page.html").c_str(), links, &encoding, &facts), 1) << row.page;
        EXPECT_EQ(facts.LabelOfRow(0), row.label) << row.page;
    }
}

}  // namespace
