/*
 * Fills the lead-byte table anew on each call, so no flag of an earlier code page survives.
 */
#include "codepage.h"

#include "win32.h"

namespace codepage_detail {
std::array<bool, 256> g_lead{};
bool g_anyLead = false;
}

void LoadLeadBytes() {
    using namespace codepage_detail;
    g_anyLead = false;
    for (int b = 0; b < 256; ++b) {
        g_lead[b] = IsDBCSLeadByte(static_cast<BYTE>(b)) != FALSE;
        g_anyLead = g_anyLead || g_lead[b];
    }
}
