#include "codepage.h"

#include "win32.h"

LeadBytes SystemLeadBytes() {
    LeadBytes system;
    for (int b = 0; b < 256; ++b)
        if (IsDBCSLeadByte(static_cast<BYTE>(b))) system.Add(b, b);
    return system;
}

LeadBytes NameLeadBytes() {
#ifdef _WIN32
    return LeadBytes{};
#else
    return SystemLeadBytes();
#endif
}
