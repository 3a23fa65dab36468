// Build without a window toolkit: the terminal is the only user interface.
#include "posix.h"

UiBackend* OpenWindowBackend(std::string* whyNot) {
    *whyNot = "this build has no window support";
    return nullptr;
}
