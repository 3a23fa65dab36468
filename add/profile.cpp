#include "profile.h"

#include "collect.h"
#include "next_page.h"
#include "paths.h"

namespace {

bool SkipsWhenSet(int probe) { return probe >= 1; }
bool StopsOnSevereFailure(int result) { return result <= -4; }

}  // namespace

const ToolProfile kAddTool = {
    "addTovarineLite V1.07e",
    "AddTovarineLite V1.07e",
    ResetLinkOrder,
    ProbeBodyOnload,
    SkipsWhenSet,
    ConvertPage,
    StopsOnSevereFailure,
    "AddTovarine Lite",
    "%s \202\315\203g\203o\203\212\203\223\220\335\222u\215\317\202\335\202\251\201A\202\334\202\275\202\315\220V\213K\220\335\222u\225s\211\302\202\305\202\267.",
    "%s : Tovarine already set, or newly unavailable.",
    kLinkSeparators,
    &kAddLogo,
};
