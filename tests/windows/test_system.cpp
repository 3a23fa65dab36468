#include "test_system.h"

#include "console.h"

void ResetBytesAndBatch() { ConsoleReset(); }

bool UseAnsiCodePage(int codePage) {
    return (GetACP() == 932) == (codePage == 932);
}
