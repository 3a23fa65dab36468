#include "test_system.h"

#include "codepage.h"
#include "scripted_ui.h"

void ResetShell() {
    ScriptedUi::Install();
    LoadLeadBytes();
}

bool UseAnsiCodePage(int codePage) {
    SetAnsiCodePage(codePage);
    LoadLeadBytes();
    return true;
}
