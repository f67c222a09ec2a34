// knlecho's ICE options for its P2P modes, and the echo of a P2P connection once it is
// Connected:
//
//   --ice-impl N       P2P_Transport_ICE_Implementation (1 the library's own ICE, 2 the module)
//   --ice-enable MASK  P2P_Transport_ICE_Enable (decimal or 0x hex; default 0x7fffffff with
//                      --ice-impl)
//   --stun LIST        P2P_STUN_ServerList
//   --ice-module PATH  loads the ICE module from that absolute path (through the library's
//                      module loader) and makes it the process's ICE session factory
//   --timeout-initial MS  TimeoutInitial (how long connecting may take; loaded test machines)
//   --echo N           the connecting end sends N reliable numbered messages once Connected;
//                      the accepting end sends every message back; the connecting end prints
//                      "echoed N" when all came back intact, in order ("echo mismatch at I" on
//                      the first one that did not)
//
// The options go on the connection (connecting end) or the listen socket (accepting end).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "knlecho_ice.h"

#include "kelvonetworkingsockets/clientlib/api/ckelvonetworkingutilsqrn.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"

namespace {

constexpr int k_cbEchoMessage = 64;
constexpr int k_nEchoReceiveBatch = 64;
// Messages in flight at once (the send buffer holds them all).
constexpr int k_nEchoWindow = 256;

KelvoNetworkingConfigOption_t IntOption(EKelvoNetworkingConfigValue e, int32 n)
{
    KelvoNetworkingConfigOption_t opt;
    opt.m_eValue = e;
    opt.m_eDataType = k_EKelvoNetworkingConfigType_Int32;
    opt.m_val.m_int32 = n;
    return opt;
}

void FillEchoMessage(int i, char (&buf)[k_cbEchoMessage])
{
    std::memset(buf, 'a' + i % 26, sizeof(buf));
    std::snprintf(buf, sizeof(buf), "%d", i);
}

} // namespace

bool KnlEchoICEOptions::BParse(int argc, char **argv, int &i)
{
    const std::string a = argv[i];
    if (i + 1 >= argc)
        return false;
    if (a == "--ice-impl") {
        m_nImplementation = std::atoi(argv[++i]);
        return true;
    }
    if (a == "--ice-enable") {
        m_nEnable = int32(std::strtol(argv[++i], nullptr, 0));
        return true;
    }
    if (a == "--ice-module") {
        m_sModule = argv[++i];
        return true;
    }
    if (a == "--stun") {
        m_sSTUN = argv[++i];
        return true;
    }
    if (a == "--timeout-initial") {
        m_nTimeoutInitialMS = std::atoi(argv[++i]);
        return m_nTimeoutInitialMS > 0;
    }
    if (a == "--echo") {
        m_nEcho = std::atoi(argv[++i]);
        return m_nEcho >= 0;
    }
    return false;
}

bool KnlEchoICEOptions::BInstallModule() const
{
    using namespace KelvoNetworkingSocketsLib;
    if (m_sModule.empty())
        return true;
    void *pfn = LoadLibraryModuleExport(m_sModule.c_str(), k_pszWebRTCICEFactoryExport);
    if (!pfn)
        return false;
    KelvoNetworkingGlobalLock lock("knlecho module");
    g_pICESessionFactory = reinterpret_cast<IKelvoNetworkingICESessionFactory *>(pfn);
    return true;
}

std::vector<KelvoNetworkingConfigOption_t> KnlEchoICEOptions::Options() const
{
    std::vector<KelvoNetworkingConfigOption_t> v;
    if (m_nImplementation >= 0) {
        v.push_back(IntOption(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Implementation, m_nImplementation));
        v.push_back(IntOption(k_EKelvoNetworkingConfig_P2P_Transport_ICE_Enable, m_nEnable));
    }
    if (m_nTimeoutInitialMS > 0)
        v.push_back(IntOption(k_EKelvoNetworkingConfig_TimeoutInitial, m_nTimeoutInitialMS));
    if (!m_sSTUN.empty()) {
        KelvoNetworkingConfigOption_t opt;
        opt.m_eValue = k_EKelvoNetworkingConfig_P2P_STUN_ServerList;
        opt.m_eDataType = k_EKelvoNetworkingConfigType_String;
        opt.m_val.m_string = m_sSTUN.c_str();
        v.push_back(opt);
    }
    return v;
}

bool CKnlEchoP2PEcho::Step(IKelvoNetworkingSockets &sockets, HKelvoNetConnection h, bool bConnecting)
{
    KelvoNetConnectionInfo_t info;
    if (h == k_HKelvoNetConnection_Invalid || !sockets.GetConnectionInfo(h, &info) ||
        info.m_eState != k_EKelvoNetworkingConnectionState_Connected)
        return true;
    KelvoNetworkingMessage_t *msgs[k_nEchoReceiveBatch];
    const int n = sockets.ReceiveMessagesOnConnection(h, msgs, k_nEchoReceiveBatch);
    for (int i = 0; i < n; ++i) {
        if (!bConnecting) {
            sockets.SendMessageToConnection(h, msgs[i]->m_pPayload, uint32(msgs[i]->m_cbSize),
                                            k_nKelvoNetworkingSend_Reliable, nullptr);
        } else if (!m_bFailed) {
            char expect[k_cbEchoMessage];
            FillEchoMessage(m_nReceived, expect);
            if (msgs[i]->m_cbSize != k_cbEchoMessage || std::memcmp(msgs[i]->m_pPayload, expect, sizeof(expect)) != 0) {
                std::printf("echo mismatch at %d\n", m_nReceived);
                std::fflush(stdout);
                m_bFailed = true;
            }
            ++m_nReceived;
        }
        msgs[i]->Release();
    }
    if (!bConnecting || m_bFailed)
        return !m_bFailed;
    while (m_nSent < m_nTotal && m_nSent - m_nReceived < k_nEchoWindow) {
        char buf[k_cbEchoMessage];
        FillEchoMessage(m_nSent, buf);
        if (sockets.SendMessageToConnection(h, buf, sizeof(buf), k_nKelvoNetworkingSend_Reliable, nullptr) !=
            k_EResultOK)
            break;
        ++m_nSent;
    }
    if (m_nReceived == m_nTotal && !m_bDone) {
        m_bDone = true;
        std::printf("echoed %d\n", m_nTotal);
        std::fflush(stdout);
    }
    return true;
}
