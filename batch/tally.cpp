#include "tally.h"

#include <cstdio>
#include <initializer_list>

void BatchCounts::Line(char* out, int size, const char* alreadyDone) const {
    const char* const words[kNotConvertedReasons] = {alreadyDone, "never converted", "no next page",     "not found", "in use",
                                                     "refused encoding", "unchanged", "failed",    "not reached"};
    int notConverted = 0;
    for (int count : notConverted_) notConverted += count;
    int n = std::snprintf(out, size, "%d converted, %d not converted", converted_, notConverted);
    const char* open = " (";
    for (int i = 0; i < kNotConvertedReasons && n > 0 && n < size; ++i) {
        if (notConverted_[i] == 0) continue;
        n += std::snprintf(out + n, size - n, "%s%d %s", open, notConverted_[i], words[i]);
        open = ", ";
    }
    if (n > 0 && n < size) std::snprintf(out + n, size - n, "%s.", notConverted > 0 ? ")" : "");
}

bool BatchCounts::AnyFailed() const {
    using Why = enum NotConverted;
    for (Why why : {Why::NotFound, Why::InUse, Why::Encoding, Why::Failed, Why::NotReached})
        if (notConverted_[static_cast<int>(why)] > 0) return true;
    return false;
}
