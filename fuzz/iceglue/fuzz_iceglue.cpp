// The ICE module glue's receive path on arbitrary bytes: datagrams that the module hands over
// while another thread holds the global lock wait in the transport's queue, and the next one
// that finds the lock free drains the queue (splitting it back into datagrams) before it is
// processed itself. Alice's P2P connection (keys from the handshake through the signal pump,
// the NULL cipher, FindingRoute) has the module transport over a session of this target's
// module, which sends nothing anywhere and never becomes writable.
//
// Input: byte 0 holds flags (bit 0: a data datagram gets alice's connection id and a packet
// number just past the highest she received, plus its own low byte, so it passes the id and
// window checks); the rest is up to 16 datagrams, each a 16-bit big-endian length and its
// bytes. All but the last are handed over with the lock held elsewhere (queued), the last with
// it free. A pair the input broke is made again before the next input.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections_crypto.h"
#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutilsqrn.h"
#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice.h"
#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_webrtc.h"
#include "kelvonetworkingsockets/clientlib/udp/kelvonetworkingsockets_udp.h"
#include "fuzz/udpdata_fuzz.h"
#include "knl_p2p_pair.h"
#include "tools/common/knl_pkifile.h"

using namespace knltest;
using namespace KelvoNetworkingSocketsLib;

namespace {

constexpr int k_nMaxDatagrams = 16;

bool OnAssert(const char *, const char *, int) { return true; }

[[noreturn]] void Fail(const std::string &strWhat)
{
    std::fprintf(stderr, "fuzz_iceglue: %s\n", strWhat.c_str());
    std::abort();
}

// A module session that sends nothing anywhere and has no route.
class CSilentICESession final : public IICESession
{
public:
    void Destroy() override { delete this; }
    bool GetWritableState() override { return false; }
    int GetPing() override { return -1; }
    bool GetRoute(EICECandidateType &, EICECandidateType &, char (&)[64]) override { return false; }
    void SetRemoteAuth(const char *, const char *) override {}
    EICECandidateType AddRemoteIceCandidate(const char *) override { return EICECandidateType(0); }
    bool BSendData(const void *, int) override { return true; }
};

IICESession *CreateSilentICESession(const ICESessionConfig &, IICESessionDelegate *, int)
{
    return new CSilentICESession;
}

// Holds the global lock on a thread of its own from construction until destruction.
class CGlobalLockHeldElsewhere
{
public:
    CGlobalLockHeldElsewhere()
    {
        m_thread = std::thread([this] {
            KelvoNetworkingGlobalLock lock("fuzz holder");
            std::unique_lock<std::mutex> l(m_mutex);
            m_bHeld = true;
            m_cv.notify_all();
            m_cv.wait(l, [this] { return m_bRelease; });
        });
        std::unique_lock<std::mutex> l(m_mutex);
        m_cv.wait(l, [this] { return m_bHeld; });
    }
    ~CGlobalLockHeldElsewhere()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_bRelease = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bHeld = false, m_bRelease = false;
    std::thread m_thread;
};

// One pair; a broken one is closed and destroyed once a new one is made.
struct ICESet
{
    P2PPair m_pair;
    HKelvoNetConnection m_hAlice = k_HKelvoNetConnection_Invalid;
    CKelvoNetworkConnectionP2P *m_pAlice = nullptr;
    CConnectionTransportP2PICE_WebRTC *m_pTransport = nullptr;

    ICESet(CCryptoTestUtils &utils, const std::map<std::string, std::string> &manifest)
    {
        char szErr[1024] = {};
        for (auto [ppSockets, pszLeaf] : {std::make_pair(&m_pair.m_pAlice, "alice"), std::make_pair(&m_pair.m_pBob, "bob")}) {
            *ppSockets = new CP2PTestSockets(&utils);
            if (!(*ppSockets)->BInitLowLevelAndRegister(szErr) || !BSetTestPKILeaf(**ppSockets, manifest, pszLeaf, szErr))
                Fail(szErr);
        }
        m_pair.JoinThroughPump();
        m_hAlice = m_pair.AliceConnects();
        // Steps of the test clock until alice is in FindingRoute (at most 600 ms of it).
        for (int i = 0; i < 60 && P2PPair::State(m_hAlice) != k_EKelvoNetworkingConnectionState_FindingRoute; ++i)
            m_pair.m_pump.Run(10000);
        KelvoNetworkingGlobalLock lock("fuzz");
        ConnectionScopeLock connLock;
        CKelvoNetworkConnectionBase *p = GetConnectionByHandle(m_hAlice, connLock);
        m_pAlice = p ? p->GetP2PConnection() : nullptr;
        if (!m_pAlice || m_pAlice->GetState() != k_EKelvoNetworkingConnectionState_FindingRoute)
            Fail("alice did not reach FindingRoute: state " + std::to_string(P2PPair::State(m_hAlice)) + " bob " +
                 std::to_string(P2PPair::State(m_pair.BobsConnection())) + " signals " + std::to_string(m_pair.m_pump.m_vecSent.size()));
        m_pTransport = dynamic_cast<CConnectionTransportP2PICE_WebRTC *>(m_pAlice->m_pTransportICE);
        if (!m_pTransport)
            Fail("alice has no module transport");
    }
    // Whether alice is as she was made. Global lock held.
    bool BIntact() const
    {
        return m_pAlice->GetState() == k_EKelvoNetworkingConnectionState_FindingRoute &&
               m_pAlice->m_pTransportICE == m_pTransport;
    }
    // The pair goes. Outside the global lock.
    void Destroy()
    {
        m_pair.m_pAlice->CloseConnection(m_hAlice, 0, nullptr, false);
        m_pair.m_pAlice->Destroy();
        m_pair.m_pBob->Destroy();
        KelvoNetworkingGlobalLock lock("fuzz");
        CKelvoNetworkConnectionBase::ProcessDeferredDeletes();
    }
};

struct Harness
{
    CCryptoTestUtils m_utils;
    std::map<std::string, std::string> m_manifest;
    std::unique_ptr<ICESet> m_pSet;

    Harness()
    {
        char szErr[1024] = {};
        m_manifest = ReadPKIManifest(KNL_PKI_DIR);
        InstallTestClockAtNow();
        KelvoNetworkingSockets_SetManualPollMode(true);
        SetAssertHookForTesting(OnAssert);
        InternalSetDebugOutputFunction(0, nullptr);
        if (!BTrustTestPKI(m_manifest, szErr))
            Fail(szErr);
        g_pfnQRNPingDataReadyForRouting = [] { return true; };
        // Both ends agree on the NULL cipher, so the datagrams the input holds are the plaintext.
        int32 v = 3;
        SetConfigValue(k_EKelvoNetworkingConfig_Unencrypted, k_EKelvoNetworkingConfigScope_Global, 0,
                       k_EKelvoNetworkingConfigType_Int32, &v);
        // The accepting end takes its ICE options from the global values: the module, on.
        v = 2;
        for (EKelvoNetworkingConfigValue e : {k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable,
                                              k_EKelvoNetworkingConfig_P2P_Transport_ICE_Implementation})
            SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_Int32, &v);
        KelvoNetworkingGlobalLock lock("fuzz");
        g_pICESessionFactory = reinterpret_cast<IKelvoNetworkingICESessionFactory *>(&CreateSilentICESession);
    }
    // An intact set (made again when the last input broke it); the new one is made before the
    // old one goes, so the low-level support stays up.
    ICESet &Set()
    {
        std::unique_ptr<ICESet> pOld;
        if (m_pSet) {
            KelvoNetworkingGlobalLock lock("fuzz");
            if (!m_pSet->BIntact())
                pOld = std::move(m_pSet);
        }
        if (!m_pSet)
            m_pSet = std::make_unique<ICESet>(m_utils, m_manifest);
        if (pOld)
            pOld->Destroy();
        return *m_pSet;
    }
};

Harness &Get()
{
    static Harness *s_pHarness = new Harness; // lives until the process ends
    return *s_pHarness;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    if (cbData < 1 || cbData > 16384)
        return 0;
    ICESet &set = Get().Set();
    std::vector<std::string> vecDatagrams;
    for (size_t i = 1; i + 2 <= cbData && vecDatagrams.size() < size_t(k_nMaxDatagrams);) {
        const size_t cb = std::min(size_t(pData[i]) << 8 | pData[i + 1], cbData - i - 2);
        vecDatagrams.emplace_back(reinterpret_cast<const char *>(pData + i + 2), cb);
        i += 2 + cb;
    }
    if (vecDatagrams.empty())
        return 0;
    if (pData[0] & 1) {
        KelvoNetworkingGlobalLock lock("fuzz");
        ConnectionScopeLock connLock(set.m_pAlice->GetLock());
        for (std::string &s : vecDatagrams)
            AimUDPDataPacket(s, *set.m_pAlice);
    }
    // The module's thread is this one; the lock is held elsewhere for all but the last.
    {
        CGlobalLockHeldElsewhere held;
        for (size_t i = 0; i + 1 < vecDatagrams.size(); ++i)
            set.m_pTransport->OnData(vecDatagrams[i].data(), int(vecDatagrams[i].size()));
    }
    // A datagram of a size the glue takes, arriving with the lock free while the transport is
    // still the connection's, drains the whole queue first.
    const size_t cbLast = vecDatagrams.back().size();
    bool bDrains = cbLast > 0 && cbLast <= size_t(k_cbUDPMaxPacket);
    {
        KelvoNetworkingGlobalLock lock("fuzz");
        ConnectionScopeLock connLock(set.m_pAlice->GetLock());
        bDrains = bDrains && set.m_pAlice->m_pTransportICE == set.m_pTransport;
    }
    set.m_pTransport->OnData(vecDatagrams.back().data(), int(cbLast));
    if (bDrains && set.m_pTransport->QueuedBytesForTest() != 0)
        abort();
    KelvoNetworkingMessage_t *pMsg = nullptr;
    while (set.m_pair.m_pAlice->ReceiveMessagesOnConnection(set.m_hAlice, &pMsg, 1) == 1)
        pMsg->Release();
    AdvanceTestClockAndPoll(1000);
    return 0;
}
