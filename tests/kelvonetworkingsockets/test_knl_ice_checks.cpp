// The own ICE session's connectivity checks on scripted peers and between two sessions: the
// shared pair priority, release of frozen pairs by foundation, what an incoming check teaches
// (remote ufrag, peer-reflexive candidates), nomination and selection, and the checks a keyed
// session refuses.
#include <gtest/gtest.h>

#include "kbase/testclock.h"
#include "knl_ice_fixture.h"

using namespace KelvoNetworkingSocketsLib;
using namespace knlicetest;

TEST(KnlIceChecks, BothEndsComputeTheSamePairPriority)
{
    const uint32 L1 = 2130706431u, L2 = 16777215u;
    const uint64 nExpected = (uint64(1) << 32) * L2 + 2 * uint64(L1) + (L2 > L1 ? 1 : 0);
    EXPECT_EQ(ICEPairPriority(L1, L2, true), nExpected) << "controlling end";
    EXPECT_EQ(ICEPairPriority(L2, L1, false), nExpected) << "controlled end";
    EXPECT_EQ(ICEPairPriority(L2, L1, true), ICEPairPriority(L1, L2, false));
    EXPECT_EQ(ICEPairPriority(L2, L1, true) & 1, 1u);
}

namespace {

class KnlIceChecksScripted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCrypto::Init();
        knltest::InstallTestClockAtNow();
        m_session.m_sLocalUsername = "lufrag";
        m_pIf = m_session.AddInterface(new CRecordingSocket(&m_log), ParseAddr("10.0.1.2:50000"));
        m_pIf->m_nLocalPreference = 65535;
    }
    void AddRemote(const char *pszAddr, uint32 nPriority, const char *pszFoundation)
    {
        ICERemoteCandidate c;
        c.m_nKind = k_EICECandidateKind_Host;
        c.m_addr = ParseAddr(pszAddr);
        c.m_nPriority = nPriority;
        c.m_sFoundation = pszFoundation;
        m_session.AddRemoteCandidate(c);
    }
    void Think() { ThinkAndRunDue(m_session); }
    ICECandidatePair *PairTo(const char *pszAddr)
    {
        for (ICECandidatePair *p : m_session.m_vecPairs)
            if (p->m_remote.m_addr.BEqual(ParseAddr(pszAddr)))
                return p;
        return nullptr;
    }
    // Answers the check of that pair (success or error), keyed with the remote password.
    void AnswerCheck(ICECandidatePair *pPair, uint16 nType)
    {
        ASSERT_NE(pPair->m_pCheckRequest, nullptr);
        uint8 rgubMsg[k_cbSTUNMaxMessage];
        int cb = BuildSTUNMessage(rgubMsg, sizeof(rgubMsg), nType, k_nSTUNBuild_IntegritySHA1,
                                  pPair->m_pCheckRequest->m_rgubTransactionID, m_pIf->m_addrLocal,
                                  (const uint8 *)"rpass", 5, nullptr, 0);
        DeliverTo(m_session, m_pIf, rgubMsg, cb, pPair->m_remote.m_addr);
        RunDueThinkers();
    }
    // A Binding request to us from pszFrom with the given attributes, keyed with pszKey.
    void IncomingCheck(const char *pszFrom, std::vector<STUNAttribute> attrs, const char *pszKey)
    {
        uint8 rgubID[k_cbSTUNTransactionID];
        CCrypto::FillRandomBytes(rgubID, sizeof(rgubID));
        uint8 rgubMsg[k_cbSTUNMaxMessage];
        int cb = BuildSTUNMessage(rgubMsg, sizeof(rgubMsg), k_nSTUN_BindingRequest,
                                  k_nSTUNBuild_IntegritySHA1 | k_nSTUNBuild_NoAddress, rgubID, CIPAndPort(),
                                  (const uint8 *)pszKey, pszKey ? int(strlen(pszKey)) : 0, attrs.data(), int(attrs.size()));
        DeliverTo(m_session, m_pIf, rgubMsg, cb, ParseAddr(pszFrom));
        RunDueThinkers();
    }
    size_t ResponsesSent() const
    {
        size_t n = 0;
        for (const CSentDatagram &d : m_log.m_vecSends)
            n += d.m_vecBytes.size() > 1 && d.m_vecBytes[0] == 0x01 && d.m_vecBytes[1] == 0x01;
        return n;
    }

    CSendLog m_log;
    CRecordingCallbacks m_callbacks;
    CKelvoNetworkingICESession m_session{&m_callbacks};
    ICELocalInterface *m_pIf = nullptr;
};

const STUNAttribute k_useCandidate{k_nSTUNAttr_UseCandidate, 0, nullptr};

STUNAttribute UserAttr(const char *psz) { return STUNAttribute{k_nSTUNAttr_Username, uint32(strlen(psz)), (const uint8 *)psz}; }

} // namespace

TEST_F(KnlIceChecksScripted, FrozenPairsReleaseByFoundation)
{
    m_session.m_nRole = 1; // controlled: a success nominates nothing, so no triggered check comes between
    AddRemote("10.0.2.2:1000", 300, "A");
    AddRemote("10.0.2.3:1000", 200, "a"); // the same foundation, compared without case
    AddRemote("10.0.2.4:1000", 100, "B");
    m_session.SetRemotePassword("rpass");
    Think();
    ICECandidatePair *p1 = PairTo("10.0.2.2:1000"), *p2 = PairTo("10.0.2.3:1000"), *p3 = PairTo("10.0.2.4:1000");
    ASSERT_TRUE(p1 && p2 && p3);
    EXPECT_EQ(p1->m_nState, kICECandidatePairState_InProgress);
    EXPECT_EQ(p2->m_nState, kICECandidatePairState_Frozen);
    EXPECT_EQ(p3->m_nState, kICECandidatePairState_Waiting);
    Think();
    EXPECT_EQ(p3->m_nState, kICECandidatePairState_InProgress);
    Think();
    EXPECT_EQ(p2->m_nState, kICECandidatePairState_Frozen) << "blocked while A is in progress";
    AnswerCheck(p1, k_nSTUN_BindingSuccess);
    EXPECT_EQ(p1->m_nState, kICECandidatePairState_Succeeded);
    EXPECT_GE(p1->m_msRTT, 1);
    Think();
    EXPECT_EQ(p2->m_nState, kICECandidatePairState_InProgress);
}

TEST_F(KnlIceChecksScripted, CheckCarriesUsernamePriorityRoleAndIntegrity)
{
    m_session.SetRemoteUsername("rufrag");
    AddRemote("10.0.2.2:1000", 300, "A");
    m_session.SetRemotePassword("rpass");
    Think();
    const std::vector<uint8> &m = m_log.m_vecSends.back().m_vecBytes;
    std::vector<STUNAttribute> attrs;
    ASSERT_TRUE(ParseSTUNAttributes(m.data(), int(m.size()), (const uint8 *)"rpass", 5, attrs));
    ASSERT_GE(attrs.size(), 5u);
    EXPECT_EQ(std::string((const char *)attrs[0].m_pValue, attrs[0].m_cbLength), "rufrag:lufrag");
    EXPECT_EQ(attrs[1].m_nType, uint32(k_nSTUNAttr_Priority));
    const uint8 *p = attrs[1].m_pValue;
    EXPECT_EQ((uint32(p[0]) << 24) | (uint32(p[1]) << 16) | (uint32(p[2]) << 8) | p[3], (110u << 24) + (65535u << 8) + 255);
    EXPECT_EQ(attrs[2].m_nType, uint32(k_nSTUNAttr_IceControlling));
    EXPECT_EQ(attrs[3].m_nType, uint32(k_nSTUNAttr_MessageIntegrity));
    EXPECT_EQ(RunPythonSTUNCheck(m.data(), int(m.size()), "rpass"), "ok");
}

TEST_F(KnlIceChecksScripted, ErrorAnswerFailsThePair)
{
    AddRemote("10.0.2.2:1000", 300, "A");
    m_session.SetRemotePassword("rpass");
    Think();
    ICECandidatePair *p1 = PairTo("10.0.2.2:1000");
    AnswerCheck(p1, k_nSTUN_BindingError);
    EXPECT_EQ(p1->m_nState, kICECandidatePairState_Failed);
    EXPECT_TRUE(m_callbacks.m_vecSelected.empty());
}

TEST_F(KnlIceChecksScripted, ControllingNominatesTheFirstSucceededPairAndSelectsIt)
{
    AddRemote("10.0.2.2:1000", 300, "A");
    m_session.SetRemotePassword("rpass");
    Think();
    ICECandidatePair *p1 = PairTo("10.0.2.2:1000");
    AnswerCheck(p1, k_nSTUN_BindingSuccess);
    EXPECT_TRUE(p1->m_bNominated);
    Think(); // the triggered check with USE-CANDIDATE
    const std::vector<uint8> &m = m_log.m_vecSends.back().m_vecBytes;
    std::vector<STUNAttribute> attrs;
    ParseSTUNAttributes(m.data(), int(m.size()), (const uint8 *)"rpass", 5, attrs);
    bool bUse = false;
    for (const STUNAttribute &a : attrs)
        bUse |= a.m_nType == k_nSTUNAttr_UseCandidate;
    EXPECT_TRUE(bUse);
    AnswerCheck(p1, k_nSTUN_BindingSuccess);
    ASSERT_EQ(m_callbacks.m_vecSelected.size(), 1u);
    EXPECT_TRUE(m_callbacks.m_vecSelected[0].BEqual(ParseAddr("10.0.2.2:1000")));
    EXPECT_GE(m_session.GetSelectedPairRTT(), 1);
    // Sending now goes over the pair.
    iovec_t chunk{"data", 4};
    {
        KelvoNetworkingGlobalLock lock("test");
        EXPECT_TRUE(m_session.SendPacket(1, &chunk, 4));
    }
    EXPECT_TRUE(m_log.m_vecSends.back().m_adrTo.BEqual(ParseAddr("10.0.2.2:1000")));
}

TEST_F(KnlIceChecksScripted, IncomingCheckTeachesUfragAndMakesPeerReflexivePair)
{
    m_session.m_sLocalPassword = "lpass";
    std::vector<STUNAttribute> attrs{UserAttr("lufrag:peerufrag")};
    IncomingCheck("203.0.113.77:6000", attrs, "lpass");
    EXPECT_EQ(m_session.m_sRemoteUsername, "peerufrag");
    EXPECT_EQ(ResponsesSent(), 1u);
    ASSERT_EQ(m_session.m_vecRemoteCandidates.size(), 1u);
    EXPECT_EQ(m_session.m_vecRemoteCandidates[0].m_nKind, k_EICECandidateKind_PeerReflexive);
    EXPECT_EQ(m_session.m_vecRemoteCandidates[0].m_sFoundation, "203.0.113.77:6000");
    ASSERT_NE(PairTo("203.0.113.77:6000"), nullptr);
    EXPECT_EQ(PairTo("203.0.113.77:6000")->m_nState, kICECandidatePairState_Waiting);
    // The answer verifies with our password and tells the peer its address.
    const std::vector<uint8> &m = m_log.m_vecSends.back().m_vecBytes;
    std::vector<STUNAttribute> answer;
    ASSERT_TRUE(ParseSTUNAttributes(m.data(), int(m.size()), (const uint8 *)"lpass", 5, answer));
    CIPAndPort mapped;
    ASSERT_TRUE(DecodeSTUNXorMappedAddress(answer[0], m.data() + 8, &mapped));
    EXPECT_TRUE(mapped.BEqual(ParseAddr("203.0.113.77:6000")));
    // A wrong user name is dropped without an answer.
    std::vector<STUNAttribute> wrong{UserAttr("other:peerufrag")};
    IncomingCheck("203.0.113.77:6000", wrong, "lpass");
    EXPECT_EQ(ResponsesSent(), 1u);
}

TEST_F(KnlIceChecksScripted, KeyedSessionDropsChecksWithoutIntegrityOrUsername)
{
    // Without a local password a bare request is answered...
    IncomingCheck("203.0.113.77:6000", {}, nullptr);
    EXPECT_EQ(ResponsesSent(), 1u);
    // ...with one, a request needs both USERNAME and a verified MESSAGE-INTEGRITY.
    m_session.m_sLocalPassword = "lpass";
    IncomingCheck("203.0.113.78:6000", {}, nullptr);
    IncomingCheck("203.0.113.78:6000", {UserAttr("lufrag:x")}, nullptr);
    IncomingCheck("203.0.113.78:6000", {}, "lpass");
    IncomingCheck("203.0.113.78:6000", {UserAttr("lufrag:x")}, "wrong");
    EXPECT_EQ(ResponsesSent(), 1u);
    IncomingCheck("203.0.113.78:6000", {UserAttr("lufrag:x")}, "lpass");
    EXPECT_EQ(ResponsesSent(), 2u);
}

TEST_F(KnlIceChecksScripted, PeerReflexiveCandidatesAreCapped)
{
    for (int i = 0; i < k_nICEMaxPeerReflexiveCandidates + 8; ++i) {
        std::string sFrom = "203.0.113.99:" + std::to_string(7000 + i);
        IncomingCheck(sFrom.c_str(), {}, nullptr);
    }
    EXPECT_EQ(m_session.m_vecRemoteCandidates.size(), size_t(k_nICEMaxPeerReflexiveCandidates));
    EXPECT_EQ(ResponsesSent(), size_t(k_nICEMaxPeerReflexiveCandidates + 8)) << "all are still answered";
}

TEST_F(KnlIceChecksScripted, ControlledUseCandidateOnSucceededPairSelectsAtOnceAndLowerNeverReplaces)
{
    m_session.m_nRole = 1;
    AddRemote("10.0.2.2:1000", 2000000000u, "A");
    AddRemote("10.0.2.3:1000", 1000, "B");
    m_session.SetRemotePassword("rpass");
    Think();
    Think();
    ICECandidatePair *pHigh = PairTo("10.0.2.2:1000"), *pLow = PairTo("10.0.2.3:1000");
    AnswerCheck(pHigh, k_nSTUN_BindingSuccess);
    AnswerCheck(pLow, k_nSTUN_BindingSuccess);
    EXPECT_TRUE(m_callbacks.m_vecSelected.empty()) << "controlled: success alone selects nothing";
    IncomingCheck("10.0.2.2:1000", {k_useCandidate}, nullptr);
    ASSERT_EQ(m_callbacks.m_vecSelected.size(), 1u);
    EXPECT_TRUE(m_callbacks.m_vecSelected[0].BEqual(ParseAddr("10.0.2.2:1000")));
    IncomingCheck("10.0.2.3:1000", {k_useCandidate}, nullptr);
    EXPECT_EQ(m_callbacks.m_vecSelected.size(), 1u) << "a lower-priority pair never replaces the selected one";
    EXPECT_EQ(m_session.m_pSelectedPair, pHigh);
}
