#include "test_system.h"

#include "language.h"
#include "win32.h"

// On the real system the layers keep nothing of their own between tests (the log is
// the window's, and these tests make none).
void ResetBytesAndBatch() {}

bool UseJapanese(bool japanese) {
    return Japanese() == japanese;
}

bool UseAnsiCodePage(int codePage) {
    return (GetACP() == 932) == (codePage == 932);
}
