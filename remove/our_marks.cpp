#include "our_marks.h"

#include <cstddef>

#include "comments.h"
#include "letters.h"
#include "tag.h"

namespace {

constexpr std::string_view kOurCall = "preloadNext()";

// Takes `text` while the page holds it byte for byte.
bool TakeExactly(ByteReader& in, const char* text) {
    for (; *text != 0; ++text) {
        if (in.Peek() != static_cast<unsigned char>(*text)) return false;
        in.Advance();
    }
    return true;
}

// Takes the letters of `upper` while the page holds them, in any case.
bool TakeLetters(ByteReader& in, const char* upper) {
    for (; *upper != 0; ++upper) {
        const int c = in.Peek();
        if (c < 0 || !IsLetter(c, *upper)) return false;
        in.Advance();
    }
    return true;
}

// One line break: CR LF, CR or LF, or none.
void TakeLineBreak(ByteReader& in) {
    if (in.Peek() == '\r') in.Advance();
    if (in.Peek() == '\n') in.Advance();
}

// The rest of the marker comment the add tool writes: "<!-- Tovarine insert -->".
bool TakeMarkerCommentRest(ByteReader& in) {
    return TakeExactly(in, kMarkerWord + 2) && TakeExactly(in, " insert -->");
}

// A script's start tag through its ">".
bool TakeScriptStart(ByteReader& in) {
    return TakeExactly(in, "<") && TakeLetters(in, "SCRIPT") && EndsTagName(in.Peek()) &&
           TakeTagRest(in, Drop);
}

// After a "<" of the script's text: true when the script's end tag follows, its name
// whole; the reader stays where it stood.
bool EndTagFollows(ByteReader& in) {
    static constexpr char kName[] = "SCRIPT";
    unsigned char bytes[sizeof kName + 1];
    const int n = PeekBytes(in, bytes, sizeof bytes);
    if (n < static_cast<int>(sizeof bytes) || bytes[0] != '/') return false;
    for (std::size_t k = 0; kName[k] != 0; ++k)
        if (!IsLetter(bytes[k + 1], kName[k])) return false;
    return EndsTagName(bytes[sizeof kName]);
}

bool IsScriptBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void TakeBlanks(ByteReader& in) {
    while (in.Peek() != -1 && IsScriptBlank(static_cast<char>(in.Peek()))) in.Advance();
}

// Takes a script's text through its own end tag: true when the text begins as the add
// tool writes it, with our function (blanks and a "<!--" before it aside), and the end
// tag came whole. A text that defines our function further on is the author's, and so
// is everything up to an end tag of ours after it. A pair's bytes are no part of the
// end tag.
bool TakeScriptWithOurFunction(ByteReader& in, const LeadBytes& lead) {
    TakeBlanks(in);
    if (in.Peek() == '<' && !TakeExactly(in, "<!--")) return false;
    TakeBlanks(in);
    if (!TakeExactly(in, "function preloadNext(")) return false;
    PairToggle pairs(lead);
    for (int c = in.Advance(); c != -1; c = in.Advance()) {
        if (!pairs.InPair(c) && c == '<' && EndTagFollows(in)) return TakeTagRest(in, Drop);
    }
    return false;
}

// The call the add tool writes, at `at` of the value. Its letters count in their
// case, as a script reads them: PreloadNext() calls some other function.
bool CallAt(std::string_view value, std::size_t at) { return value.substr(at).starts_with(kOurCall); }

// The value without our call standing at `at`, as a statement of its own: between the
// value's start or a ";" and a ";" or the value's end, blanks aside. None when it
// stands otherwise, or when nothing of the author's would be left.
OnloadCall WithoutCallAt(std::string_view value, std::size_t at) {
    constexpr std::size_t kCallSize = kOurCall.size();
    std::size_t before = at, after = at + kCallSize;
    while (before > 0 && IsScriptBlank(value[before - 1])) --before;
    while (after < value.size() && IsScriptBlank(value[after])) ++after;
    const bool startsStatement = before == 0 || value[before - 1] == ';';
    const bool endsStatement = after == value.size() || value[after] == ';';
    if (!startsStatement || !endsStatement) return {};
    std::string kept;
    if (after < value.size()) {
        // "preloadNext(); theirs": the call, its ";" and the blanks after it go.
        std::size_t next = after + 1;
        while (next < value.size() && IsScriptBlank(value[next])) ++next;
        kept = std::string(value.substr(0, at)) + std::string(value.substr(next));
    } else if (before > 0) {
        // "theirs; preloadNext()": the ";" before the call goes with it.
        std::size_t cut = before - 1;
        while (cut > 0 && IsScriptBlank(value[cut - 1])) --cut;
        kept = std::string(value.substr(0, cut)) + std::string(value.substr(at + kCallSize));
    }
    if (kept.find_first_not_of(" \t\r\n;") == std::string::npos) return {};
    return {OnloadCall::AmongOthers, kept};
}

}  // namespace

bool TakeOurBlockRest(ByteReader& in, const LeadBytes& lead) {
    if (!TakeMarkerCommentRest(in)) return false;
    TakeLineBreak(in);
    return TakeScriptStart(in) && TakeScriptWithOurFunction(in, lead);
}

OnloadCall FindOurCall(std::string_view value, const LeadBytes& lead) {
    if (value == kOurCall) return {OnloadCall::Alone, {}};
    // A call inside a string of the script is the string's text; a pair's bytes are
    // no quote, backslash or call.
    char quote = 0;
    PairToggle pairs(lead);
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        if (pairs.InPair(static_cast<unsigned char>(c))) {
            continue;
        } else if (quote != 0) {
            if (c == '\\' && at + 1 < value.size())
                pairs.IsSecond(static_cast<unsigned char>(value[++at]));
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'' || c == '`') {
            quote = c;
        } else if (CallAt(value, at)) {
            return WithoutCallAt(value, at);
        }
    }
    return {};
}
