#include "test_system.h"

#include "codepage.h"
#include "console.h"

void ResetShell() {
    ConsoleReset();
    LoadLeadBytes();
}

bool UseAnsiCodePage(int codePage) {
    LoadLeadBytes();
    return (GetACP() == 932) == (codePage == 932);
}
