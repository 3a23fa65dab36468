/*
 * Puts a table of wrapper functions in place of the real file calls, each of which asks Fails
 * whether to report failure or to go on to the real call. Counts, planned faults and the sites met
 * are all in g_plan, which the FaultPlan constructor resets before it installs the table. Fail and
 * FailAt add their number to the count reached so far, so Fails only compares absolute counts. The
 * destructors put the real table back.
 */
#include "fault_plan.h"

#include <algorithm>
#include <map>

#ifndef _WIN32
#include <execinfo.h>
#endif

namespace {

constexpr int kMostFrames = 128;  // more than any test's stack, so that its end is seen

// Here nth is already absolute, counted from the start of the plan, while FailAt is given it
// relative to the calls made so far.
struct SiteFault {
    CallSite site;
    int nth;
    FaultPlan::Repeat repeat;
};

struct Plan {
    int calls[kSysCallKinds];
    SysCall kind;
    int nth;  // 0: nothing planned
    FaultPlan::Repeat repeat;
    bool fired;
    bool skipFlushes;
    std::vector<void*> base;  // the frames above the plan's maker, where every site ends
    std::vector<SiteFault> siteFaults;
    std::map<CallSite, int> siteCalls;
    std::vector<CallSite> sites;
};
Plan g_plan;

// The innermost frame comes first, so a stack deeper than the limit would lose its outer end, the
// very part that SiteOfCall matches against the base.
std::vector<void*> Frames() {
    void* frames[kMostFrames];
#ifdef _WIN32
    const int n = CaptureStackBackTrace(0, kMostFrames, frames, nullptr);
#else
    const int n = backtrace(frames, kMostFrames);
#endif
    return std::vector<void*>(frames, frames + n);
}

// The site of the call being made: its frames without those it shares, at their end,
// with the plan's maker.
CallSite SiteOfCall(SysCall kind) {
    std::vector<void*> frames = Frames();
    // Compared from the outer end inwards: frames f, g, t2, x, y against a base of k, t1, x, y
    // share two, which leaves f, g, t2 as the site.
    std::size_t shared = 0;
    while (shared < frames.size() && shared < g_plan.base.size() &&
           frames[frames.size() - 1 - shared] == g_plan.base[g_plan.base.size() - 1 - shared])
        ++shared;
    frames.resize(frames.size() - shared);
    return CallSite{kind, std::move(frames)};
}

// With nth 3, Once picks call 3 alone and FromThenOn picks 3, 4, 5 and so on; nth 0 picks nothing.
bool IsPlanned(int n, int nth, FaultPlan::Repeat repeat) {
    return nth > 0 && (n == nth || (repeat == FaultPlan::FromThenOn && n > nth));
}

// Counts the call, by its kind and by its site; true when it is one that the plan
// makes fail.
bool Fails(SysCall kind) {
    // Both counts go up before they are compared, so the first call is number 1, and a call failed
    // by its kind still counts at its site.
    const int n = ++g_plan.calls[static_cast<int>(kind)];
    bool fails = g_plan.kind == kind && IsPlanned(n, g_plan.nth, g_plan.repeat);
    CallSite site = SiteOfCall(kind);
    const int atSite = ++g_plan.siteCalls[site];
    if (atSite == 1) g_plan.sites.push_back(site);
    for (const SiteFault& planned : g_plan.siteFaults)
        fails = fails || (planned.site == site && IsPlanned(atSite, planned.nth, planned.repeat));
    g_plan.fired = g_plan.fired || fails;
    return fails;
}

const SystemCalls& Real() { return kRealSystemCalls; }

}  // namespace

// The planned calls, one for each kind of the table: the real call unless the plan
// makes it fail.
namespace planned {
namespace {

HANDLE Open(const char* path, Access access) {
    return Fails(SysCall::Open) ? INVALID_HANDLE_VALUE : Real().open(path, access);
}
// The count is zeroed first because a planned failure returns without the real call that would set
// it.
bool Read(HANDLE file, void* buffer, DWORD size, DWORD* got) {
    *got = 0;
    return !Fails(SysCall::Read) && Real().read(file, buffer, size, got);
}
bool Write(HANDLE file, const void* bytes, DWORD size, DWORD* written) {
    *written = 0;
    return !Fails(SysCall::Write) && Real().write(file, bytes, size, written);
}
// The real close stands left of the &&, so a planned failure cannot skip it and leave the handle
// open.
bool Close(HANDLE file) {
    const bool fails = Fails(SysCall::Close);
    return Real().close(file) && !fails;
}
bool Truncate(HANDLE file) { return !Fails(SysCall::Truncate) && Real().truncate(file); }
bool Seek(HANDLE file, std::int64_t at) { return !Fails(SysCall::Seek) && Real().seek(file, at); }
// Fails is asked before skipFlushes, so a skipped flush is still counted and can still be planned
// to fail.
bool Flush(HANDLE file) { return !Fails(SysCall::Flush) && (g_plan.skipFlushes || Real().flush(file)); }
bool Copy(const char* from, const char* to, bool failIfExists) {
    return !Fails(SysCall::Copy) && Real().copy(from, to, failIfExists);
}
bool Delete(const char* path) { return !Fails(SysCall::Delete) && Real().remove(path); }
HANDLE Find(const char* pattern, FoundFile* found) {
    return Fails(SysCall::Find) ? INVALID_HANDLE_VALUE : Real().find(pattern, found);
}
bool FindNext(HANDLE search, FoundFile* found) {
    return !Fails(SysCall::FindNext) && Real().findNext(search, found);
}
// Like a failed close, a failed end of a search still ends it.
bool FindClose(HANDLE search) {
    const bool fails = Fails(SysCall::FindClose);
    return Real().findClose(search) && !fails;
}
DWORD Attributes(const char* path) {
    return Fails(SysCall::Attributes) ? INVALID_FILE_ATTRIBUTES : Real().attributes(path);
}
LockResult Lock(HANDLE file) { return Fails(SysCall::Lock) ? LockResult::Failed : Real().lock(file); }
bool Unlock(HANDLE file) {
    const bool fails = Fails(SysCall::Unlock);
    return Real().unlock(file) && !fails;
}

bool Identify(HANDLE file, FileIdentity* identity) {
    return !Fails(SysCall::Identify) && Real().identify(file, identity);
}

FileKind Kind(const char* path) { return Fails(SysCall::Kind) ? FileKind::Unknown : Real().kind(path); }

}  // namespace
}  // namespace planned

namespace {

// Each row of the table picks the function above that bears its kind's name, so a new kind needs a
// function of that name here.
#define TOVARINE_PLANNED_ENTRY(kind, member, name, result, params) .member = planned::kind,
const SystemCalls kPlanned = {TOVARINE_SYSTEM_CALLS(TOVARINE_PLANNED_ENTRY)};
#undef TOVARINE_PLANNED_ENTRY

bool SkippedFlush(HANDLE) { return true; }

SystemCalls WithoutFlushes() {
    SystemCalls calls = kRealSystemCalls;
    calls.flush = SkippedFlush;
    return calls;
}
const SystemCalls kWithoutFlushes = WithoutFlushes();

}  // namespace

FaultPlan::FaultPlan() {
    g_plan = Plan{};
    // Taken after the reset, which would wipe it, and before the table is installed, since every
    // site is cut against it.
    g_plan.base = Frames();
    UseSystemCalls(&kPlanned);
}

FaultPlan::~FaultPlan() { UseSystemCalls(nullptr); }

void FaultPlan::Fail(SysCall kind, int nth, Repeat repeat) {
    g_plan.kind = kind;
    // After 4 reads, Fail(Read, 2) stores 6. A second Fail replaces the first, as there is room
    // for one kind.
    g_plan.nth = g_plan.calls[static_cast<int>(kind)] + nth;
    g_plan.repeat = repeat;
}

void FaultPlan::FailAt(const CallSite& site, int nth, Repeat repeat) {
    // A site not met yet counts as 0 calls, so it can be planned ahead.
    const auto made = g_plan.siteCalls.find(site);
    g_plan.siteFaults.push_back({site, (made == g_plan.siteCalls.end() ? 0 : made->second) + nth, repeat});
}

// Counts, sites and fired stay, so a later Fail still counts on from the calls already made.
void FaultPlan::Clear() {
    g_plan.nth = 0;
    g_plan.siteFaults.clear();
}

const std::vector<CallSite>& FaultPlan::Sites() const { return g_plan.sites; }

void FaultPlan::SkipFlushes() { g_plan.skipFlushes = true; }

int FaultPlan::Calls(SysCall kind) const { return g_plan.calls[static_cast<int>(kind)]; }

bool FaultPlan::Fired() const { return g_plan.fired; }

FlushesSkipped::FlushesSkipped() { UseSystemCalls(&kWithoutFlushes); }

// The table in use before is not remembered: whichever object ends first brings back the real
// calls, flush included.
FlushesSkipped::~FlushesSkipped() { UseSystemCalls(nullptr); }
