// A page's encoding as a browser finds it, the characters it decodes, and sources
// written into a page of another encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "collect.h"
#include "encoding.h"
#include "files.h"
#include "insert.h"
#include "test_system.h"

namespace {

PageEncoding Detect(const std::string& page) {
    return DetectEncoding(reinterpret_cast<const unsigned char*>(page.data()), static_cast<int>(page.size()));
}

class EncodingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetBytesAndBatch();
    }
    void TearDown() override { UseAnsiCodePage(0); }
    ScratchDir dir;
    RunStreams streams;
    TempNames names{"addtov%d.tmp"};
};

TEST_F(EncodingTest, FoundAsABrowserFindsIt) {
    struct Case {
        std::string page;
        std::string name;  // "" for none found: the system's
    } cases[] = {
        {"<meta charset=\"utf-8\">", "UTF-8"},
        {"<META CHARSET=Shift_JIS>", "Shift_JIS"},
        {"<meta charset=x-sjis>", "Shift_JIS"},
        {"<meta charset='Windows-31J'>", "Shift_JIS"},
        {"<meta charset=ms_kanji />", "Shift_JIS"},
        {"<meta charset=ms_kanji/>", ""},  // the slash belongs to the name
        {"<meta charset=\" gbk \">", "GBK"},
        {"<meta charset=GB18030>", "gb18030"},
        {"<meta charset=big5-hkscs>", "Big5"},
        {"<meta charset=ks_c_5601-1987>", "EUC-KR"},
        {"<meta charset=euc-jp>", "EUC-JP"},
        {"<meta charset=iso-8859-1>", "windows-1252"},
        {"<meta charset=koi8-r>", "KOI8-R"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">", "Shift_JIS"},
        {"<meta content='text/html;charset=\"euc-jp\"' http-equiv=content-type>", "EUC-JP"},
        {"<meta http-equiv=content-type content=\"charset = big5; x\">", "Big5"},
        {"<meta http-equiv=content-type content=\"charsetx charset=big5\">", "Big5"},
        // A content type counts only with its http-equiv.
        {"<meta content=\"text/html; charset=euc-jp\">", ""},
        {"<meta http-equiv=refresh content=\"text/html; charset=euc-jp\">", ""},
        // The declaration itself was read in single bytes: UTF-16 there means UTF-8.
        {"<meta charset=\"utf-16\">", "UTF-8"},
        {"<meta charset=utf-16be>", "UTF-8"},
        {"<meta charset=x-user-defined>", "windows-1252"},
        // Unknown names are passed over; the first attribute of a name counts.
        {"<meta charset=nonsense><meta charset=big5>", "Big5"},
        {"<meta charset=big5 charset=utf-8>", "Big5"},
        {"<meta charset=nonsense content=\"charset=big5\" http-equiv=content-type>", ""},
        {"<meta/charset=big5>", "Big5"},
        {"<metacharset=big5>", ""},
        // What is no tag, or inside a comment or another tag's value, declares nothing.
        {"<!-- <meta charset=big5> --><meta charset=euc-kr>", "EUC-KR"},
        {"<!--><meta charset=big5>", "Big5"},
        {"<p title=\"<meta charset=big5>\"><meta charset=koi8-r>", "KOI8-R"},
        {"<?php <meta charset=big5> ?>", ""},
        {"<title><meta charset=big5></title>", "Big5"},
        // An XML declaration, when no meta declares.
        {"<?xml version=\"1.0\" encoding=\"euc-jp\"?><p>", "EUC-JP"},
        {"<?xml version='1.0' encoding='utf-16'?>", "UTF-8"},
        {"<?xml version='1.0' encoding='euc-jp'?><meta charset=big5>", "Big5"},
        // A byte order mark before everything.
        {"\xEF\xBB\xBF<meta charset=big5>", "UTF-8"},
        {std::string("\xFE\xFF\0<", 4), "UTF-16"},
        {std::string("\xFF\xFE<\0", 4), "UTF-16"},
        {std::string("<\0?\0x\0m\0l\0", 10), "UTF-16"},
        {"<meta charset=iso-2022-jp>", "ISO-2022-JP"},
        {"<meta charset=csiso2022kr>", "ISO-2022-KR"},
        {"<meta charset=hz-gb-2312>", "HZ-GB-2312"},
        // Only the first 1,024 bytes are looked at, and a tag they cut counts for nothing.
        {std::string(1000, ' ') + "<meta charset=big5>", "Big5"},
        {std::string(1010, ' ') + "<meta charset=big5>", ""},
        {"<meta charset=big5", ""},
        {"<p>no declaration", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const PageEncoding found = Detect(c.page);
        EXPECT_EQ(found.name, c.name) << c.page;
        EXPECT_EQ(found.declared, !c.name.empty()) << c.page;
        if (!found.declared) {
            EXPECT_EQ(found.codePage, GetACP()) << c.page;
        }
        const bool refused = c.name == "UTF-16" || c.name.starts_with("ISO-2022") || c.name == "HZ-GB-2312";
        EXPECT_EQ(found.readable, !refused) << c.page;
    }
}

// A page that declares nothing is read as UTF-8 when its first bytes are UTF-8 and not
// all ASCII, as the browsers' detectors read it: under a Shift-JIS code page too.
TEST_F(EncodingTest, UndeclaredUtf8) {
    struct Case {
        std::string page;
        bool utf8;
    } cases[] = {
        {"<body class=\xE3\x81\x82>", true},
        {"<title>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E</title><body>", true},
        {std::string(1022, 'x') + "\xE3\x81", true},  // a character the first 1,024 bytes cut short
        {"<title>\x93\xfa\x96\x7b</title>", false},  // Shift-JIS
        {"<p>\xE3\x81(</p>", false},                  // a sequence broken off
        {"<p>\xC0\xAF</p>", false},                   // an overlong form
        {"<p>\xED\xA0\x80</p>", false},              // a surrogate
        {"<p>all ASCII</p>", false},
        {"<meta charset=shift_jis><p>\xE3\x81\x82", false},  // a declaration decides
    };
    for (const int codePage : {0, 932}) {
        if (!UseAnsiCodePage(codePage)) continue;
        for (const Case& c : cases) {
            const PageEncoding found = Detect(c.page);
            EXPECT_EQ(found.declared && found.codePage == 65001, c.utf8) << codePage << " " << c.page;
            if (c.utf8) {
                EXPECT_FALSE(LeadBytesOf(found).any) << c.page;
            }
        }
    }
}

TEST_F(EncodingTest, LeadBytesFollowTheEncoding) {
    struct Case {
        std::string page;
        std::vector<int> lead, single;
    } cases[] = {
        {"<meta charset=shift_jis>", {0x81, 0x9F, 0xE0, 0xFC}, {0x80, 0xA0, 0xDF, 0xFD, 0x5C}},
        {"<meta charset=gbk>", {0x81, 0xA0, 0xFE}, {0x80, 0xFF}},
        {"<meta charset=gb18030>", {0x81, 0xFE}, {0x80, 0xFF}},
        {"<meta charset=big5>", {0x81, 0xFE}, {0x80, 0xFF}},
        {"<meta charset=euc-kr>", {0x81, 0xFE}, {0x80, 0xFF}},
        {"<meta charset=utf-8>", {}, {0x81, 0xE3, 0xFE}},
        {"<meta charset=euc-jp>", {}, {0x81, 0x8F, 0xA4}},
        {"<meta charset=windows-1252>", {}, {0x81, 0xE0}},
    };
    for (const Case& c : cases) {
        const LeadBytes& lead = LeadBytesOf(Detect(c.page));
        for (int b : c.lead) EXPECT_TRUE(lead.lead[b]) << c.page << " " << b;
        for (int b : c.single) EXPECT_FALSE(lead.lead[b]) << c.page << " " << b;
        EXPECT_EQ(lead.any, !c.lead.empty()) << c.page;
    }
    // A page that declares nothing has the system's.
    for (int codePage : {0, 932}) {
        if (!UseAnsiCodePage(codePage)) continue;
        EXPECT_EQ(LeadBytesOf(Detect("<p>")).lead, SystemLeadBytes().lead);
        EXPECT_TRUE(SameEncoding(Detect("<p>"), Detect("<body>")));
        EXPECT_EQ(SameEncoding(Detect("<meta charset=shift_jis>"), Detect("<p>")), codePage == 932);
        EXPECT_EQ(SameEncoding(Detect("<meta charset=utf-8>"), Detect("<p>")), GetACP() == 65001);
    }
}

TEST_F(EncodingTest, Characters) {
    struct Case {
        std::string label, bytes;
        int taken;
        std::vector<int> units;
    } cases[] = {
        {"shift_jis", "\x95\\1", 2, {0x8868}},
        {"shift_jis", "\x83\x5C", 2, {0x30BD}},
        {"shift_jis", "\xB1", 1, {0xFF71}},
        {"shift_jis", "\x95", 0, {}},
        {"utf-8", "\xE8\xA1\xA8x", 3, {0x8868}},
        {"utf-8", "\xF0\x9F\x98\x80", 4, {0xD83D, 0xDE00}},
        {"utf-8", "\xE3\x80", 0, {}},
        {"utf-8", "\xFF\xFF\xFF\xFF", 0, {}},
        {"euc-jp", "\xC9\xBD", 2, {0x8868}},
        {"gbk", "\xB1\xED", 2, {0x8868}},
#ifndef _WIN32  // Wine, where the Windows tests run, has no code page 54936
        {"gb18030", "\xB1\xED", 2, {0x8868}},
        {"gb18030", "\x81\x30\x81\x30", 4, {0x0080}},
#endif
        {"big5", "\xAA\xED", 2, {0x8868}},
        {"euc-kr", "\xC7\xA5", 2, {0xD45C}},
        {"windows-1252", "\x80", 1, {0x20AC}},
        {"windows-1251", "\xC0", 1, {0x0410}},
    };
    for (const Case& c : cases) {
        const PageEncoding encoding = Detect("<meta charset=" + c.label + ">");
        WCHAR units[2] = {};
        int count = 0;
        const int taken = DecodeCharacter(encoding, reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                          static_cast<int>(c.bytes.size()), units, &count);
        EXPECT_EQ(taken, c.taken) << c.label << " " << c.bytes;
        if (taken == 0) continue;
        EXPECT_EQ(std::vector<int>(units, units + count), c.units) << c.label << " " << c.bytes;
    }
}

// Each source is escaped by the lead bytes of the page it was read in; when that
// page's encoding is not the one of the page written, its characters from U+0080 on
// go as \uXXXX.
TEST_F(EncodingTest, SourcesAcrossEncodings) {
    const std::string sjis = "<meta charset=\"shift_jis\">", utf8 = "<meta charset=\"utf-8\">";
    const std::string eucJp = "<meta charset=euc-jp>", none;
    struct Case {
        std::string page, next;  // their declarations
        int codePage;
        std::string source, written;
    } cases[] = {
        // Alike: the bytes go as they are, a second byte 0x5C is no backslash.
        {sjis, sjis, 0, "\x95\\1.gif", "\x95\\1.gif"},
        {none, sjis, 932, "\x88\xEA\x97\x97\x95\\.gif", "\x88\xEA\x97\x97\x95\\.gif"},
        {none, none, 932, "\x95\\1.gif", "\x95\\1.gif"},
        // Unless the system's code page is not UTF-8 and the bytes are: as they are they
        // would make the page UTF-8, so they go by their characters in the system's.
        {none, none, 0, "\xE3\x81\x82\\.png",
         GetACP() == CP_UTF8 ? "\xE3\x81\x82\\\\.png" : "\\u00E3\\u0081\\u201A\\\\.png"},
        {none, none, 932, "\xC3\xA9.png", "\\uFF83\\uFF69.png"},
        {none, utf8, 932, "\xE3\x81\x82\"q.png", "\\u3042\\\"q.png"},
        {utf8, utf8, 932, "\xE3\x81\x82\"q.png", "\xE3\x81\x82\\\"q.png"},
        // Apart: characters by their code points.
        {none, sjis, 0, "\x95\\1.gif", "\\u88681.gif"},
        {utf8, sjis, 932, "\x88\xEA\x97\x97\x95\\.gif", "\\u4E00\\u89A7\\u8868.gif"},
        {sjis, utf8, 0, "\xE8\xA1\xA8x.gif", "\\u8868x.gif"},
        {sjis, utf8, 932, "\xF0\x9F\x98\x80<\r\n>.png", "\\uD83D\\uDE00\\x3C\\r\\n\\x3E.png"},
        {none, eucJp, 0, "\xC9\xBD.gif", "\\u8868.gif"},
        {sjis, utf8, 0, "a\xFF" "b.gif", "a\xFF" "b.gif"},  // no character: as it is
        {utf8, sjis, 0, "\x85\\.gif", "\x85\\.gif"},       // no character, and its pair's second byte
    };
    for (const Case& c : cases) {
        if (!UseAnsiCodePage(c.codePage)) continue;
        const std::string page = dir / "page.html";
        WriteFile(page, c.page + "<body>");
        char images[1][kValueSize];
        std::strcpy(images[0], c.source.c_str());
        ASSERT_EQ(InsertPreload(streams, names, page.c_str(), (dir.path() + "/").c_str(),
                                PreloadSources{"", images, 1, Detect(c.next)}),
                  AddResult::Rewritten);
        const std::string written = ReadFile(page), start = "nextImg1.src=\"";
        const std::size_t at = written.find(start) + start.size();
        EXPECT_EQ(written.substr(at, written.find("\";\r\n", at) - at), c.written)
            << c.page << " | " << c.next << " | " << c.source << " | " << c.codePage;
    }
}

}  // namespace

namespace {

// A source is read with the lead bytes of the page it comes from, for its references,
// its escaping and its recoding: in every pair of encodings, a character whose last
// byte leads a pair in the other encoding takes neither the "&" of a reference nor a
// quote after it.
TEST_F(EncodingTest, SourcesReadWithTheirOwnPagesLeadBytes) {
    struct Encoding {
        std::string declaration;
        std::string character;  // one character in it
        std::string escaped;    // its code point as the block writes it
    } encodings[] = {
        {"", "\x95\\", "\\u8868"},  // none declared: the system's, Shift_JIS under 932
        {"<meta charset=shift_jis>", "\x95\\", "\\u8868"},
        {"<meta charset=utf-8>", "\xE8\xA1\xA8", "\\u8868"},
        {"<meta charset=gbk>", "\xB1\xED", "\\u8868"},
        {"<meta charset=big5>", "\xAA\xED", "\\u8868"},
        {"<meta charset=euc-kr>", "\xC7\xA5", "\\uD45C"},
        {"<meta charset=euc-jp>", "\xC9\xBD", "\\u8868"},
        {"<meta charset=windows-1252>", "\xE9", "\\u00E9"},
    };
    if (!UseAnsiCodePage(932)) GTEST_SKIP() << "needs code page 932";
    for (const Encoding& page : encodings) {
        for (const Encoding& next : encodings) {
            const std::string x = next.character;
            const std::string source = x + "&amp;" + x + "\"" + x + "&#x41;.gif";
            const bool alike = Detect(page.declaration + "<p>").codePage == Detect(next.declaration + "<p>").codePage;
            const std::string e = alike ? x : next.escaped;
            const std::string written = e + "&" + e + "\\\"" + e + "A.gif";
            const std::string path = dir / "page.html";
            WriteFile(path, page.declaration + "<body>");
            char images[1][kValueSize];
            std::strcpy(images[0], source.c_str());
            ASSERT_EQ(InsertPreload(streams, names, path.c_str(), (dir.path() + "/").c_str(),
                                    PreloadSources{"", images, 1, Detect(next.declaration + "<p>")}),
                      AddResult::Rewritten);
            const std::string text = ReadFile(path), start = "nextImg1.src=\"";
            const std::size_t at = text.find(start) + start.size();
            EXPECT_EQ(text.substr(at, text.find("\";\r\n", at) - at), written)
                << "page " << page.declaration << " | next " << next.declaration;
        }
    }
}

}  // namespace
