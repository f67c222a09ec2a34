// knlecho's P2P modes: one P2P connection with custom signalling whose rendezvous signals go
// through a Unix stream socket the test fixture listens on, one Base64 line per signal in each
// direction.
//
//   knlecho --p2p-connect IDENTITY VPORT --signals PATH --pki DIR --leaf NAME
//   knlecho --p2p-listen VPORT --signals PATH --pki DIR --leaf NAME
//   knlecho --qrn-transport connect|accept --signals PATH --pki DIR --leaf NAME
//   knlecho --routes --signals PATH --pki DIR --leaf NAME --config FILE --relay-port PORT [--echo N]
//   (the first two also take the ICE and echo options of knlecho_ice.cpp)
//
// The third runs the stream session's relay and P2P transport instead: each line is then one
// serialized transport signal (its qrn entries are the library's signals), and the transport's
// state and its connection's state are printed as "transport N M <description>".
// The fourth accepts one P2P connection (virtual port 5) on the streaming client's own objects:
// the relay network of the document FILE is measured first through one relay socket on PORT
// ("ready" is printed then, before the signal socket is opened), the connection relays only
// (no ICE), and whenever the routes change it prints "routes ours REVISION: TEXT" and "routes
// peer REVISION: TEXT" with the texts DescribeRoutesMsg writes. Library lines of detail level 6
// and below are printed as "log MS: LINE" (MS the library clock in milliseconds); the initial
// time-out is 60 s. With --echo N (N above 0) every message that comes once Connected is sent
// back.
// The certificate is the test PKI's leaf NAME (DIR/pki.txt, as knl_make_pki.py writes it); the
// PKI's root is trusted through the root-key setting and its signing CA is added to the store.
// Every state change of the connection is printed as "state N <description>". The program
// ends when the fixture closes the signal socket. Exit status: 0, 1 on bad arguments, 2 on a
// library or socket failure.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/knlecho/knlechoexit.h"
#include "common/crypto/crypto.h"
#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"
#include "kelvonetworkingsockets/ikelvonetworkingsignaling.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"
#include "knlecho_ice.h"
#include "streaming/client/transport/streamtransportqrn.h"
#include "tools/common/knl_pkifile.h"
#include "tools/common/knl_sockets_standins.h"

using namespace KelvoNetworkingSocketsLib;

int RunP2P(int argc, char **argv);
bool BReadConfigFile(const char *pszPath, std::string &strOut);

namespace {

// A signal line is at most this long (a signal's bytes in Base64 and the newline).
constexpr size_t k_cchMaxSignalLine = 64 * 1024;
constexpr int k_msPollWait = 5;
constexpr int k_nApplicationID = 730;
constexpr int k_nRoutesVirtualPort = 5;
constexpr int k_msMeasurementWait = 60000;
constexpr int k_msRoutesInitialTimeout = 60000;

class CEchoUtils final : public knltest::CTestNetworkingUtils
{
public:
    CEchoUtils() { m_nAppID = k_nApplicationID; }
};

// Relay network access as the relay client would grant it: with a certificate. (There are no
// relays here: the connection goes as far as finding its route.)
class CEchoSockets final : public knltest::CTestSockets
{
public:
    using knltest::CTestSockets::CTestSockets;
    bool BInitRelayNetworkAccess(char *errMsg) override { return BTestRelayAccessWithCert(*this, errMsg); }
};

// Outgoing signals as Base64 lines; filled inside library calls, written by the main loop.
struct SignalOut
{
    std::mutex m_mutex;
    std::string m_strLines;
};

class CEchoSignaling final : public IKelvoNetworkingConnectionSignaling
{
public:
    explicit CEchoSignaling(SignalOut *pOut) : m_pOut(pOut) {}
    bool SendSignal(HKelvoNetConnection, const KelvoNetConnectionInfo_t &, const void *pMsg, int cbMsg) override
    {
        char *psz = nullptr;
        CCrypto::Base64EncodeAlloc(&psz, pMsg, uint32(cbMsg), nullptr);
        std::lock_guard<std::mutex> lock(m_pOut->m_mutex);
        m_pOut->m_strLines += psz;
        m_pOut->m_strLines += '\n';
        delete[] psz;
        return true;
    }
    void Release() override { delete this; }

private:
    SignalOut *m_pOut;
};

class CEchoContext final : public IKelvoNetworkingSignalingRecvContext
{
public:
    CEchoContext(IKelvoNetworkingSockets *pSockets, SignalOut *pOut, HKelvoNetConnection *phConn)
        : m_pSockets(pSockets), m_pOut(pOut), m_phConn(phConn)
    {
    }
    IKelvoNetworkingConnectionSignaling *OnConnectRequest(HKelvoNetConnection hConn, const KelvoNetworkingIdentity &,
                                                          int) override
    {
        if (*m_phConn != k_HKelvoNetConnection_Invalid)
            return nullptr; // one connection per run
        if (m_pSockets->AcceptConnection(hConn) != k_EResultOK)
            return nullptr;
        *m_phConn = hConn;
        return new CEchoSignaling(m_pOut);
    }
    void SendRejectionSignal(const KelvoNetworkingIdentity &, const void *pMsg, int cbMsg) override
    {
        CEchoSignaling(m_pOut).SendSignal(0, KelvoNetConnectionInfo_t{}, pMsg, cbMsg);
    }

private:
    IKelvoNetworkingSockets *m_pSockets;
    SignalOut *m_pOut;
    HKelvoNetConnection *m_phConn;
};

struct P2POptions
{
    bool bConnect = false;
    bool bQRNTransport = false;
    bool bRoutes = false;
    std::string strConfig;
    int nRelayPort = 0;
    std::string strIdentity;
    int nVirtualPort = -1;
    std::string strSignals, strPKI, strLeaf;
    KnlEchoICEOptions ice;
};

bool ParseOptions(int argc, char **argv, P2POptions &opt)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool bMore = i + 1 < argc;
        if (a == "--p2p-connect" && i + 2 < argc) {
            opt.bConnect = true;
            opt.strIdentity = argv[++i];
            opt.nVirtualPort = std::atoi(argv[++i]);
        } else if (a == "--qrn-transport" && bMore) {
            opt.bQRNTransport = true;
            opt.bConnect = std::string(argv[++i]) == "connect";
            opt.nVirtualPort = 0;
        } else if (a == "--routes") {
            opt.bRoutes = true;
            opt.nVirtualPort = k_nRoutesVirtualPort;
        } else if (a == "--config" && bMore) {
            opt.strConfig = argv[++i];
        } else if (a == "--relay-port" && bMore) {
            opt.nRelayPort = std::atoi(argv[++i]);
        } else if (a == "--p2p-listen" && bMore) {
            opt.nVirtualPort = std::atoi(argv[++i]);
        } else if (a == "--signals" && bMore) {
            opt.strSignals = argv[++i];
        } else if (a == "--pki" && bMore) {
            opt.strPKI = argv[++i];
        } else if (a == "--leaf" && bMore) {
            opt.strLeaf = argv[++i];
        } else if (!opt.ice.BParse(argc, argv, i)) {
            return false;
        }
    }
    return opt.nVirtualPort >= 0 && !opt.strSignals.empty() && !opt.strPKI.empty() && !opt.strLeaf.empty();
}

// Trust, certificate and identity from the PKI. False: a message on stderr.
bool InstallPKI(CEchoSockets &sockets, const P2POptions &opt)
{
    const auto manifest = knltest::ReadPKIManifest(opt.strPKI);
    char err[1024] = {};
    if (!knltest::BTrustTestPKI(manifest, err)) {
        std::fprintf(stderr, "knlecho: CA certificate refused: %s\n", err);
        return false;
    }
    if (!knltest::BSetTestPKILeaf(sockets, manifest, opt.strLeaf, err)) {
        std::fprintf(stderr, "knlecho: certificate of %s refused: %s\n", opt.strLeaf.c_str(), err);
        return false;
    }
    return true;
}

int ConnectSignalSocket(const std::string &strPath)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    if (fd < 0 || strPath.size() >= sizeof(sa.sun_path)) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    std::memcpy(sa.sun_path, strPath.c_str(), strPath.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr *>(&sa), sizeof(sa)) != 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Reads what arrived; every whole line (decoded) goes to onLine. False at end of file or on an
// oversized line.
template <typename F> bool ReadLines(int fd, std::string &strPartial, F onLine)
{
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof(buf));
        if (n == 0)
            return false;
        if (n < 0)
            break;
        strPartial.append(buf, size_t(n));
    }
    size_t nl;
    while ((nl = strPartial.find('\n')) != std::string::npos) {
        const std::string bytes = knltest::PKIFromBase64(strPartial.substr(0, nl));
        strPartial.erase(0, nl + 1);
        onLine(bytes);
    }
    return strPartial.size() <= k_cchMaxSignalLine;
}

bool WriteSignals(int fd, SignalOut &out)
{
    std::string s;
    {
        std::lock_guard<std::mutex> lock(out.m_mutex);
        s.swap(out.m_strLines);
    }
    size_t off = 0;
    while (off < s.size()) {
        const ssize_t n = write(fd, s.data() + off, s.size() - off);
        if (n < 0) {
            if (errno != EAGAIN)
                return false;
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        off += size_t(n);
    }
    return true;
}

void PrintStateChange(IKelvoNetworkingSockets &sockets, HKelvoNetConnection h, int &eLastState)
{
    KelvoNetConnectionInfo_t info;
    if (h == k_HKelvoNetConnection_Invalid || !sockets.GetConnectionInfo(h, &info) || info.m_eState == eLastState)
        return;
    eLastState = info.m_eState;
    std::printf("state %d %s\n", info.m_eState, info.m_szConnectionDescription);
    std::fflush(stdout);
}

// Polls the library and carries signals both ways until the fixture closes the socket; onPass
// runs after every pass and returns false on a failed check. Returns the exit status: 1 when a
// write to the socket or a check failed, else 0.
template <typename F>
int RunSignalLoop(IKelvoNetworkingSockets &sockets, int fd, SignalOut &out, IKelvoNetworkingSignalingRecvContext &context,
                  const HKelvoNetConnection &hConn, F onPass)
{
    int eLastState = -1, nResult = 0;
    std::string strPartial;
    for (;;) {
        KelvoNetworkingSockets_Poll(k_msPollWait);
        const bool bOpen = ReadLines(fd, strPartial, [&](const std::string &bytes) {
            sockets.ReceivedP2PCustomSignal(bytes.data(), int(bytes.size()), &context);
        });
        if (!bOpen)
            return nResult;
        if (!WriteSignals(fd, out))
            return k_nKnlechoExitFailed;
        PrintStateChange(sockets, hConn, eLastState);
        if (!onPass())
            nResult = k_nKnlechoExitFailed;
    }
}

// The relay and P2P stream transport between this process and the fixture's socket.
int RunQRNTransport(CEchoSockets &sockets, CEchoUtils &utils, int fd, bool bClient)
{
    CStreamTransportKelvoNetworkingSocketsBase::SetLibraryObjects(&sockets, &utils);
    auto *pQRN = new CStreamTransportQRN(bClient, nullptr, nullptr, false);
    int nResult = 0;
    if (!pQRN->BInit()) {
        pQRN->Release();
        return k_nKnlechoExitFailed;
    }
    std::string strPartial;
    int eLastTransport = -1, eLastConnection = -1;
    for (;;) {
        pQRN->WaitForPackets(k_msPollWait);
        pQRN->UpdateConnection();
        const bool bOpen = ReadLines(fd, strPartial, [&](const std::string &bytes) {
            CTransportSignalMsg msg;
            if (msg.ParseFromString(bytes))
                pQRN->BHandleTransportSignal(msg);
        });
        if (!bOpen)
            break;
        CTransportSignalMsg msgOut;
        std::string strLines;
        while (pQRN->BGetOutgoingSignal(&msgOut)) {
            const std::string bytes = msgOut.SerializeAsString();
            char *psz = nullptr;
            CCrypto::Base64EncodeAlloc(&psz, bytes.data(), uint32(bytes.size()), nullptr);
            strLines += psz;
            strLines += '\n';
            delete[] psz;
            msgOut.Clear();
        }
        SignalOut out;
        out.m_strLines = strLines;
        if (!WriteSignals(fd, out)) {
            nResult = k_nKnlechoExitFailed;
            break;
        }
        KelvoNetConnectionInfo_t info{};
        const int eConnection = sockets.GetConnectionInfo(pQRN->GetConnection(), &info) ? info.m_eState : 0;
        if (int(pQRN->GetState()) != eLastTransport || eConnection != eLastConnection) {
            eLastTransport = int(pQRN->GetState());
            eLastConnection = eConnection;
            std::printf("transport %d %d %s\n", eLastTransport, eConnection, pQRN->GetDescription().Get());
            std::fflush(stdout);
        }
    }
    pQRN->Release();
    CStreamTransportKelvoNetworkingSocketsBase::ClearLibraryObjects();
    return nResult;
}

// ---- the routes mode ----

void PrintLibraryLine(int, const char *pszMsg)
{
    std::printf("log %lld: %s%s", (long long)(GetLocalTimestampUsec() / 1000), pszMsg,
                *pszMsg && pszMsg[std::strlen(pszMsg) - 1] == '\n' ? "" : "\n");
    std::fflush(stdout);
}

// Prints both ends' routes when either changed since the last call.
void PrintRoutesWhenChanged(HKelvoNetConnection h, std::string &strLast)
{
    KelvoNetworkingGlobalLock lock("knlecho routes");
    ConnectionScopeLock connLock;
    CKelvoNetworkConnectionBase *pConn = GetConnectionByHandle(h, connLock);
    CKelvoNetworkConnectionP2P *pP2P = pConn ? pConn->GetP2PConnection() : nullptr;
    if (!pP2P || !pP2P->m_pTransportP2PQRN)
        return;
    const CConnectionTransportP2PQRN &t = *pP2P->m_pTransportP2PQRN;
    const std::string s = "routes ours " + std::to_string(t.m_msgCurrentRoutes.revision()) + ": " +
                          DescribeRoutesMsg(t.m_msgCurrentRoutes) + "\nroutes peer " +
                          std::to_string(t.m_msgPeerRoutes.revision()) + ": " + DescribeRoutesMsg(t.m_msgPeerRoutes) + "\n";
    if (s == strLast)
        return;
    strLast = s;
    std::printf("%s", s.c_str());
    std::fflush(stdout);
}

// The streaming client's objects: the document applied, the PKI trusted, the leaf's certificate
// set, the measurement waited for. False: a message on stderr (the objects may exist).
bool BStartMeasuredClient(const P2POptions &opt)
{
    std::string strDoc;
    if (!BReadConfigFile(opt.strConfig.c_str(), strDoc))
        return false;
    char szErr[1024] = {};
    if (!KelvoDatagramClient_Init(szErr)) {
        std::fprintf(stderr, "knlecho: client: %s\n", szErr);
        return false;
    }
    CKelvoNetworkingUtilsQRN *pUtils = GetKelvoNetworkingUtils();
    const auto manifest = knltest::ReadPKIManifest(opt.strPKI);
    if (!pUtils->SetNetworkConfigText(strDoc.data(), strDoc.size(), szErr) || !knltest::BTrustTestPKI(manifest, szErr) ||
        !knltest::BSetTestPKILeaf(*GetKelvoNetworkingSocketsClient(), manifest, opt.strLeaf, szErr)) {
        std::fprintf(stderr, "knlecho: %s\n", szErr);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(k_msMeasurementWait);
    while (!pUtils->CheckPingDataUpToDate(1e9f)) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "knlecho: no ping measurement within %d s\n", k_msMeasurementWait / 1000);
            return false;
        }
        KelvoNetworkingSockets_Poll(k_msPollWait);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return true;
}

int RunRoutes(const P2POptions &opt)
{
    if (opt.strConfig.empty() || opt.nRelayPort <= 0) {
        std::fprintf(stderr, "usage: knlecho --routes --signals PATH --pki DIR --leaf NAME --config FILE --relay-port PORT\n");
        return k_nKnlechoExitBadArguments;
    }
    KelvoNetworkingSockets_SetManualPollMode(true);
    InternalSetDebugOutputFunction(k_ESpewLevel_Verbose, PrintLibraryLine);
    {
        KelvoNetworkingGlobalLock lock("knlecho routes");
        GlobalConfig::P2P_Transport_ICE_Enable.Set(0);
        GlobalConfig::LogLevel_P2PRendezvous.Set(k_ESpewLevel_Verbose);
        GlobalConfig::TimeoutInitial.Set(k_msRoutesInitialTimeout);
        GlobalConfig::QRNClient_SingleSocket.Set(opt.nRelayPort);
        GlobalConfig::LogLevel_QRNRelayPings.Set(k_ESpewLevel_Verbose);
    }
    int nResult = k_nKnlechoExitFailed;
    const int fd = BStartMeasuredClient(opt) ? ConnectSignalSocket(opt.strSignals) : -1;
    CKelvoNetworkingSocketsQRN *pSockets = GetKelvoNetworkingSocketsClient();
    if (fd < 0 || !pSockets || pSockets->CreateListenSocketP2P(k_nRoutesVirtualPort, 0, nullptr) == k_HKelvoListenSocket_Invalid) {
        std::fprintf(stderr, "knlecho: no client, signal socket or listen socket\n");
    } else {
        SignalOut out;
        HKelvoNetConnection hConn = k_HKelvoNetConnection_Invalid;
        CEchoContext context(pSockets, &out, &hConn);
        std::string strRoutes;
        CKnlEchoP2PEcho echo(0);
        nResult = RunSignalLoop(*pSockets, fd, out, context, hConn, [&] {
            if (hConn != k_HKelvoNetConnection_Invalid)
                PrintRoutesWhenChanged(hConn, strRoutes);
            return opt.ice.m_nEcho <= 0 || echo.Step(*pSockets, hConn, false);
        });
    }
    if (fd >= 0)
        close(fd);
    KelvoDatagramClient_Kill();
    ResetRelayClientGlobals();
    InternalSetDebugOutputFunction(0, nullptr);
    return nResult;
}

} // namespace

int RunP2P(int argc, char **argv)
{
    P2POptions opt;
    if (!ParseOptions(argc, argv, opt)) {
        std::fprintf(stderr, "usage: knlecho --p2p-connect IDENTITY VPORT | --p2p-listen VPORT | --qrn-transport "
                             "connect|accept, with --signals PATH --pki DIR --leaf NAME\n");
        return k_nKnlechoExitBadArguments;
    }
    if (opt.bRoutes)
        return RunRoutes(opt);
    KelvoNetworkingSockets_SetManualPollMode(true);
    CEchoUtils utils;
    auto *pSockets = new CEchoSockets(&utils);
    char errMsg[1024] = {};
    if (!opt.ice.BInstallModule())
        std::snprintf(errMsg, sizeof(errMsg), "cannot load the ICE module %s", opt.ice.m_sModule.c_str());
    if (errMsg[0] || !pSockets->BInitLowLevelAndRegister(errMsg) || !InstallPKI(*pSockets, opt)) {
        std::fprintf(stderr, "knlecho: %s\n", errMsg);
        pSockets->Destroy();
        return k_nKnlechoExitFailed;
    }
    const int fd = ConnectSignalSocket(opt.strSignals);
    if (fd < 0) {
        std::fprintf(stderr, "knlecho: cannot reach the signal socket %s\n", opt.strSignals.c_str());
        pSockets->Destroy();
        return k_nKnlechoExitFailed;
    }
    if (opt.bQRNTransport) {
        const int nResult = RunQRNTransport(*pSockets, utils, fd, opt.bConnect);
        close(fd);
        pSockets->Destroy();
        return nResult;
    }
    SignalOut out;
    HKelvoNetConnection hConn = k_HKelvoNetConnection_Invalid;
    CEchoContext context(pSockets, &out, &hConn);
    const std::vector<KelvoNetworkingConfigOption_t> vecOptions = opt.ice.Options();
    CKnlEchoP2PEcho echo(opt.ice.m_nEcho);
    if (opt.bConnect) {
        KelvoNetworkingIdentity identity;
        if (!identity.ParseString(opt.strIdentity.c_str())) {
            std::fprintf(stderr, "knlecho: bad identity %s\n", opt.strIdentity.c_str());
            close(fd);
            pSockets->Destroy();
            return k_nKnlechoExitBadArguments;
        }
        hConn = pSockets->ConnectP2PCustomSignaling(new CEchoSignaling(&out), &identity, opt.nVirtualPort,
                                                    int(vecOptions.size()), vecOptions.data());
        if (hConn == k_HKelvoNetConnection_Invalid) {
            std::fprintf(stderr, "knlecho: the P2P connect failed\n");
            close(fd);
            pSockets->Destroy();
            return k_nKnlechoExitFailed;
        }
    } else if (pSockets->CreateListenSocketP2P(opt.nVirtualPort, int(vecOptions.size()), vecOptions.data()) ==
               k_HKelvoListenSocket_Invalid) {
        std::fprintf(stderr, "knlecho: cannot listen on virtual port %d\n", opt.nVirtualPort);
        close(fd);
        pSockets->Destroy();
        return k_nKnlechoExitFailed;
    }
    const int nResult = RunSignalLoop(*pSockets, fd, out, context, hConn,
                                      [&] { return opt.ice.m_nEcho <= 0 || echo.Step(*pSockets, hConn, opt.bConnect); });
    close(fd);
    pSockets->Destroy();
    return nResult;
}
