// The relay-ping tests' fixture: manual poll mode with one low-level reference, the library log
// captured line by line, one relay-access reference, configuration documents of small relay
// networks on 127.0.0.x addresses, ping replies made in the test, and the router stand-in
// tools/qrnrouter started with a script and read back through its JSON-lines log.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "kelvodatagram_messages_qrn.pb.h"
#include "kbase/randomstream.h"
#include "kelvonetworkingsockets/clientlib/connection/kelvonetworkingsockets_connections.h"
#include "kelvonetworkingsockets/clientlib/qrn/kelvodatagram_relaypings.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_popid.h"
#include "knl_assertlog.h"
#include "knl_routerstandin.h"
#include "knl_testsupport.h"
#include "tests/common/childprocess.h"

namespace knltest {

using namespace KelvoNetworkingSocketsLib;

// 32 bytes of hex: a well-formed X25519 public key.
constexpr char k_szRelayKeyHex[] = "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20";

struct TestPOP
{
    std::string m_strCode;
    std::string m_strIP;
    int m_nFirstPort;
    int m_nLastPort;
    int m_nTier = 0;
    bool m_bPingOnly = false;
};

inline std::string MakeDoc(const std::vector<TestPOP> &pops, int nRevision = 7, const std::string &strExtra = "")
{
    std::string s = "{\"revision\":" + std::to_string(nRevision) + ",\"relay_public_key\":\"" + k_szRelayKeyHex +
                    "\",\"pops\":{";
    for (size_t i = 0; i < pops.size(); ++i) {
        const TestPOP &p = pops[i];
        s += (i ? "," : "") + std::string("\"") + p.m_strCode + "\":{\"tier\":" + std::to_string(p.m_nTier) +
             (p.m_bPingOnly ? ",\"ping_only\":true" : "") + ",\"relays\":[{\"ipv4\":\"" + p.m_strIP +
             "\",\"port_range\":[" + std::to_string(p.m_nFirstPort) + "," + std::to_string(p.m_nLastPort) + "]}]}";
    }
    return s + "}" + (strExtra.empty() ? "" : "," + strExtra) + "}";
}

inline CIPAndPort Adr(const char *pszIP, uint16 usPort)
{
    CIPAddress a;
    a.BSetFromString(pszIP);
    return CIPAndPort(a, usPort);
}

inline KelvoNetworkingPOPID ID(const char *pszCode) { return CalculateKelvoNetworkingPOPIDFromString(pszCode); }

// A relay transport as the pinging core sees it: active or not, satisfied or needy, counting what
// it is told.
class CFakeTransport : public IRelayTransportForPings
{
public:
    bool m_bActive = true, m_bSatisfied = true;
    int m_nThinks = 0, m_nWakes = 0, m_nDowntimeWarnings = 0;
    uint32 m_unConnectionID = 77;
    int m_nKind = k_nRelayClientKind_P2P;
    ConnectionLock m_lock;
    bool BIsActive() const override { return m_bActive; }
    bool BHasRequiredSessions() const override { return m_bSatisfied; }
    uint32 LocalConnectionID() const override { return m_unConnectionID; }
    int ClientKind() const override { return m_nKind; }
    ConnectionLock &ConnectionLockForMessages() override { return m_lock; }
    int MigrationTargetServer() const override { return -1; }
    int ActiveSessionRank(const ClientRelaySession *) const override { return -1; }
    bool BSendSessionStatsForPing(ClientRelaySession *, int64, const char *) override { return false; }
    void ThinkSessions(int64) override { ++m_nThinks; }
    void StartMigration(int64) override {}
    void WakeConnection() override { ++m_nWakes; }
    void OnNetworkRevisionChanged() override {}
    void OnDowntimeWarning(RelayServer *) override { ++m_nDowntimeWarnings; }
    void DestroySessionLocked(ClientRelaySession *, const char *) override {}
    void OnRelayServerRemoved(RelayServer *, const char *) override {}
};

class CLogCapture
{
public:
    static std::vector<std::string> &Lines()
    {
        static std::vector<std::string> s_vec;
        return s_vec;
    }
    static std::mutex &Lock()
    {
        static std::mutex s_lock;
        return s_lock;
    }
    static void Handler(int, bool bFormat, const char *, int, const char *pszMsg, va_list ap)
    {
        char sz[4096];
        if (bFormat)
            vsnprintf(sz, sizeof(sz), pszMsg, ap);
        else
            snprintf(sz, sizeof(sz), "%s", pszMsg);
        std::lock_guard<std::mutex> lock(Lock());
        Lines().push_back(sz);
    }
    static void Clear()
    {
        std::lock_guard<std::mutex> lock(Lock());
        Lines().clear();
    }
    // The first line holding the text, or empty.
    static std::string Find(const std::string &strPart)
    {
        std::lock_guard<std::mutex> lock(Lock());
        for (const std::string &s : Lines())
            if (s.find(strPart) != std::string::npos)
                return s;
        return "";
    }
    static bool BSaw(const std::string &strPart) { return !Find(strPart).empty(); }
    static int Count(const std::string &strPart)
    {
        std::lock_guard<std::mutex> lock(Lock());
        int n = 0;
        for (const std::string &s : Lines())
            n += s.find(strPart) != std::string::npos;
        return n;
    }
};

class RelayPingsTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        KelvoNetworkingSockets_SetManualPollMode(true);
        s_pLowLevel = new CLowLevelRef;
        ASSERT_TRUE(s_pLowLevel->BOK()) << s_pLowLevel->Error();
    }
    static void TearDownTestSuite()
    {
        delete s_pLowLevel;
        s_pLowLevel = nullptr;
        KelvoNetworkingSockets_SetManualPollMode(false);
    }

    void SetUp() override
    {
        m_pLock = new KelvoNetworkingGlobalLock("test");
        CLogCapture::Clear();
        SetSpewHandler(k_ESpewLevel_Everything, CLogCapture::Handler);
        GlobalConfig::LogLevel_QRNRelayPings.Set(k_ESpewLevel_Everything);
        s_nQRNNetworkRefCount = 1;
        RandomSeed(1234);
        ResetRateLimitedWarningsForTest();
    }
    void TearDown() override
    {
        g_vecRelayTransportsForPings.clear();
        ResetRelayPingStateForTest();
        s_nQRNNetworkRefCount = 0;
        GlobalConfig::LogLevel_QRNRelayPings.ResetToDefault();
        GlobalConfig::QRNClient_ForceProxyAddr.ResetToDefault();
        GlobalConfig::QRNClient_ForceRelayCluster.ResetToDefault();
        GlobalConfig::QRNClient_FakeClusterPing.ResetToDefault();
        GlobalConfig::QRNClient_MinPingsBeforePingAccurate.ResetToDefault();
        g_usecDowntimeWarningLifetime = 180000000;
        SetSpewHandler(k_ESpewLevel_Warning, DefaultSpewHandler);
        delete m_pLock;
        m_pLock = nullptr;
    }

    // Applies the document as a fetched configuration would be: parse, OK, rebuild.
    void ApplyDoc(const std::string &strDoc)
    {
        char szErr[k_cchNetworkConfigError] = {};
        ASSERT_EQ(g_KelvoDatagramNetwork.SetFromJSON(strDoc.data(), strDoc.size(), szErr), 1) << szErr;
        g_eAvailNetworkConfig = k_EKelvoNetworkingAvailability_OK;
        NetworkScopeLock lock(g_lockNetworkAndCachedRoutes);
        RebuildClusterData();
    }
    SharedClusterData &Cluster(const char *pszCode)
    {
        SharedClusterData *p = FindClusterByPOPID(ID(pszCode));
        EXPECT_NE(p, nullptr) << pszCode;
        static SharedClusterData s_dummy(-1);
        return p ? *p : s_dummy;
    }
    RelayServer *Router(const char *pszIP, uint16 usPort, const char *pszCode)
    {
        int idx = FindOrCreateRelayServer(Adr(pszIP, usPort), &Cluster(pszCode));
        return idx >= 0 ? g_mapRelayServersByAddr[idx] : nullptr;
    }
    static bool BRouterAt(const char *pszIP, uint16 usPort) { return g_mapRelayServersByAddr.Find(Adr(pszIP, usPort)) >= 0; }

    // A reply to the router's cookie echoing ts, arriving at usecNow.
    static CMsgKelvoDatagramRouterPingReply Reply(const RelayServer &server, uint32 unTimestamp)
    {
        CMsgKelvoDatagramRouterPingReply m;
        m.set_client_cookie(server.m_unClientCookie);
        m.set_client_timestamp(unTimestamp);
        return m;
    }
    static void Deliver(RelayServer &server, const CMsgKelvoDatagramRouterPingReply &m, int64 usecNow)
    {
        RecvPktInfo_t info{};
        info.m_usecNow = usecNow;
        info.m_adrFrom = server.m_adr;
        info.m_tos = 0xFF;
        server.ProcessRouterPingReply(m, info);
    }
    // A reply measuring nMs, received at usecNow.
    static void DeliverPing(RelayServer &server, int nMs, int64 usecNow, CMsgKelvoDatagramRouterPingReply m = {})
    {
        m.set_client_cookie(server.m_unClientCookie);
        m.set_client_timestamp(uint32(uint64(usecNow - int64(nMs) * 1000)));
        Deliver(server, m, usecNow);
    }
    // A reply naming one alternate address, then that alternate's router. Null: it was not made.
    static RelayServer *StartAlternate(RelayServer &primary, const char *pszIP, uint16 usPort, int64 usecNow)
    {
        CMsgKelvoDatagramRouterPingReply m;
        auto *a = m.add_alt_addresses();
        a->set_ipv4(Adr(pszIP, 0).GetIPv4());
        a->set_port(usPort);
        a->set_id("x");
        DeliverPing(primary, 10, usecNow, m);
        int idx = primary.FindAltAddress(Adr(pszIP, usPort));
        return idx < 0 ? nullptr : primary.EnsureAltTransport(idx, usecNow);
    }
    // The cluster as if measured: established, with samples of nPing and this many replies.
    static void FakeMeasured(SharedClusterData &c, int nPing, int nReplies, int64 usecNow)
    {
        c.m_nAvail = 1;
        c.m_ping.Reset();
        for (int i = 0; i < 3; ++i)
            c.m_ping.ReceivedPing(nPing, usecNow + i * 200000);
        c.m_nRepliesThisMeasurement = nReplies;
        c.m_nPingsSentThisMeasurement = 100;
        if (s_usecWhenGotFirstRelayPingReply == 0)
            s_usecWhenGotFirstRelayPingReply = usecNow;
        s_bCachedDataCenterRoutesValid = false;
    }

    static CLowLevelRef *s_pLowLevel;
    KelvoNetworkingGlobalLock *m_pLock = nullptr;
};

// A temporary folder removed at the end.
class CTempDir
{
public:
    CTempDir()
    {
        const char *pszTmp = getenv("TMPDIR");
        std::string s = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/kl-relaypings-XXXXXX";
        if (mkdtemp(s.data()))
            m_strPath = s;
    }
    ~CTempDir()
    {
        if (!m_strPath.empty() && system(("rm -rf '" + m_strPath + "'").c_str()) != 0)
            ADD_FAILURE() << "could not remove " << m_strPath;
    }
    std::string m_strPath;
};

} // namespace knltest
