// The message protocol's payload decoder on arbitrary bytes. Each input is up to four payloads
// (a count byte, then per payload a 16-bit little-endian length and its bytes), decoded in turn
// as packets 1, 3, 5 and 7 by a fresh connected test connection that has a reliable and an
// unreliable message in flight; after each one the sender thinks and the sender's
// books are checked (a wrong one aborts).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "knl_snp_link.h"

using namespace knltest;

namespace {

constexpr int k_nMaxPayloads = 4;
constexpr int64 k_usecStart = 100 * 1000000LL;

bool OnAssert(const char *, const char *, int) { return true; }

CTestSockets *Sockets()
{
    static CTestNetworkingUtils s_utils;
    static CTestSockets *s_pSockets = [] {
        KelvoNetworkingSockets_SetManualPollMode(true);
        auto *p = new CTestSockets(&s_utils);
        char errMsg[1024] = {};
        if (!p->BInitLowLevelAndRegister(errMsg))
            abort();
        SetAssertHookForTesting(OnAssert);
        return p;
    }();
    return s_pSockets;
}

// Sends a little of everything so that acks, nacks and stop_waiting meet real records.
void Prime(CTestConnection &c, int64 usecNow)
{
    c.PeerAccepted(usecNow);
    c.m_cbCryptOverhead = 0;
    c.RefreshPacketSizeLimits(true);
    c.m_pTestTransport->TransportDestroySelfNow();
    c.m_pTestTransport = nullptr;
    c.m_pTransport = new CLinkTransport(c, nullptr, 0);
    c.SNP_InitializeConnection(usecNow);
    static uint8 s_buf[3000];
    for (int nFlags : {k_nKelvoNetworkingSend_Reliable, 0}) {
        CKelvoNetworkingMessage *pMsg = CKelvoNetworkingMessage::New(nFlags ? 3000 : 200);
        std::memcpy(pMsg->m_pPayload, s_buf, size_t(pMsg->m_cbSize));
        pMsg->m_nFlags = nFlags | k_nKelvoNetworkingSend_NoNagle;
        if (c.SNP_SendMessage(pMsg, usecNow, nullptr) <= 0)
            pMsg->Release();
    }
    for (int i = 0; i < 3; ++i)
        c.m_pTransport->SendDataPacket(usecNow);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CTestSockets *pSockets = Sockets();
    const HKelvoNetConnection h = CreateTestConnection(pSockets, false);
    if (!h)
        abort();
    {
        KelvoNetworkingGlobalLock lock("fuzz");
        ConnectionScopeLock connLock;
        auto *pConn = static_cast<CTestConnection *>(GetConnectionByHandle(h, connLock));
        int64 usecNow = k_usecStart;
        Prime(*pConn, usecNow);
        size_t pos = 1;
        const int nPayloads = size > 0 ? 1 + data[0] % k_nMaxPayloads : 0;
        for (int i = 0; i < nPayloads && pos + 2 <= size; ++i) {
            size_t cb = size_t(data[pos]) | size_t(data[pos + 1]) << 8;
            pos += 2;
            cb = std::min(cb, size - pos);
            std::vector<uint8> payload(data + pos, data + pos + cb); // exact size: over-reads are caught
            pos += cb;
            usecNow += 7000;
            RecvPacketContext_t ctx;
            ctx.m_usecNow = usecNow;
            ctx.m_pTransport = pConn->m_pTransport;
            ctx.m_nPktNum = 1 + 2 * i;
            ctx.m_pPlainText = payload.data();
            ctx.m_cbPlainText = int(payload.size());
            const bool bOK = pConn->SNP_DecodePacket(-1, ctx);
            if (pConn->GetState() != k_EKelvoNetworkingConnectionState_Connected)
                break;
            (void)bOK;
            pConn->SNP_ThinkSendState(usecNow);
            // A peer may trip internal checks of the receiver (reported and survived); the
            // sender's books must stay right whatever it sends.
            if (!pConn->m_senderState.CheckInFlightMap() || !pConn->m_senderState.CheckReliableByteCounts())
                abort();
        }
        // Gone at once: a close would wait in FinWait for thinks that never run here.
        pConn->QueueDestroy();
    }
    KelvoNetworkingGlobalLock lock("fuzz");
    CKelvoNetworkConnectionBase::ProcessDeferredDeletes();
    return 0;
}
