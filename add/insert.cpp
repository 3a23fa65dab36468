#include "insert.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "codepage.h"
#include "console.h"
#include "encoding.h"
#include "rewrite.h"
#include "comment_copy.h"
#include "comments.h"
#include "tag.h"
#include "tokenizer.h"
#include "streams.h"
#include "url_text.h"

namespace {

// A text in the encoding it was read in, with the lead bytes of that encoding.
struct EncodedText {
    const PageEncoding& encoding;
    const LeadBytes& lead;
};

// The block being written into one page: the page's writer, the page's own encoding
// and the one its sources were read in (the next page's).
struct Block {
    ByteWriter& out;
    EncodedText page, sources;
};

bool OutputEndsInBlankLine(const ByteWriter& out) {
    return out.Last(1) == '\n' && out.Last(2) == '\r' && out.Last(3) == '\n' && out.Last(4) == '\r';
}

void PutJsStringByte(ByteWriter& out, int c) {
    switch (c) {
        case '\\': out.PutString("\\\\"); break;
        case '"': out.PutString("\\\""); break;
        case '<': out.PutString("\\x3C"); break;
        case '>': out.PutString("\\x3E"); break;
        case '\r': out.PutString("\\r"); break;
        case '\n': out.PutString("\\n"); break;
        default: out.Put(c);
    }
}

// Writes each UTF-16 unit of a character as \uXXXX.
void PutUnicodeEscapes(ByteWriter& out, const WCHAR* units, int count) {
    for (int i = 0; i < count; ++i) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(units[i]));
        out.PutString(escape);
    }
}

// True when the text's bytes, written as they are, could make a browser read the page
// as UTF-8: the page declares nothing, its system's code page is another, and the
// bytes are UTF-8 beyond ASCII.
bool CouldMakeUtf8(const PageEncoding& page, const unsigned char* bytes, int n) {
    return !page.declared && page.codePage != CP_UTF8 && IsUtf8BeyondAscii(bytes, n);
}

// Writes text, read in the encoding `readIn`, inside a JavaScript string in double
// quotes: the quote, the backslash and line breaks escaped, "<" and ">" too, so that
// no "</script>" or other "pt>" can end the block early. A pair's second byte is
// written as it is. When the page is in another encoding, or the bytes could change
// the one a browser finds for it, each character from U+0080 on goes as \uXXXX, so
// that the browser reads the same characters; a byte that does not decode goes as it is.
void PutJsStringText(const Block& block, const char* text, const EncodedText& readIn) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    const int n = static_cast<int>(std::strlen(text));
    const bool recode =
        !SameEncoding(readIn.encoding, block.page.encoding) || CouldMakeUtf8(block.page.encoding, bytes, n);
    PairToggle pairs(readIn.lead);
    for (int i = 0; i < n;) {
        const int c = bytes[i];
        WCHAR units[2];
        int unitCount = 0, taken = 0;
        if (recode && c >= 0x80 && !pairs.Pending() &&
            (taken = DecodeCharacter(readIn.encoding, bytes + i, n - i, units, &unitCount)) > 0) {
            PutUnicodeEscapes(block.out, units, unitCount);
            i += taken;
            continue;
        }
        if (pairs.IsSecond(c)) {
            block.out.Put(c);
        } else {
            PutJsStringByte(block.out, c);
        }
        ++i;
    }
}

// Writes a character from U+0080 on as a JavaScript escape, whatever the page's
// encoding: \uXXXX, a surrogate pair above U+FFFF.
void PutUnicodeEscape(ByteWriter& out, long c) {
    if (c <= 0xFFFF) {
        const WCHAR unit = static_cast<WCHAR>(c);
        return PutUnicodeEscapes(out, &unit, 1);
    }
    c -= 0x10000;
    const WCHAR pair[2] = {static_cast<WCHAR>(0xD800 + (c >> 10)), static_cast<WCHAR>(0xDC00 + (c & 0x3FF))};
    PutUnicodeEscapes(out, pair, 2);
}

// Writes a source, read in the encoding `readIn`, as the browser reads it: its trimmed
// span with references decoded, its pairs found with readIn's lead bytes. Bytes as
// written, and decoded characters below 0x80, are written as any text is.
void PutSourceText(const Block& block, ValueSpan span, const EncodedText& readIn) {
    char run[kValueSize];
    int held = 0;
    ValueReader reader(span.begin, readIn.lead);
    while (reader.Position() < span.end) {
        const char* at = reader.Position();
        const ValueChar c = reader.Next();
        if (!c.decoded) {
            std::memcpy(run + held, at, static_cast<std::size_t>(c.length));
            held += c.length;
            continue;
        }
        run[held] = 0;
        PutJsStringText(block, run, readIn);
        held = 0;
        const char decoded[2] = {static_cast<char>(c.value), 0};
        if (c.value < 0x80)
            PutJsStringText(block, decoded, readIn);
        else
            PutUnicodeEscape(block.out, c.value);
    }
    run[held] = 0;
    PutJsStringText(block, run, readIn);
}

void PutImageLine(const Block& block, int k, const char* linkDir, const char* source) {
    ByteWriter& out = block.out;
    char name[24];
    std::snprintf(name, sizeof name, "nextImg%d", k);
    out.PutString("  ");
    out.PutString(name);
    out.PutString("= new Image;  ");
    out.PutString(name);
    out.PutString(".src=\"");
    // The link's folder was read in the page itself, the source in the next page.
    const ValueSpan span = TrimmedValue(source, block.sources.lead);
    if (!IsAbsoluteUrl(span, block.sources.lead)) PutJsStringText(block, linkDir, block.page);
    PutSourceText(block, span, block.sources);
    out.PutString("\";\r\n");
}

void PutPreloadBlock(const Block& block, const PreloadSources& sources) {
    ByteWriter& out = block.out;
    if (!OutputEndsInBlankLine(out)) out.PutString("\r\n");
    out.PutString("<!-- ");
    out.PutString(kMarkerWord);
    out.PutString(" insert -->\r\n");
    out.PutString("<script language=\"Javascript\">\r\n");
    out.PutString("<!-- \r\n");
    out.PutString("function preloadNext()  {\r\n");
    for (int k = 1; k <= sources.count; ++k) PutImageLine(block, k, sources.linkDir, sources.images[k - 1]);
    out.PutString("}\r\n");
    out.PutString("// --></script>\r\n");
    out.PutString("\r\n");
}

// The add rewrite as a consumer of the page's tokens: the page copied, with the block
// in front of each body tag and the attribute before the ">" that ends it (but those
// before its encoding declaration: a block written there would push the declaration
// along, out of the bytes where browsers look for it). A body tag that runs to the
// end of the page is none, and is copied with the rest of it.
class BlockWriter : public TokenConsumer {
public:
    BlockWriter(const CopyToRewrite& copy, const Block& block, const PreloadSources& sources)
        : copy_(copy), block_(block), sources_(sources) {}
    void Text(const unsigned char* bytes, int n) { copy_.out.PutFromReader(bytes, n); }
    void Comment(CommentToken& comment) { CopyComment(comment, copy_.out); }
    void Tag(StartTag& tag) {
        if (!tag.IsBodyElement() || tag.Start() < copy_.encoding.declarationEnd) return;
        const std::int64_t at = tag.In().Position();
        tag.TakeName([](const unsigned char*, int) {});
        const bool endless = tag.RunsToPageEnd();
        tag.In().Rewind(at);
        if (endless || tag.In().Failed()) return;  // a copy not read whole is put back
        PutPreloadBlock(block_, sources_);
        copy_.out.Put('<');
        tag.TakeName(copy_.out);
        TagBytes bytes(tag.In(), tag.Lead());
        for (int c = bytes.Advance(); c != -1; c = bytes.Advance()) copy_.out.Put(c);
        copy_.out.PutString(" onLoad=\"preloadNext()\"");
        tag.In().Advance();
        copy_.out.Put('>');
        tag.Took();
        changed_ = true;
    }
    bool Changed() const { return changed_; }

private:
    const CopyToRewrite& copy_;
    const Block& block_;
    const PreloadSources& sources_;
    bool changed_ = false;
};

// Copies the page with the block at each body tag outside comments and raw text;
// true when there was one, so that the page changed.
bool RewritePage(const CopyToRewrite& copy, const PreloadSources& sources) {
    const LeadBytes pageLead = LeadBytesOf(copy.encoding);
    const PageEncoding sourcesReadIn = sources.readIn.value_or(copy.encoding);
    const LeadBytes sourcesLead = LeadBytesOf(sourcesReadIn);
    const Block block{copy.out, {copy.encoding, pageLead}, {sourcesReadIn, sourcesLead}};
    MessagePacer pacer(copy.in);
    BlockWriter writer(copy, block, sources);
    {
        const BlockCopy spans(copy.in, copy.out);
        Tokenize(copy.in, pageLead, pacer, writer);
    }
    return writer.Changed();
}

// True when the page as written names the encoding it was read in. A block can end a
// value that the page left running in its first bytes (the separator after
// `<meta charset=SJIS<body>`), and a browser would then read the page written in
// another encoding, the block's own quotes included.
bool KeepsItsEncoding(const CopyToRewrite& copy) {
    const unsigned char* head;
    const int n = copy.out.Head(&head);
    return SameEncoding(DetectEncoding(head, n), copy.encoding);
}

// Writes the page anew as its copy holds it: the copy read again from its first byte,
// the page emptied again (the writer closes what it wrote first). A failure to open
// either file shows as a copy not read to its end or a failed write, and the page is
// put back from the copy.
void RewriteUnchanged(const CopyToRewrite& copy, const char* page) {
    if (copy.in.Open(copy.path) != 0 || copy.out.Open(page) != 0) return;
    MessagePacer pacer(copy.in);
    TakeRestOfPage(copy.in, pacer, copy.out);
}

}  // namespace

AddResult InsertPreload(RunStreams& streams, TempNames& names, const char* page, const char* curDir,
                        const PreloadSources& sources) {
    return RewriteThroughCopy<AddResult>(streams, names, page, curDir, [&](const CopyToRewrite& copy) {
        if (!RewritePage(copy, sources)) return false;
        // A copy not read whole is put back whatever was written: its encoding says nothing.
        if (copy.in.Failed() || KeepsItsEncoding(copy)) return true;
        RewriteUnchanged(copy, page);
        return false;
    });
}
