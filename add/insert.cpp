#include "insert.h"

#include <cstdio>
#include <cstring>

#include "codepage.h"
#include "collect.h"
#include "console.h"
#include "rewrite.h"
#include "scan.h"
#include "streams.h"
#include "url_text.h"

namespace {

int tempSerial = 0;

bool OutputEndsInBlankLine() {
    return WrFile.Last(1) == '\n' && WrFile.Last(2) == '\r' && WrFile.Last(3) == '\n' &&
           WrFile.Last(4) == '\r';
}

// Writes text inside a JavaScript string in double quotes: the quote, the backslash
// and line breaks escaped, "<" and ">" too, so that no "</script>" or other "pt>"
// can end the block early. A pair's second byte is written as it is.
void PutJsStringText(const char* text) {
    PairToggle pairs;
    for (; *text != 0; ++text) {
        const int c = static_cast<unsigned char>(*text);
        if (pairs.IsSecond(c)) {
            WrFile.Put(c);
            continue;
        }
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
}

// Writes a character from U+0080 on as a JavaScript escape, whatever the page's
// encoding: \uXXXX, a surrogate pair above U+FFFF.
void PutUnicodeEscape(long c) {
    char escape[32];
    if (c > 0xFFFF) {
        c -= 0x10000;
        std::snprintf(escape, sizeof escape, "\\u%04lX\\u%04lX", 0xD800 + (c >> 10), 0xDC00 + (c & 0x3FF));
    } else {
        std::snprintf(escape, sizeof escape, "\\u%04lX", c);
    }
    WrFile.PutString(escape);
}

// Writes a source as the browser reads it: its trimmed span with references decoded.
// Bytes as written, and decoded characters below 0x80, are written as any text is.
void PutSourceText(ValueSpan span) {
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
        PutJsStringText(run);
        held = 0;
        const char decoded[2] = {static_cast<char>(c.value), 0};
        if (c.value < 0x80)
            PutJsStringText(decoded);
        else
            PutUnicodeEscape(c.value);
    }
    run[held] = 0;
    PutJsStringText(run);
}

void PutImageLine(int k, const char* linkDir, const char* source) {
    char name[24];
    std::snprintf(name, sizeof name, "nextImg%d", k);
    WrFile.PutString("  ");
    WrFile.PutString(name);
    WrFile.PutString("= new Image;  ");
    WrFile.PutString(name);
    WrFile.PutString(".src=\"");
    const ValueSpan span = TrimmedValue(source);
    if (!IsAbsoluteUrl(span)) PutJsStringText(linkDir);
    PutSourceText(span);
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
// before the ">" that ends it. True when it was one.
bool RewriteBodyTag(QuoteEnds& quotes, const char* linkDir, int m) {
    char letters[5] = {static_cast<char>(RdFile.Advance())};
    for (int i = 1; i < 4; ++i) {
        const int c = RdFile.Peek();
        if (c < 0 || !IsLetter(c, "BODY"[i])) {
            WrFile.Put('<');
            WrFile.PutString(letters);
            return false;
        }
        letters[i] = static_cast<char>(RdFile.Advance());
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

// Copies the page `copy` with the block at each body tag outside comments and raw
// text; true when there was one, so that the page changed.
bool RewritePage(const char* copy, const char* linkDir, int m) {
    bool changed = false;
    QuoteEnds quotes(copy);
    MessagePacer pacer(RdFile);
    ScanTopLevel(RdFile, pacer, Put, [&](int ch) {
        if (ch == '!') {
            CopyComment();
        } else if (ch >= 0 && IsLetter(ch, 'B')) {
            changed = RewriteBodyTag(quotes, linkDir, m) || changed;
        } else {
            WrFile.Put('<');
            TakeRawTextElement(RdFile, quotes, pacer, Put, NothingInside);
        }
        return false;
    });
    return changed;
}

}  // namespace

int ComparePrefix(const char* text, const char* prefix) {
    auto upper = [](signed char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };
    for (int i = 0; prefix[i] != 0; ++i)
        if (text[i] == 0 || upper(text[i]) != upper(prefix[i])) return -1;
    return 0;
}

AddResult InsertPreload(char* outPath, const char* page, const char* curDir, const char* linkDir,
                        int m) {
    char tempPath[kPathSize];
    switch (BeginRewrite(outPath, page, curDir, "addtov%d.tmp", &tempSerial, tempPath)) {
        case RewriteStart::Ready: break;
        case RewriteStart::CannotCopy: return AddResult::CannotCopy;
        case RewriteStart::CannotReadCopy: return AddResult::CannotReadCopy;
        case RewriteStart::CannotWrite: return AddResult::CannotWrite;
    }
    const bool changed = RewritePage(tempPath, linkDir, m);
    if (!FinishRewrite(outPath, tempPath, &tempSerial)) return AddResult::WriteFailed;
    return changed ? AddResult::Rewritten : AddResult::Unchanged;
}

void ResetInsertState() { tempSerial = 0; }
