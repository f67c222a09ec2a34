// knlecho: an echo program on the networking library's public API. With --pair it makes an
// in-process socket pair, sends every line of standard input from the first end and prints
// each message as the second end received it ("<message number> <text>"), after one line per
// end with its description and connection-information flags.
//
// Exit status: 0 when every line arrived, 1 on a library failure, 2 on bad arguments.
#include <cstdio>
#include <cstring>
#include <string>

#include "knl_testconnection.h"

using namespace KelvoNetworkingSocketsLib;

namespace {

// Lines longer than this are sent in pieces of this size.
constexpr size_t k_cchMaxLine = 4096;
constexpr int k_nReceiveBatch = 16;

// No relay client here: the tests' sockets and utilities objects (identity ::1) serve.
using CEchoUtils = knltest::CTestNetworkingUtils;
using CEchoSockets = knltest::CTestSockets;

void PrintEnd(CEchoSockets &sockets, int nEnd, HKelvoNetConnection h)
{
    KelvoNetConnectionInfo_t info;
    if (sockets.GetConnectionInfo(h, &info))
        std::printf("end %d: %s, flags %d\n", nEnd, info.m_szConnectionDescription, info.m_nFlags);
}

// Receives and prints what has arrived on h; the count.
int DrainAndPrint(CEchoSockets &sockets, HKelvoNetConnection h)
{
    int nTotal = 0;
    for (;;) {
        KelvoNetworkingMessage_t *msgs[k_nReceiveBatch];
        const int n = sockets.ReceiveMessagesOnConnection(h, msgs, k_nReceiveBatch);
        for (int i = 0; i < n; ++i) {
            std::printf("%lld %.*s\n", (long long)msgs[i]->m_nMessageNumber, int(msgs[i]->m_cbSize),
                        static_cast<const char *>(msgs[i]->m_pPayload));
            msgs[i]->Release();
        }
        nTotal += n > 0 ? n : 0;
        if (n < k_nReceiveBatch)
            return nTotal;
    }
}

int RunPair()
{
    CEchoUtils utils;
    auto *pSockets = new CEchoSockets(&utils);
    char errMsg[1024] = {};
    if (!pSockets->BInitLowLevelAndRegister(errMsg)) {
        std::fprintf(stderr, "knlecho: %s\n", errMsg);
        return 1;
    }
    HKelvoNetConnection hSend = 0, hRecv = 0;
    if (!pSockets->CreateSocketPair(&hSend, &hRecv, false, nullptr, nullptr)) {
        std::fprintf(stderr, "knlecho: cannot create the socket pair\n");
        pSockets->Destroy();
        return 1;
    }
    PrintEnd(*pSockets, 1, hSend);
    PrintEnd(*pSockets, 2, hRecv);
    int nSent = 0, nReceived = 0;
    char line[k_cchMaxLine];
    while (std::fgets(line, sizeof(line), stdin)) {
        size_t cch = std::strlen(line);
        if (cch > 0 && line[cch - 1] == '\n')
            --cch;
        if (pSockets->SendMessageToConnection(hSend, line, uint32(cch), k_nKelvoNetworkingSend_Reliable, nullptr) !=
            k_EResultOK) {
            std::fprintf(stderr, "knlecho: send failed\n");
            break;
        }
        ++nSent;
        nReceived += DrainAndPrint(*pSockets, hRecv);
    }
    nReceived += DrainAndPrint(*pSockets, hRecv);
    pSockets->CloseConnection(hSend, 0, nullptr, false);
    pSockets->CloseConnection(hRecv, 0, nullptr, false);
    pSockets->Destroy();
    std::fflush(stdout);
    return nReceived == nSent ? 0 : 1;
}

} // namespace

// The P2P and relay-transport modes (knlecho_p2p.cpp).
int RunP2P(int argc, char **argv);

int main(int argc, char **argv)
{
    if (argc >= 2 && (std::strncmp(argv[1], "--p2p-", 6) == 0 || std::strcmp(argv[1], "--qrn-transport") == 0))
        return RunP2P(argc, argv);
    if (argc != 2 || std::strcmp(argv[1], "--pair") != 0) {
        std::fprintf(stderr, "usage: knlecho --pair  (lines of standard input go through an in-process pair)\n");
        return 2;
    }
    return RunPair();
}
