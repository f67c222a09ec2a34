// The common part of the stream transports over the networking library, as far as the relay
// and P2P transport needs it: reference count, state, the library connection with its
// configuration and state refresh, datagrams as unreliable library messages, and closing.
// This is a stand-in until the library-wide base of those transports (with the process-wide
// library client) is in the tree: the sockets and utils objects it uses are the ones set with
// SetLibraryObjects.
#pragma once

#include <atomic>
#include <deque>

#include "kelvonetworkingsockets/ikelvonetworkingsockets.h"
#include "kelvonetworkingsockets/ikelvonetworkingutils.h"
#include "streaming/common/streamtransport.h"

class CStreamTransportKNLBaseSeam : public IStreamTransport
{
public:
    // Certificate: Base64 text of a signed certificate (may be empty); null gives empty.
    CStreamTransportKNLBaseSeam(bool bClient, const char *pszCertificate, const char *pszSTUNServerList);

    // The library objects BInit takes (any thread, before BInit).
    static void SetLibraryObjects(IKelvoNetworkingSockets *pSockets, IKelvoNetworkingUtils *pUtils);

    int AddRef() override;
    // At zero: CloseConnection(1001, "Destroyed"), then deletes the object.
    int Release() override;
    // False (logged): no library objects, a certificate that is not Base64 or is refused.
    bool BInit() override;
    CUtlString GetDescription() override;
    bool WaitForPackets(int nTimeoutMs) override;
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override;
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override;
    bool BBindToPort(uint16) override;
    uint16 GetBoundPort() override { return 0; }
    // Closes the library connection (when any); the state becomes Closed unless it is Failed.
    virtual void CloseConnection(int nReason, const char *pszText);

    EStreamTransportState GetState() const { return m_eState; }
    HKelvoNetConnection GetConnection() const { return m_hConnection; }

protected:
    ~CStreamTransportKNLBaseSeam() override;
    // Send rates and the initial time-out on a connection this transport made or accepted.
    void ConfigureConnection(HKelvoNetConnection hConn);
    // Follows the library connection's state. False: no connection, or it is gone or failed.
    bool RefreshConnectionState();

    CUtlString m_sDescription;
    std::atomic<int> m_nRefCount{1};
    EStreamTransportState m_eState = k_EStreamTransportStateNotStarted;
    const bool m_bClient;
    CUtlString m_sCertificate;
    CUtlString m_sSTUNServerList;
    HKelvoNetConnection m_hConnection = k_HKelvoNetConnection_Invalid;
    IKelvoNetworkingSockets *m_pSockets = nullptr;
    IKelvoNetworkingUtils *m_pUtils = nullptr;
    // Filled and drained only on the stream sockets thread.
    std::deque<CStreamPacket *> m_queueReceived;
};
