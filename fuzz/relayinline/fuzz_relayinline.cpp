// A router-to-client data packet on arbitrary bytes (the lead byte forced into the data range):
// the header parse either refuses it or leaves every part inside the datagram, and inline
// statistics that parse, with the header's numbers filled in as the transport fills them, run
// on one relay session's link within its limits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/relaystats_fuzz.h"

using namespace KelvoNetworkingSocketsLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    if (cbData < 1 || cbData > 2048)
        return 0;
    std::string strPkt(reinterpret_cast<const char *>(pData), cbData);
    strPkt[0] = char(k_nRouterDataLead | (uint8(strPkt[0]) & 0x1F));
    const uint8 *pPkt = reinterpret_cast<const uint8 *>(strPkt.data());
    const uint8 *pEnd = pPkt + strPkt.size();
    RouterToClientData d;
    if (ParseRouterToClientData(pPkt, int(strPkt.size()), d) != ERouterDataParse::OK)
        return 0;
    if (d.m_pChunk < pPkt || d.m_pChunk + d.m_cbChunk != pEnd || d.m_cbChunk < 0)
        abort();
    if (!d.m_pStats)
        return 0;
    if (d.m_pStats < pPkt + k_cbRouterDataHeader || d.m_pStats + d.m_cbStats > d.m_pChunk || d.m_cbStats < 0)
        abort();
    CMsgKelvoDatagramConnectionStatsP2PRouterToClient msg;
    if (!msg.ParseFromArray(d.m_pStats, d.m_cbStats))
        return 0;
    msg.set_seq_num_r2c(d.m_nRelaySeq);
    msg.set_seq_num_e2e(d.m_nEndToEndSeq);
    FuzzRelayStatsOnSession(msg);
    return 0;
}
