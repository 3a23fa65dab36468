/*
 * Backs the shared test hooks with the scripted interface and settable language and code page.
 */
#include "test_system.h"

#include "scripted_ui.h"

void ResetBytesAndBatch() {
    ScriptedUi::Install();
}

bool UseJapanese(bool japanese) {
    SetUserLangID(japanese ? 0x0411 : 0x0409);
    return true;
}

bool UseAnsiCodePage(int codePage) {
    SetAnsiCodePage(codePage);
    return true;
}
