// The one reading of a page that every scanner and rewrite of both tools shares. It
// reads each "<" once: a comment, an end tag, a start tag whose name it reads once
// and sorts (tag.h), or a "<" that opens nothing; it keeps the double-byte state and
// the raw-text state itself, and hands each token to the tool's consumer.
//
// A consumer is a class with these members (derive from TokenConsumer for the ones
// it does not need):
//   void Text(const unsigned char* bytes, int n)  bytes that are no token of its own:
//        plain text, and every token it leaves to the tokenizer, in page order
//   void Comment(CommentToken& comment)   after "<!--"; it may take the comment
//   void Tag(StartTag& tag)          after "<" with the name ahead; it may read
//        the tag and leave it, or take it whole (StartTag::Took)
//   bool InRawText(int ch)                inside raw text, after a "<" with ch peeked
//        that is no end tag: true when it took what follows, the "<" as its own
//   bool Done() const                     true ends the reading
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "codepage.h"
#include "comments.h"
#include "streams.h"
#include "tag.h"

// How many of the first n bytes open nothing: they run up to the first "<", which is
// never the second byte of a pair (codepage.h).
inline int PlainRun(const unsigned char* bytes, int n) {
    const void* lt = std::memchr(bytes, '<', static_cast<std::size_t>(n));
    return lt == nullptr ? n : static_cast<int>(static_cast<const unsigned char*>(lt) - bytes);
}

// The top level that every scanner and rewrite shares. Each step handles a run of
// bytes that open nothing, or a "<" with what follows it, or a run and the "<" that
// ended it short of the allowance. step() runs first and answers how many bytes the
// step may take at most (a tag goes whole all the same). plain(bytes, count) gets the
// bytes that open nothing; atTag(ch) runs after a "<" with the next byte ch peeked,
// and returns true to end the scan.
template <class Step, class Plain, class AtTag>
void ScanTopLevel(ByteReader& in, Step&& step, Plain&& plain, AtTag&& atTag) {
    while (in.Peek() != -1) {
        const std::int64_t allowance = step();
        const int limit = static_cast<int>(std::min<std::int64_t>(in.AheadSize(), allowance));
        const int run = PlainRun(in.Ahead(), limit);
        if (run > 0) {
            plain(in.Ahead(), run);
            in.Skip(run);
            // A run that a "<" ended short of the allowance: that "<" is this step's
            // too (no look at the window can be due before it).
            if (run == limit || in.Peek() == -1) continue;
        }
        in.Advance();
        if (atTag(in.Peek())) return;
    }
}

// Takes the rest of the page; keep gets every byte, a run at a time, step() running
// before each run as at the top level.
template <class Step, class Keep>
[[gnu::noinline]] void TakeRestOfPage(ByteReader& in, Step& step, Keep&& keep) {
    while (in.AheadSize() > 0) {
        const int run = static_cast<int>(std::clamp<std::int64_t>(step(), 1, in.AheadSize()));
        keep(in.Ahead(), run);
        in.Skip(run);
    }
}

// What every token holds: the reader it stands in, where its "<" stood, and whether
// the consumer took it whole.
class Token {
public:
    // Where its "<" stood.
    std::int64_t Start() const { return start_; }
    ByteReader& In() { return in_; }
    const LeadBytes& Lead() const { return lead_; }
    // The consumer has taken the token whole, its bytes written as it meant.
    void Took() { taken_ = true; }
    bool Taken() const { return taken_; }

protected:
    Token(ByteReader& in, const LeadBytes& lead, std::int64_t start) : in_(in), lead_(lead), start_(start) {}
    ByteReader& in_;
    const LeadBytes& lead_;

private:
    std::int64_t start_;
    bool taken_ = false;
};

// A comment after its "<!--": the three bytes after it are taken already.
class CommentToken : public Token {
public:
    CommentToken(ByteReader& in, const LeadBytes& lead, std::int64_t start, const CommentOpening& opening)
        : Token(in, lead, start), opening_(opening) {}
    const CommentOpening& Opening() const { return opening_; }
    bool IsMarker() const { return opening_.IsMarker(); }

private:
    CommentOpening opening_;
};

// A start tag with its "<" taken and its name ahead, sorted.
class StartTag : public Token {
public:
    StartTag(ByteReader& in, const LeadBytes& lead, std::int64_t start, const TagNameRead& name)
        : Token(in, lead, start), name_(name) {}
    TagName Name() const { return name_.name; }
    // The body element's own tag: its name is BODY whole.
    bool IsBodyElement() const { return name_.name == TagName::Body && name_.whole == 4; }
    int Element() const { return name_.element; }
    // How many bytes the name takes (see TagNameRead).
    int NameLength() const { return name_.length; }
    // How many bytes the whole name takes, up to the tag's attributes.
    int WholeNameLength() const { return name_.whole; }
    // Takes the name; keep gets its bytes. A reader that failed has none left.
    template <class Keep>
    void TakeName(Keep&& keep) {
        for (int left = name_.length; left > 0 && in_.AheadSize() > 0;) {
            const int run = left < in_.AheadSize() ? left : in_.AheadSize();
            keep(in_.Ahead(), run);
            in_.Skip(run);
            left -= run;
        }
    }
    // After the name: no ">" ends the tag before the end of the page, so a browser
    // reads none. The reader looks ahead and comes back.
    bool RunsToPageEnd() { return TagEndsWithPage(in_); }

private:
    TagNameRead name_;
};

// The members of a consumer that reads nothing of that kind.
struct TokenConsumer {
    void Text(const unsigned char*, int) {}
    void Comment(CommentToken&) {}
    void Tag(StartTag&) {}
    bool InRawText(int) { return false; }
    bool Done() const { return false; }
};

namespace tokenizer_detail {

constexpr unsigned char kLessThan = '<';

// The length of the name that begins `from` bytes into the block read ahead, or -1
// when it reaches the block's end.
inline int NameLengthInBlock(const ByteReader& in, int from) {
    const unsigned char* bytes = in.Ahead();
    const int n = in.AheadSize();
    int k = from;
    while (k < n && !kNameEnds[bytes[k]]) ++k;
    return k < n ? k - from : -1;
}

// After "<", where a whole tag lies in the block read ahead, its first `rest` bytes
// (its name) already read there: where that tag's ">" stands in the block, or -1.
inline int TagEndInBlock(const ByteReader& in, int rest, TagStates& states) {
    const int n = in.AheadSize();
    if (rest <= 0 || rest >= n) return -1;
    if (in.Ahead()[rest] == '>') return rest;  // most tags end right after their name
    const int end = rest + states.Follow(in.Ahead() + rest, n - rest);
    return end < n ? end : -1;
}

// The tag from its "<" through its ">" goes to the consumer at once, and true is
// answered; false, with nothing taken, when the tag reaches past the block. Inlined
// into each of its few callers: most tags are short, and a call of its own costs them
// more than the tag.
template <class Consumer>
[[gnu::always_inline]] inline bool TakeTagInBlock(ByteReader& in, int rest, Consumer& consumer, TagStates& states) {
    const int end = TagEndInBlock(in, rest, states);
    if (end < 0) return false;
    if (in.HeldBehind() > 0) {
        consumer.Text(in.Ahead() - 1, end + 2);  // the "<" is the byte before
    } else {
        consumer.Text(&kLessThan, 1);
        consumer.Text(in.Ahead(), end + 1);
    }
    in.Skip(end + 1);
    return true;
}

// Takes bytes through the first ">", or to the end of the page; text gets them.
template <class Text>
void TakeThroughGreaterThan(ByteReader& in, Text&& text) {
    while (in.AheadSize() > 0) {
        const void* gt = std::memchr(in.Ahead(), '>', static_cast<std::size_t>(in.AheadSize()));
        const int run = gt == nullptr ? in.AheadSize() : static_cast<int>(static_cast<const unsigned char*>(gt) - in.Ahead()) + 1;
        text(in.Ahead(), run);
        in.Skip(run);
        if (gt != nullptr) return;
    }
}

// Takes bytes through the first "]]>", or to the end of the page; text gets them.
template <class Text>
void TakeThroughCdataEnd(ByteReader& in, Text&& text) {
    int brackets = 0;
    for (int c = in.Peek(); c != -1; c = in.Peek()) {
        const unsigned char byte = static_cast<unsigned char>(in.Advance());
        text(&byte, 1);
        if (c == '>' && brackets >= 2) return;
        brackets = c == ']' ? brackets + 1 : 0;
    }
}

// True when the bytes ahead begin with the letters (given in upper case, any case in
// the page) or, with `exact`, the characters as given; the reader stays.
inline bool AheadBegins(ByteReader& in, const char* word, bool exact) {
    unsigned char bytes[16];
    const int length = static_cast<int>(std::strlen(word));
    if (PeekBytes(in, bytes, length) != length) return false;
    for (int k = 0; k < length; ++k)
        if (exact ? bytes[k] != static_cast<unsigned char>(word[k]) : !IsLetter(bytes[k], word[k])) return false;
    return true;
}

// After "<" with "!" peeked: a comment, or what a browser reads as a comment of its
// own kind that ends at the first ">" (a doctype, "<!x", "<!-x", and "<![CDATA["
// outside svg and math), or, inside those, a CDATA section through "]]>".
template <class Consumer>
void Comment(ByteReader& in, const LeadBytes& lead, Consumer& consumer, bool foreign) {
    auto text = [&](const unsigned char* bytes, int n) { consumer.Text(bytes, n); };
    const std::int64_t start = in.Position() - 1;
    const int taken = TakeCommentStart(in);
    if (taken < 3) {
        static const unsigned char kStart[] = {'<', '!', '-'};
        consumer.Text(kStart, taken + 1);
        if (taken == 1 && foreign && AheadBegins(in, "[CDATA[", true)) return TakeThroughCdataEnd(in, text);
        return TakeThroughGreaterThan(in, text);
    }
    CommentToken comment(in, lead, start, TakeCommentOpening(in));
    consumer.Comment(comment);
    if (comment.Taken()) return;
    static const unsigned char kOpen[] = {'<', '!', '-', '-'};
    consumer.Text(kOpen, 4);
    TakeCommentRest(in, comment.Opening(), text);
}

// An end tag that reaches past the block read ahead, read on a run at a time.
template <class Consumer>
[[gnu::noinline]] void EndTagAcrossBlocks(ByteReader& in, Consumer& consumer) {
    auto text = [&](const unsigned char* bytes, int n) { consumer.Text(bytes, n); };
    consumer.Text(&kLessThan, 1);
    text(in.Ahead(), 1);
    in.Skip(1);
    TakeTagName(in, text);
    TakeTagRest(in, text);
}

// An end tag, after "<" with "/" and a letter ahead: its name and the rest through the
// attribute states. Inlined as TakeTagInBlock is: most end tags lie whole in the block.
template <class Consumer>
[[gnu::always_inline]] inline void EndTag(ByteReader& in, Consumer& consumer) {
    TagStates states;
    if (!TakeTagInBlock(in, 1 + NameLengthInBlock(in, 1), consumer, states)) EndTagAcrossBlocks(in, consumer);
}

// After "<" with "/" peeked and no letter after it: "</>" is nothing to a browser, and
// anything else up to the first ">" a comment of its own.
template <class Consumer>
[[gnu::noinline]] void SlashNoName(ByteReader& in, Consumer& consumer) {
    consumer.Text(&kLessThan, 1);
    TakeThroughGreaterThan(in, [&](const unsigned char* bytes, int n) { consumer.Text(bytes, n); });
}

// After "<" with "/" peeked, where the block read ahead ends before the byte after
// it: true when a letter follows.
[[gnu::noinline]] inline bool BeginsEndTagPastBlock(ByteReader& in) {
    unsigned char two[2];
    return PeekBytes(in, two, 2) == 2 && BeginsTagName(two[1]);
}

// After "<" with "/" peeked: true when a letter follows it.
inline bool BeginsEndTag(ByteReader& in) {
    return in.AheadSize() >= 2 ? BeginsTagName(in.Ahead()[1]) : BeginsEndTagPastBlock(in);
}

// After "<" with "/" peeked: true when "/", then the name (in upper case, any case in
// the page) and a blank, "/" or ">" come.
inline bool EndTagNamed(ByteReader& in, const char* name) {
    unsigned char bytes[NameSorter::kHeld + 1];
    const int n = PeekBytes(in, bytes, NameSorter::kHeld + 1);
    int k = 0;
    for (; name[k] != 0; ++k)
        if (k + 1 >= n || !IsLetter(bytes[k + 1], name[k])) return false;
    return k + 1 < n && EndsTagName(bytes[k + 1]);
}

// After "<" with a letter peeked: true when the name "SCRIPT" and a blank, "/" or ">"
// come, as a script's escaped text reads them.
inline bool ScriptNameAhead(ByteReader& in) {
    unsigned char bytes[7];
    if (PeekBytes(in, bytes, 7) != 7) return false;
    for (int k = 0; k < 6; ++k)
        if (!IsLetter(bytes[k], "SCRIPT"[k])) return false;
    return EndsTagName(bytes[6]);
}

// The text of a raw-text, RCDATA or plaintext element after its start tag, through its
// end tag: nothing inside is a tag.
template <class Step, class Consumer>
void RawText(ByteReader& in, int element, Step& step, Consumer& consumer) {
    auto text = [&](const unsigned char* bytes, int n) { consumer.Text(bytes, n); };
    ScanTopLevel(in, step, text, [&](int ch) {
        if (ch == '/' && element != kPlaintext && EndTagNamed(in, kRawTextElements[element])) {
            EndTag(in, consumer);
            return true;
        }
        if (!consumer.InRawText(ch)) consumer.Text(&kLessThan, 1);
        return consumer.Done();
    });
}

// A script's text as a browser reads it: after "<!--" it is escaped, and there a
// "<script" opens a double escape, in which "</script>" ends no script but the double
// escape; "-->" ends either. Only a "</script" outside a double escape ends the script.
class ScriptStates {
public:
    // After "<" with ch peeked, as the script's text stands: true when the element's
    // end tag comes. Else the state moves on by what the "<" opens.
    bool AtLessThan(ByteReader& in, int ch) {
        dashes_ = 0;
        if (ch == '/') {
            if (escape_ != Escape::Double) return EndTagNamed(in, "SCRIPT");
            if (EndTagNamed(in, "SCRIPT")) escape_ = Escape::Single;
        } else if (ch == '!' && escape_ == Escape::None) {
            // The dashes of "<!--" count whether they come as text or the
            // consumer takes them: "<!-->" ends the escape it opens.
            if (AheadBegins(in, "!--", true)) {
                escape_ = Escape::Single;
                dashes_ = 2;
            }
        } else if (escape_ == Escape::Single && BeginsTagName(ch) && ScriptNameAhead(in)) {
            escape_ = Escape::Double;
        }
        return false;
    }
    // Follows the text's bytes outside "<": "-->" ends an escape.
    void Follow(const unsigned char* bytes, int n) {
        for (int k = 0; k < n && escape_ != Escape::None; ++k) {
            if (bytes[k] == '-') {
                dashes_ = dashes_ < 2 ? dashes_ + 1 : 2;
                continue;
            }
            if (bytes[k] == '>' && dashes_ == 2) escape_ = Escape::None;
            dashes_ = 0;
        }
    }

private:
    enum class Escape { None, Single, Double };
    Escape escape_ = Escape::None;
    int dashes_ = 0;  // the dashes right before, two at most
};

// A script's text after its start tag, through its end tag.
template <class Step, class Consumer>
void ScriptText(ByteReader& in, Step& step, Consumer& consumer) {
    ScriptStates states;
    auto text = [&](const unsigned char* bytes, int n) {
        states.Follow(bytes, n);
        consumer.Text(bytes, n);
    };
    ScanTopLevel(in, step, text, [&](int ch) {
        if (states.AtLessThan(in, ch)) {
            EndTag(in, consumer);
            return true;
        }
        if (!consumer.InRawText(ch)) consumer.Text(&kLessThan, 1);
        return consumer.Done();
    });
}

// Start tags that end svg or math content, as a browser leaves foreign content at them.
inline bool LeavesForeignContent(const unsigned char* name, int length) {
    static constexpr const char* kNames[] = {
        "B",      "BIG",  "BLOCKQUOTE", "BODY", "BR",   "CENTER", "CODE", "DD",   "DIV",    "DL",   "DT",  "EM",
        "EMBED",  "H1",   "H2",         "H3",   "H4",   "H5",     "H6",   "HEAD", "HR",     "I",    "IMG", "LI",
        "LISTING", "MENU", "META",      "NOBR", "OL",   "P",      "PRE",  "RUBY", "S",      "SMALL", "SPAN",
        "STRONG", "STRIKE", "SUB",      "SUP",  "TABLE", "TT",    "U",    "UL",   "VAR"};
    for (const char* upper : kNames) {
        if (static_cast<int>(std::strlen(upper)) != length) continue;
        int k = 0;
        while (k < length && (IsLetter(name[k], upper[k]) || (upper[k] < 'A' && name[k] == upper[k]))) ++k;
        if (k == length) return true;
    }
    return false;
}

// How deep in svg and math content the reading stands (0 outside): there no element
// has raw text, and "<![CDATA[" opens a CDATA section.
struct Foreign {
    int depth = 0;
    bool Inside() const { return depth > 0; }
};

// After "<" with a start tag's name ahead, inside svg or math content: the depth
// after it. A name that reaches past the block read ahead leaves none.
[[gnu::noinline]] inline void StartInForeign(const ByteReader& in, Foreign& foreign) {
    const int length = NameLengthInBlock(in, 0);
    if (length > 0 && LeavesForeignContent(in.Ahead(), length)) foreign.depth = 0;
}

// After "<" with an svg or math start tag's name ahead (`length` bytes): one more
// level of foreign content, but for a tag that closes itself ("<svg/>"). A tag that
// reaches past the block read ahead is taken to open one.
[[gnu::noinline]] inline void OpenForeign(const ByteReader& in, int length, Foreign& foreign) {
    TagStates states;
    const int end = TagEndInBlock(in, length, states);
    if (end < 0 || !states.SelfClosing()) ++foreign.depth;
}

// After "<" with "/" and a letter peeked, inside svg or math content: the depth after
// the end tag.
[[gnu::noinline]] inline void EndInForeign(ByteReader& in, Foreign& foreign) {
    if (EndTagNamed(in, "SVG") || EndTagNamed(in, "MATH"))
        --foreign.depth;
    else if (EndTagNamed(in, "P") || EndTagNamed(in, "BR"))
        foreign.depth = 0;
}

// A start tag, after "<" with a letter peeked.
template <class Step, class Consumer>
void Start(ByteReader& in, const LeadBytes& lead, Step& step, Consumer& consumer, Foreign& foreign) {
    StartTag tag(in, lead, in.Position() - 1, ReadTagName(in));
    if (tag.Name() == TagName::Foreign)
        OpenForeign(in, tag.NameLength(), foreign);
    else if (foreign.Inside())
        StartInForeign(in, foreign);
    const std::int64_t at = in.Position();
    consumer.Tag(tag);
    if (tag.Taken() || consumer.Done()) return;
    // What the consumer read of the tag is read again, as the tag.
    if (in.Position() != at) in.Rewind(at);
    TagStates states;
    bool ended = TakeTagInBlock(in, tag.WholeNameLength(), consumer, states);
    if (!ended) {
        auto text = [&](const unsigned char* bytes, int n) { consumer.Text(bytes, n); };
        consumer.Text(&kLessThan, 1);
        TakeTagName(in, text);
        states = TagStates{};  // the look in the block followed some of the tag
        ended = TakeTagRest(in, states, text);
    }
    if (!ended || tag.Name() != TagName::RawText || foreign.Inside()) return;
    if (tag.Element() == 0)
        ScriptText(in, step, consumer);
    else
        RawText(in, tag.Element(), step, consumer);
}

}  // namespace tokenizer_detail

// Reads the open page from where `in` stands to its end, or until the consumer is
// done; step() runs before each step, as ScanTopLevel runs it.
template <class Step, class Consumer>
void Tokenize(ByteReader& in, const LeadBytes& lead, Step& step, Consumer& consumer) {
    auto text = [&](const unsigned char* bytes, int n) { consumer.Text(bytes, n); };
    tokenizer_detail::Foreign foreign;
    ScanTopLevel(in, step, text, [&](int ch) {
        if (ch == '!') {
            tokenizer_detail::Comment(in, lead, consumer, foreign.Inside());
        } else if (BeginsTagName(ch)) {
            tokenizer_detail::Start(in, lead, step, consumer, foreign);
        } else if (ch == '/' && tokenizer_detail::BeginsEndTag(in)) {
            if (foreign.Inside()) tokenizer_detail::EndInForeign(in, foreign);
            tokenizer_detail::EndTag(in, consumer);
        } else if (ch == '/' || ch == '?') {
            tokenizer_detail::SlashNoName(in, consumer);
        } else {
            consumer.Text(&tokenizer_detail::kLessThan, 1);
        }
        return consumer.Done();
    });
}
