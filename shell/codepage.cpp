#include "codepage.h"

#include "win32.h"

namespace codepage_detail {
std::array<bool, 256> g_lead{};
}

void LoadLeadBytes() {
    for (int b = 0; b < 256; ++b)
        codepage_detail::g_lead[b] = IsDBCSLeadByte(static_cast<BYTE>(b)) != FALSE;
}
