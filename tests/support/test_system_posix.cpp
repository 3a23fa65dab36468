#include "test_system.h"

#include "scripted_ui.h"

void ResetBytesAndBatch() {
    ScriptedUi::Install();
}

bool UseAnsiCodePage(int codePage) {
    SetAnsiCodePage(codePage);
    return true;
}
