#include "insert.h"

#include <cstdio>
#include <cstring>

#include "codepage.h"
#include "collect.h"
#include "console.h"
#include "encoding.h"
#include "rewrite.h"
#include "scan.h"
#include "streams.h"
#include "url_text.h"

namespace {

int tempSerial = 0;

// The encodings of the page being written and of the page its sources were read in.
struct {
    PageEncoding page, sources;
} blockEncodings;

bool OutputEndsInBlankLine() {
    return WrFile.Last(1) == '\n' && WrFile.Last(2) == '\r' && WrFile.Last(3) == '\n' &&
           WrFile.Last(4) == '\r';
}

void PutJsStringByte(int c) {
    switch (c) {
        case '\\': WrFile.PutString("\\\\"); break;
        case '"': WrFile.PutString("\\\""); break;
        case '<': WrFile.PutString("\\x3C"); break;
        case '>': WrFile.PutString("\\x3E"); break;
        case '\r': WrFile.PutString("\\r"); break;
        case '\n': WrFile.PutString("\\n"); break;
        default: WrFile.Put(c);
    }
}

// Writes each UTF-16 unit of a character as \uXXXX.
void PutUnicodeEscapes(const WCHAR* units, int count) {
    for (int i = 0; i < count; ++i) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(units[i]));
        WrFile.PutString(escape);
    }
}

// Writes text, read in the encoding `readIn`, inside a JavaScript string in double
// quotes: the quote, the backslash and line breaks escaped, "<" and ">" too, so that
// no "</script>" or other "pt>" can end the block early. A pair's second byte is
// written as it is. When the page is in another encoding, each character from U+0080
// on goes as \uXXXX, so that the browser reads the same characters; a byte that does
// not decode goes as it is.
void PutJsStringText(const char* text, const PageEncoding& readIn) {
    const bool recode = !SameEncoding(readIn, blockEncodings.page);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    const int n = static_cast<int>(std::strlen(text));
    PairToggle pairs(LeadBytesOf(readIn));
    for (int i = 0; i < n;) {
        const int c = bytes[i];
        WCHAR units[2];
        int unitCount = 0, taken = 0;
        if (recode && c >= 0x80 && !pairs.Pending() &&
            (taken = DecodeCharacter(readIn, bytes + i, n - i, units, &unitCount)) > 0) {
            PutUnicodeEscapes(units, unitCount);
            i += taken;
            continue;
        }
        if (pairs.IsSecond(c)) {
            WrFile.Put(c);
        } else {
            PutJsStringByte(c);
        }
        ++i;
    }
}

// Writes a character from U+0080 on as a JavaScript escape, whatever the page's
// encoding: \uXXXX, a surrogate pair above U+FFFF.
void PutUnicodeEscape(long c) {
    if (c <= 0xFFFF) {
        const WCHAR unit = static_cast<WCHAR>(c);
        return PutUnicodeEscapes(&unit, 1);
    }
    c -= 0x10000;
    const WCHAR pair[2] = {static_cast<WCHAR>(0xD800 + (c >> 10)), static_cast<WCHAR>(0xDC00 + (c & 0x3FF))};
    PutUnicodeEscapes(pair, 2);
}

// Writes a source, read in the encoding `readIn`, as the browser reads it: its trimmed
// span with references decoded. Bytes as written, and decoded characters below 0x80,
// are written as any text is.
void PutSourceText(ValueSpan span, const PageEncoding& readIn) {
    char run[kPathSize];
    int held = 0;
    ValueReader reader(span.begin);
    while (reader.Position() < span.end) {
        const char* at = reader.Position();
        const ValueChar c = reader.Next();
        if (!c.decoded) {
            std::memcpy(run + held, at, static_cast<std::size_t>(c.length));
            held += c.length;
            continue;
        }
        run[held] = 0;
        PutJsStringText(run, readIn);
        held = 0;
        const char decoded[2] = {static_cast<char>(c.value), 0};
        if (c.value < 0x80)
            PutJsStringText(decoded, readIn);
        else
            PutUnicodeEscape(c.value);
    }
    run[held] = 0;
    PutJsStringText(run, readIn);
}

void PutImageLine(int k, const char* linkDir, const char* source) {
    char name[24];
    std::snprintf(name, sizeof name, "nextImg%d", k);
    WrFile.PutString("  ");
    WrFile.PutString(name);
    WrFile.PutString("= new Image;  ");
    WrFile.PutString(name);
    WrFile.PutString(".src=\"");
    // The link's folder was read in the page itself, the source in the next page.
    const ValueSpan span = TrimmedValue(source);
    if (!IsAbsoluteUrl(span)) PutJsStringText(linkDir, blockEncodings.page);
    PutSourceText(span, blockEncodings.sources);
    WrFile.PutString("\";\r\n");
}

void PutPreloadBlock(const char* linkDir, int m) {
    if (!OutputEndsInBlankLine()) WrFile.PutString("\r\n");
    WrFile.PutString("<!-- Tovarine insert -->\r\n");
    WrFile.PutString("<script language=\"Javascript\">\r\n");
    WrFile.PutString("<!-- \r\n");
    WrFile.PutString("function preloadNext()  {\r\n");
    for (int k = 1; k <= m; ++k) PutImageLine(k, linkDir, ImageTable[k - 1]);
    WrFile.PutString("}\r\n");
    WrFile.PutString("// --></script>\r\n");
    WrFile.PutString("\r\n");
}

void Put(const unsigned char* bytes, int n) { WrFile.PutBytes(bytes, n); }

// After "<" with "!" peeked: copies what comes, a whole comment through its "-->".
void CopyComment() {
    const int taken = TakeCommentStart(RdFile);
    WrFile.PutString(taken == 1 ? "<!" : taken == 2 ? "<!-" : "<!--");
    if (taken == 3) TakeCommentRest(RdFile, TakeCommentOpening(RdFile), Put);
}

// After "<" with "b" peeked: a body tag gets the block in front and the attribute
// before the ">" that ends it, unless `insert` is false. A body tag that holds a
// quote that never closes ends only with the page, and is copied with the rest of
// it. True when the block went in.
bool RewriteBodyTag(QuoteEnds& quotes, MessagePacer& pacer, bool insert, const char* linkDir, int m) {
    char letters[5] = {static_cast<char>(RdFile.Advance())};
    for (int i = 1; i < 4; ++i) {
        const int c = RdFile.Peek();
        if (c < 0 || !IsLetter(c, "BODY"[i])) {
            WrFile.Put('<');
            WrFile.PutString(letters);
            TakeRestOfTagName(RdFile, letters[0], Put);
            return false;
        }
        letters[i] = static_cast<char>(RdFile.Advance());
    }
    const bool endless = quotes.RunsToPageEnd(RdFile);
    if (!insert || endless) {
        WrFile.Put('<');
        WrFile.PutString(letters);
        if (endless)
            TakeRestOfPage(RdFile, pacer, Put);
        else
            TakeRestOfTagName(RdFile, letters[0], Put);
        return false;
    }
    PutPreloadBlock(linkDir, m);
    WrFile.Put('<');
    WrFile.PutString(letters);
    TakeUntilTagEnd(RdFile, quotes, Put);
    WrFile.PutString(" onLoad=\"preloadNext()\"");
    RdFile.Advance();
    WrFile.Put('>');
    return true;
}

// True when the "<" just taken comes before the end of the page's encoding
// declaration: a block written there would push the declaration along, out of the
// bytes where browsers look for it. Such a tag is copied as it is.
bool BeforeDeclaration() { return RdFile.Position() - 1 < blockEncodings.page.declarationEnd; }

// Copies the page `copy` with the block at each body tag outside comments and raw
// text (but those before its encoding declaration); true when there was one, so that
// the page changed.
bool RewritePage(const char* copy, const char* linkDir, int m) {
    bool changed = false;
    QuoteEnds quotes(copy);
    MessagePacer pacer(RdFile);
    ScanTopLevel(RdFile, pacer, Put, [&](int ch) {
        if (ch == '!') {
            CopyComment();
        } else if (ch >= 0 && IsLetter(ch, 'B')) {
            changed = RewriteBodyTag(quotes, pacer, !BeforeDeclaration(), linkDir, m) || changed;
        } else {
            WrFile.Put('<');
            if (TakeRawTextElement(RdFile, quotes, pacer, Put, NothingInside).element < 0)
                TakeRestOfTagName(RdFile, ch, Put);
        }
        return false;
    });
    return changed;
}

}  // namespace

AddResult InsertPreload(char* outPath, const char* page, const char* curDir, const char* linkDir,
                        int m, const std::optional<PageEncoding>& sourcesReadIn) {
    char tempPath[kPathSize];
    switch (BeginRewrite(outPath, page, curDir, "addtov%d.tmp", &tempSerial, tempPath)) {
        case RewriteStart::Ready: break;
        case RewriteStart::CannotCopy: return AddResult::CannotCopy;
        case RewriteStart::CannotReadCopy: return AddResult::CannotReadCopy;
        case RewriteStart::CannotWrite: return AddResult::CannotWrite;
    }
    blockEncodings.page = EncodingOfOpenPage(RdFile);
    blockEncodings.sources = sourcesReadIn.value_or(blockEncodings.page);
    const LeadBytesInForce pageLeadBytes(LeadBytesOf(blockEncodings.page));
    const bool changed = RewritePage(tempPath, linkDir, m);
    if (!FinishRewrite(outPath, tempPath, &tempSerial)) return AddResult::WriteFailed;
    return changed ? AddResult::Rewritten : AddResult::Unchanged;
}

void ResetInsertState() { tempSerial = 0; }
