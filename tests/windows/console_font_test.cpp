// The log's font as Windows makes it: under the system's ANSI code page it has a glyph
// for every character the log shows, the banner first, and keeps its 13-pixel rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <windows.h>

#include "console.h"
#include "driver.h"

extern const ToolProfile kAddTool;
extern const ToolProfile kRemoveTool;

namespace {

std::string CodePoint(wchar_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X ", static_cast<unsigned>(c));
    return text;
}

// The console font selected into a screen-compatible memory device context.
class ConsoleFontDc {
public:
    ConsoleFontDc() : dc_(CreateCompatibleDC(nullptr)), font_(CreateConsoleFont()) {
        previous_ = SelectObject(dc_, font_);
    }
    ~ConsoleFontDc() {
        SelectObject(dc_, previous_);
        DeleteObject(font_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }

    // The characters of text, in the ANSI code page, that the font has no glyph for.
    std::string Missing(const std::string& text) const {
        std::wstring wide(text.size(), L'\0');
        wide.resize(MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                        wide.data(), static_cast<int>(wide.size())));
        std::wstring glyphs(wide.size(), L'\0');
        GetGlyphIndicesW(dc_, wide.data(), static_cast<int>(wide.size()),
                         reinterpret_cast<WORD*>(glyphs.data()), GGI_MARK_NONEXISTING_GLYPHS);
        std::string missing;
        for (std::size_t i = 0; i < wide.size(); ++i)
            if (static_cast<WORD>(glyphs[i]) == 0xFFFF) missing += CodePoint(wide[i]);
        return missing;
    }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ previous_;
};

std::string Banner(const ToolProfile& tool) {
    return std::string(tool.bannerWords) + "  " + kBannerAttribution;
}

TEST(ConsoleFont, HasEveryCharacterOfBothBanners) {
    ConsoleFontDc font;
    for (const ToolProfile* tool : {&kAddTool, &kRemoveTool})
        EXPECT_EQ(font.Missing(Banner(*tool)), "") << Banner(*tool) << " under code page " << GetACP();
}

// What the log shows besides the banner: result words, and names in the code page.
struct LogText {
    UINT codePage;  // 0: any
    const char* text;
};
const LogText kLogTexts[] = {
    {0, "photos/ : "},
    {0, "  p1.html -> index.html  -> p2.html (2 imgs)  : OK."},
    {0, "  p1.html (no convert)"},
    {0, "done. canceled. [T] pushed. [C] pushed."},
    {1252, "caf\xe9.html na\xefve/ \xc5ngstr\xf6m.htm"},
    // Double-byte characters never reach the ring; half-width katakana do.
    {932, "\xb6\xc0\xb6\xc5.html \xc3\xbd\xc4/"},
};

TEST(ConsoleFont, HasTheCharactersOfTheLogInItsCodePage) {
    ConsoleFontDc font;
    for (const LogText& t : kLogTexts) {
        if (t.codePage != 0 && t.codePage != GetACP()) continue;
        EXPECT_EQ(font.Missing(t.text), "") << t.text << " under code page " << GetACP();
    }
}

TEST(ConsoleFont, FixedPitchThirteenPixelsHigh) {
    ConsoleFontDc font;
    TEXTMETRICA metrics;
    ASSERT_TRUE(GetTextMetricsA(font.dc(), &metrics));
    char face[LF_FACESIZE] = "";
    GetTextFaceA(font.dc(), sizeof face, face);
    EXPECT_LE(metrics.tmHeight, 13) << face << " is taller than a row";
    EXPECT_GE(metrics.tmHeight, 11) << face;
    EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "the flag set means variable pitch";
    EXPECT_EQ(metrics.tmWeight, 400);
}

}  // namespace
