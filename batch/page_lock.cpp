/*
 * Locks a page through a read handle that stays open for as long as the lock is held, and turns
 * each outcome into going on or leaving the page.
 */
#include "page_lock.h"

#include <cstdio>
#include <cstring>

#include "console.h"
#include "names.h"
#include "syscalls.h"

PageLock::State PageLock::Take(const char* page) {
    Release();
    file_ = Sys().open(page, Access::Read);
    if (file_ == INVALID_HANDLE_VALUE) return NotOpened;
    const LockResult result = Sys().lock(file_);
    if (result == LockResult::Taken) return Held;
    // file_ stays valid only while the lock is held, so Release never unlocks what was not taken.
    Sys().close(file_);
    file_ = INVALID_HANDLE_VALUE;
    return result == LockResult::InUse ? InUse : Failed;
}

void PageLock::Release() {
    if (file_ == INVALID_HANDLE_VALUE) return;
    Sys().unlock(file_);
    Sys().close(file_);
    file_ = INVALID_HANDLE_VALUE;
}

namespace {

void Refuse(HWND window, const char* logWords, const char* printed, const char* page) {
    ConsoleWrite(window, logWords);
    // The log's line already names the page; standard output needs the name too, unless it shows
    // the log.
    if (!StandardOutputShowsLog()) std::printf(printed, Shown(page).text);
}

}  // namespace

bool LockPageForRun(PageLock& lock, const char* page, HWND window, PageLock::State* state) {
    const PageLock::State taken = lock.Take(page);
    if (state != nullptr) *state = taken;
    switch (taken) {
        case PageLock::Held:
        // NotOpened goes on with no lock held; a later Release then does nothing.
        case PageLock::NotOpened: return true;  // the probe says what is wrong with the page
        case PageLock::InUse:
            Refuse(window, " : in use by another run", "Page in use by another run : %s\n", page);
            return false;
        case PageLock::Failed:
            Refuse(window, " : cannot be locked", "Cannot lock page : %s\n", page);
            return false;
    }
    return false;
}
