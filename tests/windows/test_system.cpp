#include "test_system.h"

#include "codepage.h"
#include "console.h"

void ResetBytesAndBatch() {
    ConsoleReset();
    LoadLeadBytes();
}

bool UseAnsiCodePage(int codePage) {
    LoadLeadBytes();
    return (GetACP() == 932) == (codePage == 932);
}
