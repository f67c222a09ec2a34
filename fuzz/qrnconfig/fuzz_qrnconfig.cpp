// The relay network's two outside-input parsers on arbitrary bytes: the configuration document
// (SetFromJSON) and the ping-location text (BParsePingLocationString). The first byte picks the
// parser, the rest is the input (the text copied into an exact-size NUL-terminated buffer, so an
// over-read is caught). An accepted configuration whose ranges do not overlap must find every
// one of its relay ports again, and any accepted one must ignore itself a second time; a parsed
// location that prints completely must read back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_pinglocation.h"

using namespace KelvoNetworkingSocketsLib;

// Overlapping ranges of one address (reported while sorting) leave some ports unfindable.
static bool BRangesOverlap(const KelvoDatagramNetwork &net)
{
    for (size_t i = 1; i < net.m_vecRelayLookup.size(); ++i) {
        const auto &a = net.m_vecRelayLookup[i - 1], &b = net.m_vecRelayLookup[i];
        if (a.m_unIP == b.m_unIP && a.m_unMaxPort >= b.m_unMinPort)
            return true;
    }
    return false;
}

static void CheckConfig(const uint8_t *pData, size_t cbData)
{
    KelvoDatagramNetwork net;
    char szErr[k_cchNetworkConfigError];
    int nResult = net.SetFromJSON(pData, cbData, szErr);
    if (!memchr(szErr, '\0', sizeof(szErr)))
        abort();
    if (nResult != 1)
        return;
    bool bCheckLookups = !BRangesOverlap(net);
    for (const KelvoDatagramNetwork::RelayLookup &lookup : net.m_vecRelayLookup) {
        if (!bCheckLookups)
            break;
        CIPAddress addr;
        addr.SetIPv4(lookup.m_unIP);
        int nShell = 0;
        int idx = net.FindRelayPOPByAddress(CIPAndPort(addr, lookup.m_unMaxPort), &nShell);
        if (idx < 0 || nShell < 1 || nShell > net.m_vecPOPs[size_t(idx)].m_nTotalRelayPorts)
            abort();
    }
    if (net.SetFromJSON(pData, cbData, szErr) != 0)
        abort();
}

static void CheckPingLocation(const char *psz)
{
    KelvoNetworkPingLocation_t loc;
    if (!BParsePingLocationString(psz, loc))
        return;
    const auto &internal = *reinterpret_cast<const KelvoNetworkPingLocationInternal_t *>(&loc);
    for (const PingLocationMarker &m : internal.m_arMarker)
        if (m.m_nID != 0 && m.m_nIndirectPing > k_nMaxReasonablePing - 1)
            return; // printing stops before such a POP
    char szText[k_cchPingLocationString];
    PingLocationToString(loc, szText, sizeof(szText));
    KelvoNetworkPingLocation_t back;
    if (!BParsePingLocationString(szText, back) || memcmp(&loc, &back, sizeof(loc)) != 0)
        abort();
    if (EstimatePingBetweenPingLocations(loc, back) < -2)
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
    if (cubData < 1)
        return 0;
    if (pData[0] % 2 == 0) {
        // An exact-size copy: the parser must not read past the given size.
        std::vector<uint8_t> vecDoc(pData + 1, pData + cubData);
        CheckConfig(vecDoc.data(), vecDoc.size());
        return 0;
    }
    std::vector<char> vecText(pData + 1, pData + cubData);
    vecText.push_back('\0');
    CheckPingLocation(vecText.data());
    return 0;
}
