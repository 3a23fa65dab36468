// Makes one of the tools' file calls fail, as a full disk, a bad sector or a vanished
// file would, for as long as the plan lives; and counts the calls of every kind.
#pragma once

#include "syscalls.h"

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
    // No call fails any more.
    void Clear();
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
