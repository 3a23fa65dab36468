#include "profile.h"

#include "paths.h"
#include "removal.h"

namespace {

bool SkipsWhenRemoved(int probe) { return probe == 0; }

}  // namespace

const ToolProfile kRemoveTool = {
    "delTovarineLite V1.07e",
    "delTovarineLite V1.07e",
    nullptr,
    ProbeInstalledPreload,
    SkipsWhenRemoved,
    RemovePreload,
    nullptr,
    "delTovarine Lite",
    "%s \202\315\203g\203o\203\212\203\223\215\355\217\234\215\317\202\335\202\305\202\267.",
    "%s : Tovarine already removed.",
    kNativeSeparators,
    &kRemoveLogo,
};
