#include "rewrite.h"

#include <cstdio>
#include <cstring>

#include "names.h"
#include "paths.h"
#include "streams.h"
#include "syscalls.h"
#include "win32.h"

namespace {

bool Exists(const char* path) { return Sys().attributes(path) != INVALID_FILE_ATTRIBUTES; }

// Deletes a copy that the page no longer needs (the page is whole: as it was,
// rewritten or put back); a copy deleted gives its number back to the serial, which
// went past it when the copy was made. A copy that cannot be deleted keeps its number,
// and a line names it: it holds the page as it was, and may be deleted.
void DropCopy(FailureLines& failures, TempNames& names, const char* page, const char* tempPath) {
    if (Sys().remove(tempPath)) {
        --names.Serial();
        return;
    }
    failures.ReportWords("The page %s as it was is left in : %s (the page is whole: it may be deleted)",
                         "\203y\201[\203W %s \202\314\214\263\202\314\202\334\202\334\202\314\216\312\202\265\202\252"
                         "\216c\202\301\202\304\202\242\202\334\202\267 : %s (\203y\201[\203W\202\315\226\263\216\226\202\305"
                         "\202\267\201B\215\355\217\234\202\265\202\304\202\251\202\334\202\242\202\334\202\271\202\361)",
                         Shown(page).text, Shown(tempPath).text);
}

// Puts the page back from its copy; true when the page is whole again. When it is
// not, the copy stays, and a line says that it holds the whole page.
bool PutBack(FailureLines& failures, TempNames& names, const char* page, const char* tempPath) {
    if (RestoreFile(tempPath, page) == 0) {
        DropCopy(failures, names, page, tempPath);
        return true;
    }
    failures.Report("The whole page %s is kept in : %s\n", Shown(page).text, Shown(tempPath).text);
    return false;
}

// A copy that failed may have left part of the page under its name: it is deleted,
// or named as no whole page.
void DropFailedCopy(FailureLines& failures, const char* page, const char* tempPath) {
    if (!Exists(tempPath) || Sys().remove(tempPath)) return;
    failures.ReportWords("Part of the page %s is left in : %s (not the whole page: it may be deleted)",
                         "\203y\201[\203W %s \202\314\210\352\225\224\202\314\216\312\202\265\202\252\216c\202\301\202\304"
                         "\202\242\202\334\202\267 : %s (\203y\201[\203W\221S\221\314\202\305\202\315\202\240\202\350\202\334"
                         "\202\271\202\361\201B\215\355\217\234\202\265\202\304\202\251\202\334\202\242\202\334\202\271\202\361)",
                         Shown(page).text, Shown(tempPath).text);
}

}  // namespace

RewriteStart BeginRewrite(RunStreams& streams, TempNames& names, const char* page, const char* dir,
                          std::string* tempPath) {
    int* serial = &names.Serial();
    FailureLines& failures = streams.failures;
    // A leftover copy may be the only whole copy of a page: never replace one.
    for (;; ++*serial) {
        char name[32];
        std::snprintf(name, sizeof name, names.Pattern(), *serial);
        *tempPath = std::string(dir) + name;
        if (!SystemNamesPath(tempPath->c_str())) {
            failures.Report("Path too long for the system : %s\n", Shown(tempPath->c_str()).text);
            return RewriteStart::CannotCopy;
        }
        if (!Exists(tempPath->c_str())) break;
    }
    const char* copy = tempPath->c_str();
    if (!Sys().copy(page, copy, true)) {
        failures.Report("Cannot copy the page to : %s\n", Shown(copy).text);
        // The number stays free: a part left under it is passed over as any leftover.
        DropFailedCopy(failures, page, copy);
        return RewriteStart::CannotCopy;
    }
    ++*serial;
    // The page is emptied later: its copy must be on the disk first.
    if (!SyncFile(copy)) {
        failures.Report("Cannot flush to disk : %s\n", Shown(copy).text);
        DropCopy(failures, names, page, copy);
        return RewriteStart::CannotCopy;
    }
    // Until the page is emptied it is as it was, and its copy of no use.
    if (streams.rdFile.Open(copy) != 0) {
        DropCopy(failures, names, page, copy);
        return RewriteStart::CannotReadCopy;
    }
    // The page is emptied only through a handle that opened it for writing, as a file
    // of the disk; once it may have changed, only the copy holds it whole.
    switch (streams.wrFile.Open(page)) {
        case 0: return RewriteStart::Ready;
        case ByteWriter::kNotEmptied:
            streams.rdFile.Close();
            PutBack(failures, names, page, copy);
            return RewriteStart::CannotEmpty;
        default:
            streams.rdFile.Close();
            DropCopy(failures, names, page, copy);
            return RewriteStart::CannotWrite;
    }
}

bool FinishRewrite(RunStreams& streams, TempNames& names, const char* page, const char* tempPath) {
    const bool written = streams.wrFile.Close() == 0;
    // A failed read of the copy looked like its end: the page is written short.
    const bool readWhole = !streams.rdFile.Failed();
    streams.rdFile.Close();
    if (!written || !readWhole) {
        PutBack(streams.failures, names, page, tempPath);
        return false;
    }
    DropCopy(streams.failures, names, page, tempPath);
    return true;
}
