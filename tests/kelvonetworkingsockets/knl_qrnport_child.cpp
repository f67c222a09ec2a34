// Child process of the QRN_CLIENT_PORT test: the first utils object of a fresh process reads the
// variable; prints the resulting QRNClient_SingleSocket value and what a relay-network reference
// then opens ("none", "ephemeral" or the bound port, from getsockname), as
// "config=N socket=S".
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <string>

#include "common/web/webrequestmanager.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"

using namespace KelvoNetworkingSocketsLib;

int main()
{
    KelvoNetworkingSockets_SetManualPollMode(true);
    // The fetch the reference starts goes only to loopback's discard port (refused), for either
    // realm's host (the third attempt asks the other realm's).
    SetWebAPIHost(k_EWebAPIHostPublic, "127.0.0.1:9");
    SetWebAPIHost(k_EWebAPIHostChina, "127.0.0.1:9");
    auto *pUtils = new CKelvoNetworkingUtilsStreamingClient;
    std::string strSocket = "none";
    int nConfig;
    {
        KelvoNetworkingGlobalLock lock("child");
        nConfig = GlobalConfig::QRNClient_SingleSocket.Get();
        g_nPlatformUniverse = 1;
        char szErr[1024] = {};
        if (!pUtils->BAddRelayNetworkRef(szErr)) {
            printf("error=%s\n", szErr);
            return 1;
        }
        if (s_pSharedSocket) {
            sockaddr_in6 sin6 = {};
            socklen_t cb = sizeof(sin6);
            if (getsockname(RawSocketDescriptor(s_pSharedSocket->GetRawSock()), reinterpret_cast<sockaddr *>(&sin6), &cb) != 0)
                return 2;
            const int nPort = ntohs(sin6.sin6_port);
            strSocket = nConfig >= 1025 ? std::to_string(nPort) : (nPort != 0 ? "ephemeral" : "unbound");
        }
        ReleaseRelayNetworkRef();
    }
    delete pUtils;
    printf("config=%d socket=%s\n", nConfig, strSocket.c_str());
    return 0;
}
