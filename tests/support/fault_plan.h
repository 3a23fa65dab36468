// Makes one of the tools' file calls fail, as a full disk, a bad sector or a vanished
// file would, for as long as the plan lives; and counts the calls of every kind.
#pragma once

#include <compare>
#include <vector>

#include "syscalls.h"

// A place in the tools' code that makes a file call: the kind of call and the chain of
// calls that led to it, as return addresses from the call up to the function that made
// the plan (what lies above that is left out, so that a site met in one run of a batch
// is the same site in the next, wherever the test runs it from). Two ways to the same
// call (the first read of a page and its second, a scan and the one that reads the
// page again) are two sites.
struct CallSite {
    SysCall kind;
    std::vector<void*> frames;
    auto operator<=>(const CallSite&) const = default;
};

class FaultPlan {
public:
    enum Repeat { Once, FromThenOn };

    FaultPlan();   // puts the planned calls in place of the real ones
    ~FaultPlan();  // the real calls again
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;

    // The nth call of `kind` from now on fails (1 = the next), and with FromThenOn
    // every later one as well. A failed close still closes the file, a failed unlock
    // still unlocks it.
    void Fail(SysCall kind, int nth, Repeat repeat = Once);
    // The nth call from `site` from now on fails, and with FromThenOn every later one
    // from it. Any number of sites may be planned to fail, besides one kind.
    void FailAt(const CallSite& site, int nth = 1, Repeat repeat = Once);
    // No call fails any more.
    void Clear();
    // Every site that made a call while the plan lived, in the order each came first.
    const std::vector<CallSite>& Sites() const;
    // A flush to disk that does not fail does nothing from now on (for tests that run
    // many batches, and check what is written, not that it reached the disk).
    void SkipFlushes();
    // How many calls of `kind` were made while the plan lived.
    int Calls(SysCall kind) const;
    // True when a call failed as planned.
    bool Fired() const;
};

// The real file calls but for the flush to disk, which does nothing, for as long as it
// lives: for tests that check what the tools write, not that it reached the disk (a
// FaultPlan made meanwhile has the real flush again).
class FlushesSkipped {
public:
    FlushesSkipped();
    ~FlushesSkipped();
    FlushesSkipped(const FlushesSkipped&) = delete;
    FlushesSkipped& operator=(const FlushesSkipped&) = delete;
};
