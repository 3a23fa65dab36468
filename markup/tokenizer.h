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

// The top level: the runs of bytes that open nothing, and each "<".
namespace tokenizer_detail {

// With no pair pending at `from`: true when the byte at `at` is the second byte of a
// pair. A byte of no lead-byte value leaves no pair pending, whether it stands alone
// or ends a pair, so only the lead-byte values right before `at` tell: an odd count of
// them ends in a lead byte.
inline bool SecondByteAt(const LeadBytes& lead, const unsigned char* bytes, int from, int at) {
    int k = at;
    while (k > from && lead.Leads(bytes[k - 1])) --k;
    return (at - k) % 2 == 1;
}

// PlainRun under lead bytes: each "<" that memchr finds is a second byte or the end.
inline int PlainRunInPairs(const LeadBytes& lead, const unsigned char* bytes, int n) {
    int from = 0;
    for (;;) {
        const void* lt = std::memchr(bytes + from, '<', static_cast<std::size_t>(n - from));
        const int at = lt == nullptr ? n : static_cast<int>(static_cast<const unsigned char*>(lt) - bytes);
        const bool second = SecondByteAt(lead, bytes, from, at);
        if (at == n) return second ? n - 1 : n;  // a lead byte last waits for its pair
        if (!second) return at;
        from = at + 1;
    }
}

}  // namespace tokenizer_detail

// How many of the first n bytes open nothing: they run up to the first "<", or to a
// lead byte whose second byte is not among them. Pairs are taken whole.
inline int PlainRun(const LeadBytes& lead, const unsigned char* bytes, int n) {
    if (!lead.any) {
        const void* lt = std::memchr(bytes, '<', static_cast<std::size_t>(n));
        return lt == nullptr ? n : static_cast<int>(static_cast<const unsigned char*>(lt) - bytes);
    }
    if (!lead.Leads('<')) return tokenizer_detail::PlainRunInPairs(lead, bytes, n);
    int k = 0;
    while (k < n && bytes[k] != '<') {
        if (!lead.Leads(bytes[k]))
            ++k;
        else if (k + 1 < n)
            k += 2;
        else
            break;
    }
    return k;
}

// The top level that every scanner and rewrite shares. Each step handles a run of
// bytes that open nothing, or one byte, or a "<" with what follows it, or a run and
// the byte that ended it short of the allowance. step() runs first and answers how
// many bytes the step may take at most (a tag goes whole all the same). A byte after a lead
// byte is the second byte of its pair and opens nothing. plain(bytes, count) gets
// the bytes that open nothing; atTag(ch) runs after a "<" with the next byte ch
// peeked, and returns true to end the scan.
template <class Step, class Plain, class AtTag>
void ScanTopLevel(ByteReader& in, const LeadBytes& lead, Step&& step, Plain&& plain, AtTag&& atTag) {
    PairToggle pairs(lead);
    while (in.Peek() != -1) {
        const std::int64_t allowance = step();
        if (!pairs.Pending()) {
            const int limit = static_cast<int>(std::min<std::int64_t>(in.AheadSize(), allowance));
            const int run = PlainRun(lead, in.Ahead(), limit);
            if (run > 0) {
                plain(in.Ahead(), run);
                in.Skip(run);
                // A run that a byte ended short of the allowance: that byte is this
                // step's too (no look at the window can be due before it).
                if (run == limit || in.Peek() == -1) continue;
            }
        }
        const int c = in.Advance();
        const unsigned char byte = static_cast<unsigned char>(c);
        if (pairs.InPair(c) || c != '<')
            plain(&byte, 1);
        else if (atTag(in.Peek()))
            return;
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
    int Element() const { return name_.element; }
    // How many bytes the name takes (see TagNameRead).
    int NameLength() const { return name_.length; }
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
    // After the name: the tag reads to the end of the page (a quoted value of it
    // never closes). The reader looks ahead and comes back.
    bool RunsToPageEnd() { return TagRunsToPageEnd(in_, lead_); }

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
// (its name) already read there: the tag from its "<" through its ">" goes to the
// consumer at once, and true is answered. False, with nothing taken, when the tag
// reaches past the block.
// Where that tag's ">" stands in the block, or -1.
inline int TagEndInBlock(const ByteReader& in, const LeadBytes& lead, int rest) {
    const int n = in.AheadSize();
    if (rest <= 0 || rest >= n) return -1;
    if (in.Ahead()[rest] == '>') return rest;  // most tags end right after their name
    QuoteRule rule(lead);
    const int end = rest + rule.Follow(in.Ahead() + rest, n - rest);
    return end < n ? end : -1;
}

// Inlined into each of its few callers: most tags are short, and a call of its own
// costs them more than the tag.
template <class Consumer>
[[gnu::always_inline]] inline bool TakeTagInBlock(ByteReader& in, const LeadBytes& lead, int rest, Consumer& consumer) {
    const int end = TagEndInBlock(in, lead, rest);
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

// A comment or what began as one, after "<" with "!" peeked.
template <class Consumer>
void Comment(ByteReader& in, const LeadBytes& lead, Consumer& consumer) {
    const std::int64_t start = in.Position() - 1;
    const int taken = TakeCommentStart(in);
    if (taken < 3) {
        static const unsigned char kStart[] = {'<', '!', '-'};
        return consumer.Text(kStart, taken + 1);
    }
    CommentToken comment(in, lead, start, TakeCommentOpening(in));
    consumer.Comment(comment);
    if (comment.Taken()) return;
    static const unsigned char kOpen[] = {'<', '!', '-', '-'};
    consumer.Text(kOpen, 4);
    TakeCommentRest(in, lead, comment.Opening(), [&](const unsigned char* bytes, int n) { consumer.Text(bytes, n); });
}

// An end tag that reaches past the block read ahead, read on a run at a time.
template <class Consumer>
[[gnu::noinline]] void EndTagAcrossBlocks(ByteReader& in, const LeadBytes& lead, Consumer& consumer) {
    auto text = [&](const unsigned char* bytes, int n) { consumer.Text(bytes, n); };
    consumer.Text(&kLessThan, 1);
    text(in.Ahead(), 1);
    in.Skip(1);
    TakeTagName(in, text);
    TakeTagRest(in, lead, text);
}

// An end tag, after "<" with "/" and a letter ahead: its name and the rest under the
// quote rule. Inlined as TakeTagInBlock is: most end tags lie whole in the block.
template <class Consumer>
[[gnu::always_inline]] inline void EndTag(ByteReader& in, const LeadBytes& lead, Consumer& consumer) {
    if (!TakeTagInBlock(in, lead, 1 + NameLengthInBlock(in, 1), consumer)) EndTagAcrossBlocks(in, lead, consumer);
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

// Inside raw text, after "<" with "/" peeked: true when the element's end tag comes,
// its name whole.
inline bool EndsRawText(ByteReader& in, int element) {
    unsigned char bytes[NameSorter::kHeld + 1];
    const int n = PeekBytes(in, bytes, NameSorter::kHeld + 1);
    const char* name = kRawTextElements[element];
    int k = 0;
    for (; name[k] != 0; ++k)
        if (k + 1 >= n || !IsLetter(bytes[k + 1], name[k])) return false;
    return k + 1 < n && EndsTagName(bytes[k + 1]);
}

// The text of a raw-text element after its start tag, through its end tag.
template <class Step, class Consumer>
void RawText(ByteReader& in, const LeadBytes& lead, int element, Step& step, Consumer& consumer) {
    auto text = [&](const unsigned char* bytes, int n) { consumer.Text(bytes, n); };
    ScanTopLevel(in, lead, step, text, [&](int ch) {
        if (ch == '/' && element != kPlaintext && EndsRawText(in, element)) {
            EndTag(in, lead, consumer);
            return true;
        }
        if (!consumer.InRawText(ch)) consumer.Text(&kLessThan, 1);
        return consumer.Done();
    });
}

// A start tag, after "<" with a letter peeked.
template <class Step, class Consumer>
void Start(ByteReader& in, const LeadBytes& lead, Step& step, Consumer& consumer) {
    StartTag tag(in, lead, in.Position() - 1, ReadTagName(in));
    const std::int64_t at = in.Position();
    consumer.Tag(tag);
    if (tag.Taken() || consumer.Done()) return;
    // What the consumer read of the tag is read again, as the tag.
    if (in.Position() != at) in.Rewind(at);
    bool ended = TakeTagInBlock(in, lead, tag.NameLength(), consumer);
    if (!ended) {
        auto text = [&](const unsigned char* bytes, int n) { consumer.Text(bytes, n); };
        consumer.Text(&kLessThan, 1);
        tag.TakeName(text);
        ended = TakeTagRest(in, lead, text);
    }
    if (ended && tag.Name() == TagName::RawText) RawText(in, lead, tag.Element(), step, consumer);
}

}  // namespace tokenizer_detail

// Reads the open page from where `in` stands to its end, or until the consumer is
// done; step() runs before each step, as ScanTopLevel runs it.
template <class Step, class Consumer>
void Tokenize(ByteReader& in, const LeadBytes& lead, Step& step, Consumer& consumer) {
    auto text = [&](const unsigned char* bytes, int n) { consumer.Text(bytes, n); };
    ScanTopLevel(in, lead, step, text, [&](int ch) {
        if (ch == '!')
            tokenizer_detail::Comment(in, lead, consumer);
        else if (BeginsTagName(ch))
            tokenizer_detail::Start(in, lead, step, consumer);
        else if (ch == '/' && tokenizer_detail::BeginsEndTag(in))
            tokenizer_detail::EndTag(in, lead, consumer);
        else
            consumer.Text(&tokenizer_detail::kLessThan, 1);
        return consumer.Done();
    });
}
