// Packing and printing of POP ids.
#include "kelvonetworkingsockets/qrn/kelvodatagram_popid.h"

#include "kbase/dbg.h"

namespace KelvoNetworkingSocketsLib {

KelvoNetworkingPOPID CalculateKelvoNetworkingPOPIDFromString(const char *pszCode)
{
    if (!pszCode)
        return 0;
    uint8 c[4] = {};
    for (int i = 0; i < 4 && pszCode[i]; ++i)
        c[i] = static_cast<uint8>(pszCode[i]);
    // pszCode[4] is read only when the first four characters are all present.
    AssertMsg(c[3] == 0 || pszCode[4] == '\0', "pszCode[3] == '\\0' || pszCode[4] == '\\0'");
    return (uint32(c[0]) << 16) | (uint32(c[1]) << 8) | uint32(c[2]) | (uint32(c[3]) << 24);
}

void GetKelvoNetworkingLocationPOPStringFromID(KelvoNetworkingPOPID id, char (&szCode)[k_cchMaxPOPCodeText])
{
    szCode[0] = static_cast<char>((id >> 16) & 0xff);
    szCode[1] = static_cast<char>((id >> 8) & 0xff);
    szCode[2] = static_cast<char>(id & 0xff);
    szCode[3] = static_cast<char>((id >> 24) & 0xff);
    szCode[4] = '\0';
}

} // namespace KelvoNetworkingSocketsLib
