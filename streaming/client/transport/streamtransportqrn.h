// The stream transport over one P2P connection of the networking library whose rendezvous
// signals travel in the stream session's transport signals: the library's outgoing signal blobs
// are collected here for the session to send, and the host's blobs are handed to the library.
// The accepting side takes the connection a connect request in those signals offers.
#pragma once

#include <memory>
#include <mutex>

#include "kelvonetworkingsockets/ikelvonetworkingsignaling.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/transport/streamtransport_knl.h"

class CStreamTransportQRN;

// The transport value (command lines, streaming requests) of this transport.
constexpr int k_nStreamTransportQRN = 4;

// What a transport and its signaling objects share: the lock over the signaling link and the
// pending outgoing signals. It outlives whichever of them goes last, so a signaling object the
// library still holds after the transport is gone locks a live mutex and finds itself detached.
struct CQRNSignalChannel
{
    std::mutex m_mutexSignals;
    // Outgoing blobs in call order (its repeated qrn field).
    CTransportSignalMsg m_msgPendingSignal;
};

// The signaling object handed to the library for the transport's connection. The library owns
// it and ends it with Release, possibly after the transport is gone.
class CStreamTransportQRNSignaling final : public IKelvoNetworkingConnectionSignaling
{
public:
    CStreamTransportQRNSignaling(CStreamTransportQRN *pTransport, std::shared_ptr<CQRNSignalChannel> pChannel);
    // Any thread (the library calls it with its locks held). False once detached: nothing queued.
    bool SendSignal(HKelvoNetConnection hConn, const KelvoNetConnectionInfo_t &info, const void *pMsg,
                    int cbMsg) override;
    void Release() override { delete this; }

private:
    friend class CStreamTransportQRN;
    ~CStreamTransportQRNSignaling() override;
    // Guarded by the channel's mutex; null once detached.
    CStreamTransportQRN *m_pTransport;
    const std::shared_ptr<CQRNSignalChannel> m_pChannel;
};

class CStreamTransportQRN final : public CStreamTransportKelvoNetworkingSocketsBase
{
public:
    // bEnableICE: every ICE candidate kind allowed on the connection, else ICE off.
    CStreamTransportQRN(bool bClient, const char *pszCertificate, const char *pszSTUNServerList, bool bEnableICE);

    // First call on a client opens the connection; then follows it. Main thread. Failed when
    // the connection cannot be opened; an accepting side stays NotStarted until a connect
    // request comes.
    EStreamTransportState UpdateConnection() override;
    // Any thread. False when nothing is pending.
    bool BGetOutgoingSignal(CTransportSignalMsg *pMsg) override;
    // Main thread. False: before BInit, when the library refused a blob (the transport then
    // failed, state 3, and the rest of the message was not processed), or when a connect request
    // in it was refused.
    bool BHandleTransportSignal(const CTransportSignalMsg &msg) override;
    // Whether signals must still flow: until the transport failed or closed (false then, and
    // for an unknown state, asserted).
    bool BNeedsSignaling() override;
    // Detaches the signaling object, then closes the library connection.
    void CloseConnection(int nReason, const char *pszText) override;

    // The accepting side's answer to a connect request (inside ReceivedP2PCustomSignal). Null
    // and bResult cleared when refused.
    IKelvoNetworkingConnectionSignaling *OnConnectRequest(HKelvoNetConnection hConn, bool &bResult);

private:
    ~CStreamTransportQRN() override = default;
    // A new signaling object attached to this transport (none may be attached: asserted, and
    // the new one replaces it); never null.
    CStreamTransportQRNSignaling *AttachNewSignaling();
    // Both pointers cleared under the channel's mutex.
    void DetachSignaling();
    void SetConnectionOptions(HKelvoNetConnection hConn);
    void Open();

    friend class CStreamTransportQRNSignaling;
    // Guarded by m_pChannel->m_mutexSignals.
    CStreamTransportQRNSignaling *m_pSignaling = nullptr;
    const std::shared_ptr<CQRNSignalChannel> m_pChannel;
    const bool m_bEnableICE;
};
