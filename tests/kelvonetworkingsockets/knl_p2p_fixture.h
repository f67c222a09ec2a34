// A fixture for P2P connections in one process: sockets objects with the test PKI's leaf
// certificates (identities str:alice, str:bob...) joined through the signal pump of
// knl_p2p_pair.h, and the test clock.
#pragma once

#include <gtest/gtest.h>

#include "knl_cryptofixture.h"
#include "knl_p2p_pair.h"

namespace knltest {

class P2PFixture : public CryptoFixture, public P2PPair
{
protected:
    void SetUp() override
    {
        CryptoFixture::SetUp();
        CTestSignaling::Refuse() = false;
        g_pfnQRNPingDataReadyForRouting = [] { return true; };
        m_pAlice = SocketsWithCert("alice");
        m_pBob = SocketsWithCert("bob");
        JoinThroughPump();
        SetGlobalInt32(k_EKelvoNetworkingConfig_LogLevel_P2PRendezvous, 7);
    }
    void TearDown() override
    {
        g_pfnQRNPingDataReadyForRouting = nullptr;
        SetGlobalInt32(k_EKelvoNetworkingConfig_LogLevel_P2PRendezvous, 4);
        CryptoFixture::TearDown();
        KelvoNetworkingGlobalLock lock("test");
        CKelvoNetworkConnectionBase::ProcessDeferredDeletes();
    }
    static void SetGlobalInt32(EKelvoNetworkingConfigValue e, int32 v)
    {
        SetConfigValue(e, k_EKelvoNetworkingConfigScope_Global, 0, k_EKelvoNetworkingConfigType_Int32, &v);
    }
    CP2PTestSockets *NewP2PSockets() { return NewSocketsOf<CP2PTestSockets>(); }
    CP2PTestSockets *SocketsWithCert(const char *pszLeaf)
    {
        CP2PTestSockets *p = NewP2PSockets();
        const std::string blob = PKI().BlobBytes(pszLeaf);
        char err[1024] = {};
        EXPECT_TRUE(p->SetCertificate(blob.data(), int(blob.size()), err)) << err;
        return p;
    }
    static KelvoNetworkingIdentity Identity(const char *psz)
    {
        KelvoNetworkingIdentity id;
        EXPECT_TRUE(id.ParseString(psz));
        return id;
    }
};

} // namespace knltest
