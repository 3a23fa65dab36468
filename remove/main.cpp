/*
 * Hands the whole run to RunBatch, with kRemoveTool choosing the tool.
 */
#include "profile.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    return RunBatch(kRemoveTool, instance, previous, show);
}
