/*
 * Builds the lead-byte tables, either from fixed ranges for a code page number or from the
 * system's own answer.
 */
#include "codepage.h"

#include "win32.h"

LeadBytes LeadBytesOfCodePage(unsigned codePage) {
    switch (codePage) {
        case 932: return LeadBytes{}.Add(0x81, 0x9F).Add(0xE0, 0xFC);
        case 936: case 950: case 54936: return LeadBytes{}.Add(0x81, 0xFE);
        case 949: return LeadBytes{}.Add(0x81, 0xFE).AsciiTrail(0x41, 0x5A).AlsoAsciiTrail(0x61, 0x7A);
        default: return LeadBytes{};
    }
}

LeadBytes SystemLeadBytes() {
    // Keeps the code page's trail bytes; the lead bytes and any are cleared and rebuilt from what
    // the system reports.
    LeadBytes system = LeadBytesOfCodePage(GetACP());
    system.lead.fill(false);
    system.any = false;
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
