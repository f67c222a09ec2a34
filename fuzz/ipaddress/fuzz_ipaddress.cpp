// Address text parsers on arbitrary bytes: no over-read (the input is copied into an exact-size
// NUL-terminated buffer), and every accepted address prints and parses back to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kutil/ipaddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
    std::vector<char> vecText(pData, pData + cubData);
    vecText.push_back('\0');
    const char *pszText = vecText.data();

    CIPAddress addr;
    uint16 usPort = 0;
    if (addr.BSetFromString(pszText, &usPort)) {
        CIPAndPort withPort(addr, usPort);
        char szText[80];
        withPort.ToString(szText, sizeof(szText));
        CIPAddress back;
        uint16 usBackPort = 0;
        if (!back.BSetFromString(szText, &usBackPort) || !back.BEqual(addr) || usBackPort != usPort ||
            back.GetIPv6Scope() != (addr.GetType() == k_EIPTypeV6 ? addr.GetIPv6Scope() : 0))
            abort();
    }
    CIPAddress noPort;
    noPort.BSetFromString(pszText);

    uint8 rgub[16];
    uint32 unPort, unScope;
    BParseIPv6AddrString(pszText, rgub, &unPort, &unScope);

    CIPSubnet subnet;
    subnet.BSetFromString(pszText);
    return 0;
}
