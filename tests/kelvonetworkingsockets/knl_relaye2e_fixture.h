// Relayed P2P end to end against the router stand-in: this test process's streaming client
// objects connect to a tools/knlecho --routes process (the peer), whose signals travel over a
// Unix socket the fixture listens on; the fixture pumps the library and both signal directions.
// Router addresses are per test process (127.B.C.n from the pid).
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <mutex>
#include <sstream>

#include "common/crypto/crypto.h"
#include "kelvonetworkingsockets/clientlib/p2p/relay/kelvonetworkingsockets_p2p_qrn.h"
#include "tools/common/knl_pkifile.h"
#include "knl_qrnfixture.h"
#include "knl_relayclient.h"

namespace knltest {

// Router addresses of this test process (127.B.C.n from the pid): test processes side by side
// never share one.
inline std::string RouterIP(int nLast)
{
    const int nPid = int(getpid());
    return "127." + std::to_string(100 + nPid % 100) + "." + std::to_string((nPid / 100) % 256) + "." + std::to_string(nLast);
}

inline std::string Base64(const std::string &bytes)
{
    char *psz = nullptr;
    CCrypto::Base64EncodeAlloc(&psz, bytes.data(), uint32(bytes.size()), nullptr);
    std::string s = psz ? psz : "";
    delete[] psz;
    return s;
}

// The signals of both ends: every one kept as "SENDER BASE64" for the decoder, the test's own
// queued as lines for the peer.
struct SignalRecord
{
    std::mutex m_mutex;
    std::string m_strAll;
    std::string m_strToPeer;
    void Add(const char *pszFrom, const std::string &bytes, bool bToPeer)
    {
        const std::string strLine = Base64(bytes);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strAll += std::string(pszFrom) + " " + strLine + "\n";
        if (bToPeer)
            m_strToPeer += strLine + "\n";
    }
};

class CLinkSignaling final : public IKelvoNetworkingConnectionSignaling
{
public:
    explicit CLinkSignaling(SignalRecord *p) : m_p(p) {}
    bool SendSignal(HKelvoNetConnection, const KelvoNetConnectionInfo_t &, const void *pMsg, int cbMsg) override
    {
        m_p->Add("test", std::string(static_cast<const char *>(pMsg), size_t(cbMsg)), true);
        return true;
    }
    void Release() override { delete this; }

private:
    SignalRecord *m_p;
};

// The test only connects: requests from the peer are not taken.
class CNoAccept final : public IKelvoNetworkingSignalingRecvContext
{
public:
    IKelvoNetworkingConnectionSignaling *OnConnectRequest(HKelvoNetConnection, const KelvoNetworkingIdentity &, int) override
    {
        return nullptr;
    }
    void SendRejectionSignal(const KelvoNetworkingIdentity &, const void *, int) override {}
};

class RelayEndToEndTest : public RelayPingsTest
{
protected:
    void SetUp() override
    {
        RelayPingsTest::SetUp();
        m_strSocket = m_dir.m_strPath + "/signals.sock";
        m_fdListen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        ASSERT_LT(m_strSocket.size(), sizeof(sa.sun_path));
        std::memcpy(sa.sun_path, m_strSocket.c_str(), m_strSocket.size() + 1);
        ASSERT_EQ(bind(m_fdListen, reinterpret_cast<sockaddr *>(&sa), sizeof(sa)), 0);
        ASSERT_EQ(listen(m_fdListen, 1), 0);
    }
    void TearDown() override
    {
        if (m_fd >= 0)
            close(m_fd);
        if (m_fdListen >= 0)
            close(m_fdListen);
        if (m_bClientStarted)
            StopClient();
        GlobalConfig::QRNClient_SingleSocket.ResetToDefault();
        GlobalConfig::P2P_Transport_ICE_Enable.ResetToDefault();
        GlobalConfig::LogLevel_P2PRendezvous.ResetToDefault();
        GlobalConfig::TimeoutInitial.ResetToDefault();
        RelayPingsTest::TearDown();
    }
    // Takes the peer's signal connection. False: none within the bound.
    bool BAcceptPeer()
    {
        pollfd p{ m_fdListen, POLLIN, 0 };
        if (poll(&p, 1, 2 * k_msStandInTimeout) != 1)
            return false;
        m_fd = accept4(m_fdListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        return m_fd >= 0;
    }
    // One pass: library work, the peer's signals in, ours out.
    void Pump(CKelvoNetworkingSocketsQRN &sockets)
    {
        KelvoNetworkingSockets_Poll(5);
        char buf[8192];
        for (ssize_t n; (n = read(m_fd, buf, sizeof(buf))) > 0;)
            m_strPartial.append(buf, size_t(n));
        for (size_t nl; (nl = m_strPartial.find('\n')) != std::string::npos;) {
            const std::string bytes = PKIFromBase64(m_strPartial.substr(0, nl));
            m_strPartial.erase(0, nl + 1);
            m_signals.Add("peer", bytes, false);
            sockets.ReceivedP2PCustomSignal(bytes.data(), int(bytes.size()), &m_context);
        }
        std::string s;
        {
            std::lock_guard<std::mutex> lock(m_signals.m_mutex);
            s.swap(m_signals.m_strToPeer);
        }
        for (size_t off = 0; off < s.size();) {
            const ssize_t n = write(m_fd, s.data() + off, s.size() - off);
            if (n > 0)
                off += size_t(n);
            else
                poll(nullptr, 0, 1);
        }
    }
    template <typename F> bool PumpUntil(CKelvoNetworkingSocketsQRN &sockets, F pred, int msTimeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Pump(sockets);
        }
        return true;
    }
    // f(transport) with the connection's lock held; false when the connection or transport is gone.
    template <typename F> bool WithQRN(HKelvoNetConnection h, F f)
    {
        ConnectionScopeLock connLock;
        CKelvoNetworkConnectionBase *p = GetConnectionByHandle(h, connLock);
        if (!p || !p->GetP2PConnection() || !p->GetP2PConnection()->m_pTransportP2PQRN)
            return false;
        f(*p->GetP2PConnection()->m_pTransportP2PQRN);
        return true;
    }
    static std::vector<std::string> SplitLines(const std::string &s)
    {
        std::vector<std::string> v;
        std::istringstream in(s);
        for (std::string line; std::getline(in, line);)
            v.push_back(line);
        return v;
    }

    CTempDir m_dir;
    std::string m_strSocket;
    int m_fdListen = -1;
    int m_fd = -1;
    std::string m_strPartial;
    SignalRecord m_signals;
    CNoAccept m_context;
    bool m_bClientStarted = false;
};


} // namespace knltest
