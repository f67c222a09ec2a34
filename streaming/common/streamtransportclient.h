// Transport signalling: carries the signals of a transport whose path has to be negotiated
// with the host (and the host's answers) as remote packets of the remote-client web service.
//
// Each signal travels in a discovery-format datagram (u32 little-endian integers):
//   0xFFFFFFFF, 0xA05F4C21, header length H, CMsgRemoteClientBroadcastHeader (msg_type 12),
//   body length B, CMsgRemoteDeviceStreamTransportSignal {token, payload}
// where payload is the serialized CTransportSignalMsg and token its HMAC-SHA256 under the
// stream's session key.
//
// The remote-client session lives in the client layer above this one, so the client is a
// template over the session class and its delegate interface; the client layer names the
// instance it uses (CStreamTransportClientT<CRemoteClientSession, IRemoteClientSessionDelegate>).
// The session class provides: a constructor (delegate, universe, realm), BConnect(),
// Disconnect(), RunFrame(), SendRemotePacket(uint64 target, const void *, uint32), and its state
// as GetState() (0 idle, 1 fetching the server list, 2 connecting, 3 creating the session,
// 4 failed and waiting to retry, 5 connected).
#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "kbase/dbg.h"
#include "kbase/ktypes.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/common/discoveryframe.h"
#include "streaming/common/streamtransport.h"

constexpr int k_nRemoteStreamTransportSignalMsgType = 12;

// The datagram of one signal; false, with its log line, when a part does not serialize.
bool BBuildTransportSignalDatagram(const CTransportSignalMsg &msg, const uint8 *pubKey, uint32 cubKey, std::string *pOut);

enum ETransportSignalReply
{
    k_ETransportSignalReplyInvalid = 0, // fails a check: dropped
    k_ETransportSignalReplyIgnored = 1, // a well-formed datagram of another type
    k_ETransportSignalReplySignal = 2,  // a signal whose token verified, in *pSignal
};
// Checks and reads one datagram of the signalling exchange. k_ETransportSignalReplyInvalid (dropped, *pSignal undefined)
// when it is short, malformed, or its token does not verify under the key; Ignored for a
// well-formed datagram of another type (*pSignal untouched); Signal with the signal in *pSignal.
ETransportSignalReply ParseTransportSignalReply(const uint8 *pubData, uint64 cubData, const uint8 *pubKey, uint32 cubKey,
                                                CTransportSignalMsg *pSignal);

enum ERemoteClientSessionState
{
    k_ERemoteClientSessionIdle = 0,
    k_ERemoteClientSessionFetchingServers = 1,
    k_ERemoteClientSessionConnecting = 2,
    k_ERemoteClientSessionCreating = 3,
    k_ERemoteClientSessionFailedRetrying = 4,
    k_ERemoteClientSessionConnected = 5,
};

template <class TSession, class TDelegate>
class CStreamTransportClientT : public TDelegate
{
public:
    CStreamTransportClientT(IStreamTransport *pTransport, int nUniverse, int nRealm, uint64 nRemoteID,
                            const uint8 *pubSessionKey, uint32 cubSessionKey)
        : m_pTransport(pTransport), m_nRemoteID(nRemoteID),
          m_vecSessionKey(pubSessionKey, pubSessionKey + (pubSessionKey ? cubSessionKey : 0))
    {
        if (m_pTransport)
            m_pTransport->AddRef();
        m_pSession = new TSession(this, nUniverse, nRealm);
        m_pSession->BConnect();
    }

    ~CStreamTransportClientT() override
    {
        if (m_pTransport)
            m_pTransport->Release();
        delete m_pSession;
        for (CTransportSignalMsg *p : m_queuePending)
            delete p;
        if (!m_vecSessionKey.empty())
            memset(m_vecSessionKey.data(), 0, m_vecSessionKey.size());
    }

    CStreamTransportClientT(const CStreamTransportClientT &) = delete;
    CStreamTransportClientT &operator=(const CStreamTransportClientT &) = delete;

    void RunFrame()
    {
        bool bNeedsSignaling = false;
        if (m_pTransport) {
            m_pTransport->UpdateConnection();
            CTransportSignalMsg msg;
            while (m_pTransport->BGetOutgoingSignal(&msg)) {
                SendTransportSignal(msg);
                msg.Clear();
            }
            bNeedsSignaling = m_pTransport->BNeedsSignaling();
        }
        int nState = (int)m_pSession->GetState();
        bool bActive = nState != k_ERemoteClientSessionIdle && nState != k_ERemoteClientSessionFailedRetrying;
        if (!m_queuePending.empty()) {
            if (!bActive)
                StartSession();
            m_pSession->RunFrame();
        } else if (bActive) {
            if (bNeedsSignaling) {
                m_pSession->RunFrame();
            } else {
                LogMessage("CStreamTransportClient stopping Remote Client service connection\n");
                m_pSession->Disconnect();
            }
        } else if (bNeedsSignaling) {
            StartSession();
            m_pSession->RunFrame();
        }
    }

    CUtlString GetTransportDescription() const { return m_pTransport ? m_pTransport->GetDescription() : CUtlString(); }

    void SendTransportSignal(const CTransportSignalMsg &msg)
    {
        if ((int)m_pSession->GetState() != k_ERemoteClientSessionConnected) {
            CTransportSignalMsg *pCopy = new CTransportSignalMsg;
            pCopy->CopyFrom(msg);
            m_queuePending.push_back(pCopy);
            return;
        }
        std::string strDatagram;
        if (!BBuildTransportSignalDatagram(msg, m_vecSessionKey.data(), (uint32)m_vecSessionKey.size(), &strDatagram))
            return;
        m_pSession->SendRemotePacket(m_nRemoteID, strDatagram.data(), (uint32)strDatagram.size());
    }

    size_t GetPendingSignalCount() const { return m_queuePending.size(); }
    TSession *GetSession() { return m_pSession; }

    // Delegate operations, called from inside the session's RunFrame.
    void OnRemoteClientSessionConnected() override
    {
        while (!m_queuePending.empty()) {
            CTransportSignalMsg *p = m_queuePending.front();
            m_queuePending.pop_front();
            SendTransportSignal(*p);
            delete p;
        }
    }
    void OnRemotePacket(const void *pData, uint32 cubData) override
    {
        CTransportSignalMsg signal;
        ETransportSignalReply e = ParseTransportSignalReply((const uint8 *)pData, cubData, m_vecSessionKey.data(),
                                                            (uint32)m_vecSessionKey.size(), &signal);
        bool bOK = e == k_ETransportSignalReplyIgnored ||
                   (e == k_ETransportSignalReplySignal && m_pTransport && m_pTransport->BHandleTransportSignal(signal));
        if (!bOK)
            LogMessage("Couldn't process transport signal reply packet\n");
    }
    void OnRemoteClientSessionDisconnected() override {}
    void OnPairingPIN(uint32) override {}
    void OnPairingFailed() override {}
    void OnRemoteClientOffline(uint64) override {}

private:
    void StartSession()
    {
        LogMessage("CStreamTransportClient starting Remote Client service connection\n");
        m_pSession->BConnect();
    }

    IStreamTransport *m_pTransport;
    uint64 m_nRemoteID;
    std::vector<uint8> m_vecSessionKey;
    TSession *m_pSession = nullptr;
    std::deque<CTransportSignalMsg *> m_queuePending;
};
