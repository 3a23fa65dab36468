/*
 * Works out which encoding a page's first bytes give it, and decodes single characters in it.
 * DetectEncoding tries its sources in a fixed order and the first that names an encoding wins:
 * byte order, the meta prescan, the XML declaration, the UTF-8 test, then the system's code page.
 * The lookups return pointers into the constant table kEncodings, so null means that no encoding
 * was named and nothing has to be freed. OpenPage runs the detection on the block the reader holds
 * ahead and closes the page again when its encoding is not readable.
 */
#include "encoding.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ascii.h"
#include "names.h"

namespace {

// An encoding that a page can name, the code page that decodes it, and the names
// (labels) under which browsers know it.
struct KnownEncoding {
    const char* name;
    // Not a unique key: the rows that are not decoded share kNoCodePage.
    UINT codePage;
    bool readable;
    const char* labels;  // lower case, one blank between them
};

constexpr UINT kUtf8 = 65001;
constexpr UINT kUtf16Le = 1200;
constexpr UINT kUtf16Be = 1201;
constexpr UINT kWindows1252 = 1252;
constexpr UINT kNoCodePage = 0;  // not decoded: the page is not read

// The first row must stay UTF-8, since Known falls back to it. Labels must be in lower case,
// because EncodingNamed lowers only the page's side of the comparison.
constexpr KnownEncoding kEncodings[] = {
    {"UTF-8", kUtf8, true, "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", 866, true, "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", 28592, true,
     "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", 28593, true,
     "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", 28594, true,
     "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", 28595, true,
     "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6", 28596, true,
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e "
     "iso-8859-6-i iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7", 28597, true,
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 "
     "iso_8859-7 iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8", 28598, true,
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 "
     "iso_8859-8 iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", 38598, true, "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", 28600, true, "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", 28603, true, "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", 28604, true, "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", 28605, true, "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", 28606, true, "iso-8859-16"},
    {"KOI8-R", 20866, true, "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", 21866, true, "koi8-ru koi8-u"},
    {"macintosh", 10000, true, "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", 874, true, "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", 1250, true, "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", 1251, true, "cp1251 windows-1251 x-cp1251"},
    // A declaration of x-user-defined is read as windows-1252.
    {"windows-1252", kWindows1252, true,
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 "
     "iso_8859-1 iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252 x-user-defined"},
    {"windows-1253", 1253, true, "cp1253 windows-1253 x-cp1253"},
    {"windows-1254", 1254, true,
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 "
     "latin5 windows-1254 x-cp1254"},
    {"windows-1255", 1255, true, "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", 1256, true, "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", 1257, true, "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", 1258, true, "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", 10007, true, "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", 936, true,
     "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", 54936, true, "gb18030"},
    {"Big5", 950, true, "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", 20932, true, "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", kNoCodePage, false, "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", 932, true, "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR", 949, true,
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 "
     "ksc_5601 windows-949"},
    // Browsers decode these as one replacement character: nothing of the page is read.
    {"ISO-2022-KR", kNoCodePage, false, "csiso2022kr iso-2022-kr"},
    {"ISO-2022-CN", kNoCodePage, false, "iso-2022-cn iso-2022-cn-ext"},
    {"HZ-GB-2312", kNoCodePage, false, "hz-gb-2312"},
    {"replacement", kNoCodePage, false, "replacement"},
    {"UTF-16BE", kUtf16Be, false, "unicodefffe utf-16be"},
    {"UTF-16LE", kUtf16Le, false, "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
};

// Callers pass only the UTF code pages. kNoCodePage would give the first of the rows that share
// it, whichever encoding was meant.
const KnownEncoding& Known(UINT codePage) {
    for (const KnownEncoding& known : kEncodings)
        if (known.codePage == codePage) return known;
    return kEncodings[0];
}

PageEncoding Declared(const KnownEncoding& known, int declarationEnd) {
    // Both byte orders of UTF-16 are one to the user.
    const bool utf16 = known.codePage == kUtf16Le || known.codePage == kUtf16Be;
    return {utf16 ? "UTF-16" : known.name, known.codePage, true, known.readable, declarationEnd};
}

// A run of a page's bytes.
struct Text {
    // Borrowed and not NUL-terminated: the page's bytes must outlive the run, and size is its only
    // limit.
    const unsigned char* at;
    int size;

    // True when the run is `word` (given in lower case), letters in either case.
    bool Is(const char* word) const {
        const int length = static_cast<int>(std::strlen(word));
        // With the lengths equal, the loop below cannot run past the end of word.
        if (length != size) return false;
        for (int i = 0; i < size; ++i)
            if (AsciiLower(at[i]) != word[i]) return false;
        return true;
    }
    // Neither From nor Upto checks its argument; the caller keeps i between 0 and size.
    Text From(int i) const { return {at + i, size - i}; }
    Text Upto(int i) const { return {at, i}; }
};

// The encoding that a label names, without blanks around it (null when it names none).
const KnownEncoding* EncodingNamed(Text label) {
    while (label.size > 0 && IsAsciiWhitespace(label.at[0])) label = label.From(1);
    while (label.size > 0 && IsAsciiWhitespace(label.at[label.size - 1])) label = label.Upto(label.size - 1);
    if (label.size == 0) return nullptr;
    for (const KnownEncoding& known : kEncodings) {
        // Steps through the row's labels one word at a time. For "CP866" against "866 cp866
        // csibm866 ibm866", the first word has length 3, not 5, so word moves on by 3 + 1 to
        // "cp866", which matches. The last word has no blank after it, so word then lands on the
        // NUL and the loop ends.
        for (const char* word = known.labels; *word != 0;) {
            const char* end = std::strchr(word, ' ');
            const int length = end != nullptr ? static_cast<int>(end - word) : static_cast<int>(std::strlen(word));
            // Whole labels only: "utf" does not match "utf-8".
            bool same = length == label.size;
            for (int i = 0; same && i < length; ++i) same = AsciiLower(label.at[i]) == word[i];
            if (same) return &known;
            word += length + (end != nullptr ? 1 : 0);
        }
    }
    return nullptr;
}

// UTF-16 named in a declaration is read as UTF-8: the declaration itself was read in
// single bytes.
const KnownEncoding* AsDeclared(const KnownEncoding* known) {
    if (known != nullptr && (known->codePage == kUtf16Le || known->codePage == kUtf16Be)) return &Known(kUtf8);
    return known;
}

// Gives an index into text, not a distance from `from`, or -1. A start at or past the end also
// gives -1.
int Find(Text text, char c, int from) {
    for (int i = from; i < text.size; ++i)
        if (text.at[i] == c) return i;
    return -1;
}

// The encoding in a Content-Type value: "charset", blanks, "=", blanks, then the name in
// quotes, or up to a blank or ";".
const KnownEncoding* EncodingInContent(Text content) {
    // 7 is the length of "charset"; the bound keeps the comparison inside the value.
    for (int i = 0; i + 7 <= content.size; ++i) {
        if (!content.From(i).Upto(7).Is("charset")) continue;
        int k = i + 7;
        while (k < content.size && IsAsciiWhitespace(content.at[k])) ++k;
        if (k == content.size || content.at[k] != '=') {
            // The loop's own ++i then makes it k. In "charset charset=utf-8" the first word ends
            // at 7, k stops at 8 on a "c", and the search resumes at 8, where the second "charset"
            // is found.
            i = k - 1;  // the search goes on from that byte
            continue;
        }
        ++k;
        while (k < content.size && IsAsciiWhitespace(content.at[k])) ++k;
        if (k == content.size) return nullptr;
        const int quote = content.at[k];
        if (quote == '"' || quote == '\'') {
            // A quote that is never closed names nothing, rather than taking the rest of the value
            // as the name.
            const int end = Find(content, static_cast<char>(quote), k + 1);
            return end < 0 ? nullptr : EncodingNamed(content.From(k + 1).Upto(end - k - 1));
        }
        // In "text/html; charset=utf-8; x" the name stops before the second ";" and is "utf-8".
        int end = k;
        while (end < content.size && !IsAsciiWhitespace(content.at[end]) && content.at[end] != ';') ++end;
        return EncodingNamed(content.From(k).Upto(end - k));
    }
    return nullptr;
}

// Walks the first bytes of a page as a browser's prescan does, looking for the meta
// that declares the page's encoding. Running out of bytes ends the walk.
class Prescan {
public:
    Prescan(const unsigned char* bytes, int n) : bytes_(bytes), n_(n) {}

    // Each branch leaves pos_ on the last byte it used up, or at or past n_, because the loop's
    // ++pos_ then moves to the next one. A branch that stopped one byte later would skip the "<"
    // of a tag that follows directly.
    const KnownEncoding* Run() {
        for (; pos_ < n_; ++pos_) {
            if (StartsWith("<!--")) {
                // The search starts at the dashes of "<!--" itself, so "<!-->" is already a whole
                // comment.
                if (!SkipPast("-->", pos_ + 2)) return nullptr;
            } else if (StartsWith("<meta") && IsTagNameEnd(At(pos_ + 5))) {
                // Moves to the byte after "<meta", where GetAttribute expects to start.
                pos_ += 5;
                if (const KnownEncoding* found = Meta()) return found;  // at the meta's ">"
            } else if (At(pos_) == '<' && IsAsciiLetter(At(pos_ + (At(pos_ + 1) == '/' ? 2 : 1)))) {
                while (pos_ < n_ && !IsAsciiWhitespace(At(pos_)) && At(pos_) != '>') ++pos_;
                // The attributes are read only to get past them. A ">" inside a quoted value must
                // not end the tag, and a "<meta" inside one must not be taken for a declaration.
                Attribute attribute;
                while (GetAttribute(&attribute)) {}
            } else if (StartsWith("<!") || StartsWith("</") || StartsWith("<?")) {
                // Covers a doctype, a processing instruction and an end tag without a name. These
                // end at the first ">", quoted or not.
                if (!SkipPast(">", pos_ + 1)) return nullptr;
            }
        }
        return nullptr;
    }

    // One past the ">" of the meta that Run found.
    int DeclarationEnd() const { return pos_ + 1; }

private:
    struct Attribute {
        Text name, value;
    };

    // The -1 past the end equals no character, so tests for a given byte simply fail there. A loop
    // that runs until a byte is met must check n_ as well, or it would never stop.
    int At(int i) const { return i < n_ ? bytes_[i] : -1; }
    // ">" is left out, so "<metadata" and a "<meta>" without attributes are both walked as
    // ordinary tags.
    static bool IsTagNameEnd(int c) { return IsAsciiWhitespace(c) || c == '/'; }

    // Letters in either case.
    bool StartsWith(const char* lower) const {
        for (int i = 0; lower[i] != 0; ++i)
            if (AsciiLower(At(pos_ + i)) != lower[i]) return false;
        return true;
    }
    // Moves to the last byte of the first `end` that starts at or after `from`.
    bool SkipPast(const char* end, int from) {
        // Unlike StartsWith, this compares exact bytes; the ends it is given hold no letters.
        const int length = static_cast<int>(std::strlen(end));
        for (int i = from; i + length <= n_; ++i) {
            if (std::memcmp(bytes_ + i, end, static_cast<std::size_t>(length)) == 0) {
                pos_ = i + length - 1;
                return true;
            }
        }
        pos_ = n_;
        return false;
    }
    void SkipWhitespace() {
        while (IsAsciiWhitespace(At(pos_))) ++pos_;
    }

    // The next attribute of a tag; false at its ">" or when the bytes run out.
    bool GetAttribute(Attribute* attribute) {
        while (IsAsciiWhitespace(At(pos_)) || At(pos_) == '/') ++pos_;
        if (At(pos_) == '>' || pos_ >= n_) return false;
        // Taking one byte unconditionally also makes each call advance. "=a=b" gives the name "=a"
        // and the value "b".
        const int nameStart = pos_++;  // the first byte belongs to the name, "=" too
        while (pos_ < n_ && At(pos_) != '=' && !IsAsciiWhitespace(At(pos_)) && At(pos_) != '/' && At(pos_) != '>')
            ++pos_;
        attribute->name = {bytes_ + nameStart, pos_ - nameStart};
        attribute->value = {bytes_ + pos_, 0};
        SkipWhitespace();
        // Without "=" the attribute has an empty value, and pos_ already stands on the next
        // attribute or the ">", which the next call reads.
        if (At(pos_) != '=') return pos_ < n_;
        ++pos_;
        SkipWhitespace();
        const int first = At(pos_);
        if (first == '"' || first == '\'') {
            const int start = ++pos_;
            while (pos_ < n_ && At(pos_) != first) ++pos_;
            attribute->value = {bytes_ + start, pos_ - start};
            // Steps over the closing quote. When none was found, pos_ goes from n_ to n_ + 1 and
            // the call fails. A closing quote that is the very last byte gives n_, so the
            // attribute still counts and the next call ends the tag.
            ++pos_;
            return pos_ <= n_;
        }
        // As in "<meta charset=>": the value stays empty, and the ">" is left for the next call to
        // end on.
        if (first == '>') return true;
        // "/" does not end an unquoted value: charset=utf-8/> gives "utf-8/", which names no
        // encoding.
        const int start = pos_;
        while (pos_ < n_ && !IsAsciiWhitespace(At(pos_)) && At(pos_) != '>') ++pos_;
        attribute->value = {bytes_ + start, pos_ - start};
        return pos_ < n_;
    }

    // After "<meta": its attributes; the encoding that they declare, or null.
    const KnownEncoding* Meta() {
        bool httpEquivSeen = false, contentSeen = false, charsetSeen = false;
        bool gotPragma = false;
        enum class Need { Unknown, Pragma, NoPragma } need = Need::Unknown;
        const KnownEncoding* charset = nullptr;
        Attribute attribute;
        while (GetAttribute(&attribute)) {
            // Only the first attribute of a name counts.
            if (attribute.name.Is("http-equiv") && !httpEquivSeen) {
                httpEquivSeen = true;
                // Only noted here and judged after the loop, since http-equiv may come after
                // content.
                gotPragma = attribute.value.Is("content-type");
            } else if (attribute.name.Is("content") && !contentSeen) {
                contentSeen = true;
                const KnownEncoding* found = EncodingInContent(attribute.value);
                // A charset attribute seen earlier keeps its precedence, and one seen later
                // overwrites this, so the order of the attributes does not matter.
                if (found != nullptr && need == Need::Unknown) {
                    charset = found;
                    need = Need::Pragma;
                }
            } else if (attribute.name.Is("charset") && !charsetSeen) {
                charsetSeen = true;
                // Stored even when null. A charset with an unknown label therefore cancels what
                // content named, and the meta declares nothing.
                charset = EncodingNamed(attribute.value);
                need = Need::NoPragma;
            }
        }
        // pos_ at or past n_ means that the bytes ran out inside the tag; a meta cut short
        // declares nothing, even if its charset was read whole.
        if (pos_ >= n_ || need == Need::Unknown || (need == Need::Pragma && !gotPragma)) return nullptr;
        return AsDeclared(charset);
    }

    const unsigned char* bytes_;
    int n_;
    // May end up past n_ after an unclosed quote, so compare it with < or >=, not for equality.
    int pos_ = 0;
};

// The encoding of an XML declaration at the very start: <?xml ... encoding="name" ...>.
// *end is one past its ">".
const KnownEncoding* XmlDeclaration(const unsigned char* bytes, int n, int* end) {
    const Text page{bytes, n};
    // Exact case and the very first byte are required, unlike in the prescan. The length test
    // comes first, so that memcmp stays within the bytes.
    if (n < 5 || std::memcmp(bytes, "<?xml", 5) != 0) return nullptr;
    const int close = Find(page, '>', 5);
    if (close < 0) return nullptr;
    *end = close + 1;
    // Leaves out the ">", so the searches below cannot find an "encoding" in the page's text. From
    // here on *end is set even if null is returned; the caller uses it only with a result.
    const Text declaration = page.Upto(close);
    int k = 5;
    while (k + 8 <= declaration.size && std::memcmp(bytes + k, "encoding", 8) != 0) ++k;
    if (k + 8 > declaration.size) return nullptr;
    k += 8;
    while (k < declaration.size && bytes[k] <= 0x20) ++k;
    if (k == declaration.size || bytes[k] != '=') return nullptr;
    ++k;
    while (k < declaration.size && bytes[k] <= 0x20) ++k;
    if (k == declaration.size || (bytes[k] != '"' && bytes[k] != '\'')) return nullptr;
    const int quote = Find(declaration, static_cast<char>(bytes[k]), k + 1);
    if (quote < 0) return nullptr;
    const Text name = declaration.From(k + 1).Upto(quote - k - 1);
    // A blank or control character anywhere in the name voids it, even at its ends, where
    // EncodingNamed alone would trim blanks.
    for (int i = 0; i < name.size; ++i)
        if (name.at[i] <= 0x20) return nullptr;
    return AsDeclared(EncodingNamed(name));
}

// A byte order mark, or "<?x" in UTF-16.
const KnownEncoding* ByteOrder(const unsigned char* bytes, int n) {
    auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        // The size test guards std::equal, which would read past a page shorter than the mark.
        return n >= static_cast<int>(mark.size()) && std::equal(mark.begin(), mark.end(), bytes);
    };
    if (startsWith({0xEF, 0xBB, 0xBF})) return &Known(kUtf8);
    if (startsWith({0xFE, 0xFF}) || startsWith({0, '<', 0, '?', 0, 'x'})) return &Known(kUtf16Be);
    if (startsWith({0xFF, 0xFE}) || startsWith({'<', 0, '?', 0, 'x', 0})) return &Known(kUtf16Le);
    return nullptr;
}

}  // namespace

bool IsUtf8BeyondAscii(const unsigned char* bytes, int n) {
    bool beyondAscii = false;
    for (int k = 0; k < n;) {
        const int c = bytes[k];
        // How many bytes must follow the first. 0x80 to 0xC1 and 0xF5 to 0xFF start no character
        // and give -1.
        const int trail = c < 0x80 ? 0 : c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        if (trail < 0) return false;
        beyondAscii = beyondAscii || trail > 0;
        // The second byte's range, narrower after E0, ED, F0 and F4 (no overlong form,
        // no surrogate, nothing above U+10FFFF).
        const int low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80, high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        for (int t = 1; t <= trail; ++t) {
            // The end of the bytes cuts this character short. Its lead byte has already set
            // beyondAscii, so the answer is true: E3 81 at the end passes, though a third byte is
            // due. DetectEncoding needs this, as its limit may fall inside a character.
            if (k + t >= n) return beyondAscii;
            const int b = bytes[k + t];
            // Only the second byte has the narrowed range: E0 80 fails because 0x80 is below 0xA0,
            // while E1 80 goes on to its third byte.
            if (t == 1 ? b < low || b > high : b < 0x80 || b > 0xBF) return false;
        }
        k += trail + 1;
    }
    // Still false for pure ASCII, which leaves such a page to the system's code page.
    return beyondAscii;
}

PageEncoding SystemEncoding() { return {"", GetACP(), false, true, 0, true}; }

PageEncoding DetectEncoding(const unsigned char* bytes, int n) {
    // Holds for every step below: a declaration that is not complete within these bytes does not
    // count.
    n = std::min(n, kPrescanBytes);
    if (const KnownEncoding* found = ByteOrder(bytes, n)) return Declared(*found, 0);
    Prescan prescan(bytes, n);
    if (const KnownEncoding* found = prescan.Run()) return Declared(*found, prescan.DeclarationEnd());
    // Reached only when no meta names an encoding, so a page with both goes by its meta.
    int end = 0;
    if (const KnownEncoding* found = XmlDeclaration(bytes, n, &end)) return Declared(*found, end);
    // As the browsers' detectors read a page that declares nothing: UTF-8 when its
    // bytes are UTF-8 and not all ASCII.
    if (IsUtf8BeyondAscii(bytes, n)) {
        // Declared marks it as declared, so LeadBytesOf uses the table of UTF-8, which has no lead
        // bytes, and not the system's. Tentative then records that it was inferred from the bytes.
        PageEncoding found = Declared(Known(kUtf8), 0);
        found.tentative = true;
        return found;
    }
    return SystemEncoding();
}

std::optional<PageEncoding> EncodingOfMeta(const MetaValues& meta) {
    auto text = [](std::string_view value) {
        return Text{reinterpret_cast<const unsigned char*>(value.data()), static_cast<int>(value.size())};
    };
    // An unknown charset gives null here and the content is tried next, whereas in Prescan::Meta
    // an unknown charset rules the content out.
    const KnownEncoding* found = meta.charset ? EncodingNamed(text(*meta.charset)) : nullptr;
    if (found == nullptr && meta.httpEquiv && meta.content && text(*meta.httpEquiv).Is("content-type"))
        found = EncodingInContent(text(*meta.content));
    if (found == nullptr) return std::nullopt;
    // The end is 0 because the attribute values carry no position in the page.
    return Declared(*AsDeclared(found), 0);
}

PageEncoding EncodingOfOpenPage(const ByteReader& in) {
    return in.AheadSize() == 0 ? SystemEncoding() : DetectEncoding(in.Ahead(), in.AheadSize());
}

PageOpen OpenPage(ByteReader& in, const char* path, PageEncoding* encoding) {
    *encoding = SystemEncoding();
    if (in.Open(path) != 0) return PageOpen::CannotOpen;
    *encoding = EncodingOfOpenPage(in);
    if (encoding->readable) return PageOpen::Opened;
    // *encoding keeps the refused encoding, so that the caller can still name it.
    in.Close();
    return PageOpen::Unreadable;
}

LeadBytes LeadBytesOf(const PageEncoding& encoding) {
    // Asks the system for its lead bytes, because its code page may be one that
    // LeadBytesOfCodePage has no ranges for.
    if (!encoding.declared) return SystemLeadBytes();
    return LeadBytesOfCodePage(encoding.codePage);
}

// Only the code page counts: an undeclared page on a system with code page 932 agrees with one
// declared as Shift_JIS.
bool SameEncoding(const PageEncoding& a, const PageEncoding& b) { return a.codePage == b.codePage; }

int DecodeCharacter(const PageEncoding& encoding, const unsigned char* bytes, int n, WCHAR (&units)[2],
                    int* unitCount) {
    // The shortest run of bytes that decodes whole is the character.
    for (int length = 1; length <= std::min(n, 4); ++length) {
        // MB_ERR_INVALID_CHARS makes an incomplete run fail instead of yielding a substitute,
        // which is what lets the loop try one byte more. In Shift_JIS, 0x82 alone fails, then 0x82
        // 0xA0 gives one unit and the result is 2. A four-byte UTF-8 character fills both units
        // with a surrogate pair.
        const int got = MultiByteToWideChar(encoding.codePage, MB_ERR_INVALID_CHARS,
                                            reinterpret_cast<const char*>(bytes), length, units, 2);
        if (got > 0) {
            *unitCount = got;
            return length;
        }
    }
    return 0;
}

void ReportUnreadable(const char* path, const PageEncoding& encoding, const char* what) {
    if (!StandardOutputShowsLog()) std::printf("%s : %s page, %s.\n", Shown(path).text, encoding.name, what);
}
