// The streaming client's own relay-capable objects in a relay test: started with a relay network
// document and a test-PKI client certificate (the universe comes from it), and ended with the
// fixture's stand-in relay-network reference put back. For tests on RelayPingsTest.
#pragma once

#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "knl_relaypings_fixture.h"
#include "knl_testpki.h"

namespace knltest {

// The streaming client's sockets and utilities objects with the document applied and the test
// PKI's client certificate set (the universe is deduced from it). The relay-access reference is
// left to the first utilities call. Null: a step failed (reported), and StopClient cleans up.
inline CKelvoNetworkingUtilsQRN *StartClientWithCertificate(const std::string &strDoc, const char *pszLeaf = "client5000")
{
    s_nQRNNetworkRefCount = 0; // the fixture's stand-in reference: this test takes a real one
    char szErr[1024] = {};
    EXPECT_TRUE(KelvoDatagramClient_Init(szErr)) << szErr;
    CKelvoNetworkingSocketsQRN *pSockets = GetKelvoNetworkingSocketsClient();
    CKelvoNetworkingUtilsQRN *pUtils = GetKelvoNetworkingUtils();
    if (!pSockets || !pUtils)
        return nullptr;
    EXPECT_TRUE(pUtils->SetNetworkConfigText(strDoc.data(), strDoc.size(), szErr)) << szErr;
    CTestPKI::ResetStoreWithRoot();
    EXPECT_TRUE(CTestPKI::AddCerts({ "d_root" }));
    const std::string blob = CTestPKI::Get().BlobBytes(pszLeaf);
    if (!pSockets->SetCertificate(blob.data(), int(blob.size()), szErr)) {
        ADD_FAILURE() << szErr;
        return nullptr;
    }
    EXPECT_NE(g_nPlatformUniverse, 0);
    EXPECT_EQ(g_eAvailNetworkConfig, k_EKelvoNetworkingAvailability_OK);
    return pUtils;
}

// Ends the client objects (the relay-access reference goes with the utilities object) and puts
// the fixture's stand-in reference back.
inline void StopClient()
{
    KelvoDatagramClient_Kill();
    EXPECT_EQ(s_nQRNNetworkRefCount, 0);
    EXPECT_EQ(s_pClientThinker, nullptr);
    g_nPlatformUniverse = 0;
    CertStore_Clear();
    CertStore_SetHardcodedRootKey(nullptr);
    s_nQRNNetworkRefCount = 1;
}

} // namespace knltest
