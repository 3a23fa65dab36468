// What the unit tests that run on both builds need from the system under them: on
// Linux our layer with the scripted interface, on Windows the real system.
#pragma once

// Puts the modules of the bytes and batch layers back to their start-up state.
void ResetBytesAndBatch();

// Makes `codePage` (932, or 0 for one without lead bytes) the ANSI code page and says
// whether it is in force. Our Linux layer lets a test choose; Windows keeps the
// system's own, so there the cases of the other code page are left out (the Windows
// tests run once in each locale).
bool UseAnsiCodePage(int codePage);

// Makes the user's language Japanese or not and says whether that is in force; as
// with the code page, Windows keeps the system's (its Japanese run has code page 932).
bool UseJapanese(bool japanese);

// The number by which a tool's result or probe answer has always been known.
template <class Result>
int Number(Result r) {
    return static_cast<int>(r);
}
