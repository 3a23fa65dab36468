#include "test_system.h"

#include "codepage.h"
#include "scripted_ui.h"

void ResetBytesAndBatch() {
    ScriptedUi::Install();
    LoadLeadBytes();
}

bool UseAnsiCodePage(int codePage) {
    SetAnsiCodePage(codePage);
    LoadLeadBytes();
    return true;
}
