// One run per page: from the probe to the end of its rewrite a tool holds a lock on
// the page, so that a second run of either tool never copies or writes a page that
// the first is rewriting. Nobody waits for the lock: the second run leaves the page.
#pragma once

#include "win32.h"

class PageLock {
public:
    enum State {
        Held,
        NotOpened,  // the page cannot be opened for reading: no run can copy or write it
        InUse,      // another run holds it
        Failed,     // the lock could not be asked for
    };

    PageLock() = default;
    PageLock(const PageLock&) = delete;
    PageLock& operator=(const PageLock&) = delete;
    ~PageLock() { Release(); }

    State Take(const char* page);
    // Gives the lock back, if one is held; may be called any number of times.
    void Release();

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// Takes the lock for this run; when the page is in use or cannot be locked, says so on
// standard output and in the window's log (the page's line goes on) and answers false.
// *state, when given, is what taking the lock gave.
bool LockPageForRun(PageLock& lock, const char* page, HWND window, PageLock::State* state = nullptr);
