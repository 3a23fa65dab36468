#include "test_system.h"

#include "console.h"
#include "streams.h"

void ResetShell() {
    ConsoleReset();
    StreamsReset();
}

bool UseAnsiCodePage(int codePage) { return (GetACP() == 932) == (codePage == 932); }
