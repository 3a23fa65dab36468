#include "codepage.h"

#include "win32.h"

namespace codepage_detail {
LeadBytes g_inForce;
}

namespace {
LeadBytes g_system;
}

void LoadLeadBytes() {
    g_system = LeadBytes{};
    for (int b = 0; b < 256; ++b)
        if (IsDBCSLeadByte(static_cast<BYTE>(b))) g_system.Add(b, b);
    codepage_detail::g_inForce = g_system;
}

const LeadBytes& SystemLeadBytes() { return g_system; }

const LeadBytes& NameLeadBytes() {
#ifdef _WIN32
    static const LeadBytes none;
    return none;
#else
    return g_system;
#endif
}
