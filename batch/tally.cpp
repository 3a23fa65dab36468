#include "tally.h"

#include <cstdio>
#include <initializer_list>

#include "language.h"

namespace {

// The count line's words in one language; the Japanese in code page 932.
struct CountWords {
    const char* counts;  // the converted and the not converted, in that order
    const char* reasons[kNotConvertedReasons];  // the first is the tool's own
    const char* between;                        // between two reasons
    const char* end;
};

constexpr CountWords kEnglish{
    "%d converted, %d not converted",
    {nullptr, "never converted", "no next page", "not found", "in use", "refused encoding", "unchanged", "failed",
     "not reached"},
    ", ",
    "."};
// "変換 4 件、未変換 2 件 (設置済み 1、次ページなし 1)。"
constexpr CountWords kJapanese{
    "\225\317\212\267 %d \214\217\201A\226\242\225\317\212\267 %d \214\217",
    {nullptr, "\226\242\220\335\222u", "\216\237\203y\201[\203W\202\310\202\265",
     "\214\251\202\302\202\251\202\347\202\310\202\242",
     "\216g\227p\222\206", "\223\307\202\337\202\310\202\242\225\266\216\232\203R\201[\203h",
     "\225\317\215X\202\310\202\265", "\216\270\224s", "\226\242\217\210\227\235"},
    "\201A",
    "\201B"};

}  // namespace

void BatchCounts::Line(char* out, int size, const char* alreadyDone) const {
    const CountWords& words = Japanese() ? kJapanese : kEnglish;
    int notConverted = 0;
    for (int count : notConverted_) notConverted += count;
    int n = std::snprintf(out, size, words.counts, converted_, notConverted);
    const char* open = " (";
    for (int i = 0; i < kNotConvertedReasons && n > 0 && n < size; ++i) {
        if (notConverted_[i] == 0) continue;
        const char* reason = i == 0 ? alreadyDone : words.reasons[i];
        // English says the number first ("1 no next page"), Japanese the reason ("次ページなし 1").
        n += Japanese() ? std::snprintf(out + n, size - n, "%s%s %d", open, reason, notConverted_[i])
                        : std::snprintf(out + n, size - n, "%s%d %s", open, notConverted_[i], reason);
        open = words.between;
    }
    if (n > 0 && n < size) std::snprintf(out + n, size - n, "%s%s", notConverted > 0 ? ")" : "", words.end);
}

bool BatchCounts::AnyFailed() const {
    using Why = enum NotConverted;
    for (Why why : {Why::NotFound, Why::InUse, Why::Encoding, Why::Failed, Why::NotReached})
        if (notConverted_[static_cast<int>(why)] > 0) return true;
    return false;
}
