// The counts of a batch: how many pages were converted, and why the others were not,
// told in one line before the closing line.
#pragma once

// Why a page was not converted.
enum class NotConverted {
    AlreadyDone,  // the probe found it done already ("already set" / "already removed")
    NeverDone,    // remove tool, a page of a folder given: it never held a block
    NoNextPage,   // add tool: no links, none accepted, or the next page's file not there
    NotFound,     // the page itself is not there (or is no file of the disk: a folder, a
                  // pipe, a device; or the argument is empty)
    InUse,        // another run holds it
    Encoding,     // an encoding that no byte scanner can read
    Unchanged,    // the rewrite would leave it as it was
    Failed,       // it could not be read, locked, copied or written
    NotReached,   // the batch stopped before it
};
constexpr int kNotConvertedReasons = 9;

class BatchCounts {
public:
    void Converted() { ++converted_; }
    void NotConverted(NotConverted why, int pages = 1) { notConverted_[static_cast<int>(why)] += pages; }
    // "683 converted, 2 not converted (1 already set, 1 no next page).": the reasons
    // that came, in a fixed order; alreadyDone names the first (the tool's own words).
    // In the user's language; a Japanese line is in code page 932.
    void Line(char* out, int size, const char* alreadyDone) const;
    // True when a page was not converted for a failure (it was not there, or could not
    // be read, locked or written, or the batch stopped before it), not because it
    // needed nothing.
    bool AnyFailed() const;

private:
    int converted_ = 0;
    int notConverted_[kNotConvertedReasons] = {};
};
