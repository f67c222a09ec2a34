// Relay auth ticket blobs on arbitrary bytes: the parser either fails with a text or yields a
// ticket whose counts and lengths stay inside their arrays and whose texts are terminated; a
// plaintext routing blob parses as an address message without reading past its length.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kelvonetworkingsockets/qrn/kelvodatagram_tickets.h"

using namespace KelvoNetworkingSocketsLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    if (cbData > 4096)
        return 0;
    RelayAuthTicketData ticket;
    char szErr[k_cchTicketErrMsg] = {};
    if (!BParseSignedRelayAuthTicket(pData, int(cbData), ticket, szErr)) {
        if (!memchr(szErr, 0, sizeof(szErr)) || szErr[0] == '\0')
            abort();
        return 0;
    }
    if (ticket.m_nRoutingLen < 1 || ticket.m_nRoutingLen >= k_cbMaxTicketRouting || ticket.m_nAppID == 0 ||
        ticket.m_unExpiryTime < k_unMinTicketExpiry || ticket.m_nExtraFieldCount < 0 ||
        ticket.m_nExtraFieldCount > k_nMaxTicketExtraFields)
        abort();
    for (int i = 0; i < ticket.m_nExtraFieldCount; ++i) {
        const RelayAuthTicketExtraField &f = ticket.m_arExtraFields[i];
        if (!memchr(f.m_szName, 0, sizeof(f.m_szName)))
            abort();
        if (f.m_eType == RelayAuthTicketExtraField::k_EType_String && !memchr(f.m_szString, 0, sizeof(f.m_szString)))
            abort();
    }
    CMsgKelvoDatagramHostedServerAddressPlaintext msg;
    BParseHostedServerRoutingBlob(ticket.m_abRouting, ticket.m_nRoutingLen, msg);
    return 0;
}
