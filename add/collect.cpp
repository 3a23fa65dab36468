#include "collect.h"

#include "codepage.h"
#include "console.h"
#include "encoding.h"
#include "scan.h"
#include "streams.h"

char LinkTable[kLinkRows][kPathSize];
char ImageTable[kImageRows][kPathSize];

namespace {

bool IsSeparator(int c) { return IsBlank(c) || c == ',' || c == ':' || c == ';' || c == '='; }
bool IsValueEnd(int c) { return IsBlank(c) || c == ';' || c == '"'; }
// A name is whole when a blank or "=" follows it: "src" is no "srcset".
bool EndsName(int c) { return IsBlank(c) || c == '='; }

void SkipBlanks() {
    while (IsBlank(SourceFile.Peek())) SourceFile.Advance();
}
void SkipSeparators() {
    while (IsSeparator(SourceFile.Peek())) SourceFile.Advance();
}

// What a collector looks for: the tag's name after its first letter, whether a blank
// must follow it, the attribute's name, and the table with its limit.
struct TagRule {
    char letter;
    const char* restOfName;
    bool blankAfterName;
    const char* attribute;
    char (*table)[kPathSize];
    int limit;
};

// The attribute loop of one tag; the ">" that ends it stays for the top level.
void ReadTag(const TagRule& rule, int* count) {
    for (;;) {
        SkipBlanks();
        if (TakeLetters(SourceFile, rule.attribute) && EndsName(SourceFile.Peek())) {
            SkipSeparators();
            const bool stored = ReadAttrValue(rule.table[*count], kValueSize) > 0;
            if (stored && *count < rule.limit) ++*count;  // past the limit the last row is reused
        }
        while (SourceFile.Peek() != -1 && SourceFile.Peek() != '>' && !IsBlank(SourceFile.Peek()))
            SourceFile.Advance();
        if (SourceFile.Peek() == '>' || SourceFile.Peek() == -1) return;
    }
}

// After "<" and the rule's letter.
void TagAt(const TagRule& rule, int* count) {
    if (!TakeLetters(SourceFile, rule.restOfName)) return;
    if (rule.blankAfterName && !IsBlank(SourceFile.Peek())) return;
    ReadTag(rule, count);
}

// After "<" with ch peeked: a raw-text element is skipped whole; the rule's tag is
// read, also when its letter began a raw-text element's name ("<i" of "<img" and
// "<iframe").
void TagOrRawTextAt(int ch, const TagRule& rule, QuoteEnds& quotes, MessagePacer& pacer, int* count) {
    const RawTextName name = TakeRawTextElement(SourceFile, quotes, pacer, Drop, NothingInside);
    if (name.element >= 0 || ch < 0 || !IsLetter(ch, rule.letter) || name.taken > 1) return;
    if (name.taken == 0) SourceFile.Advance();
    TagAt(rule, count);
}

int Collect(const char* path, const TagRule& rule) {
    if (SourceFile.Open(path) != 0) return -1;
    const LeadBytesInForce pageLeadBytes(LeadBytesOf(EncodingOfOpenPage(SourceFile)));
    int count = 0;
    QuoteEnds quotes(path);
    MessagePacer pacer(SourceFile);
    ScanTopLevel(SourceFile, pacer, Drop, [&](int ch) {
        if (ch == '!')
            SkipComment(SourceFile);
        else
            TagOrRawTextAt(ch, rule, quotes, pacer, &count);
        return false;
    });
    // A page that could not be read to its end was not read: its count would lie.
    const bool readWhole = !SourceFile.Failed();
    SourceFile.Close();
    return readWhole ? count : -1;
}

}  // namespace

OnloadProbe ProbeBodyOnload(const char* path) {
    if (RdFile.Open(path) != 0) return OnloadProbe::CannotOpen;
    const LeadBytesInForce pageLeadBytes(LeadBytesOf(EncodingOfOpenPage(RdFile)));
    QuoteEnds quotes(path);
    MessagePacer pacer(RdFile);
    const ProbeFinding found = FindBodyOnload(RdFile, quotes, pacer, false);
    RdFile.Close();
    return found == ProbeFinding::NoBodyOnload ? OnloadProbe::None : OnloadProbe::Found;
}

int CollectLinks(const char* path, char (*table)[kPathSize]) {
    return Collect(path, TagRule{'A', "", true, "HREF", table, kMaxLinks});
}

int CollectImages(const char* path, char (*table)[kPathSize]) {
    return Collect(path, TagRule{'I', "MG", false, "SRC", table, kMaxImages});
}

int ReadAttrValue(char* row, int size) {
    SkipSeparators();
    bool doubleQuoted = false, singleQuoted = false;
    if (SourceFile.Peek() == '"') {
        SourceFile.Advance();
        doubleQuoted = true;
    }
    if (SourceFile.Peek() == '\'') {
        SourceFile.Advance();
        singleQuoted = true;
    }
    const bool quoted = doubleQuoted || singleQuoted;
    int held = 0;
    bool fits = true;
    PairToggle pairs;
    for (int c = SourceFile.Peek(); c != -1; c = SourceFile.Peek()) {
        const bool second = pairs.IsSecond(c);
        // ">" ends an unquoted value and stays: it ends the tag as well.
        if (!second && !quoted && c == '>') break;
        SourceFile.Advance();
        const bool ends = doubleQuoted ? c == '"' : singleQuoted ? c == '\'' : IsValueEnd(c);
        if (!second && !pairs.Pending() && ends) break;
        // A value that does not fit is read to its end all the same, and dropped whole.
        fits = fits && held < size - 1;
        if (fits) row[held++] = static_cast<char>(c);
    }
    row[fits ? held : 0] = 0;
    return fits ? held + 1 : -1;
}
