// Stream sockets and the stream socket manager.
#include "streaming/common/streamsocket.h"

#include "kbase/dbg.h"
#include "streaming/common/streamconnection.h"
#include "streaming/common/streamtransport.h"

CStreamSocketManager &GetStreamSocketManager()
{
    static CStreamSocketManager s_Manager;
    return s_Manager;
}

void SetStreamSocketManagerThreaded(bool bThreaded) { GetStreamSocketManager().SetThreaded(bThreaded); }
bool RunStreamSocketManagerFrame() { return GetStreamSocketManager().RunFrame(); }
void LockStreamSocketManager() { GetStreamSocketManager().Lock(); }
void UnlockStreamSocketManager() { GetStreamSocketManager().Unlock(); }
void ShutdownStreamSocketManager() { GetStreamSocketManager().Shutdown(); }

// ---- CStreamSocket -------------------------------------------------------------------------------

CStreamSocket::CStreamSocket(IStreamTransport *pTransport) : m_pTransport(pTransport), m_pPacer(new CStreamPacer)
{
    m_pTransport->AddRef();
}

CStreamSocket::~CStreamSocket()
{
    m_pTransport->Release();
    delete m_pPacer;
}

void CStreamSocket::AddConnection(CStreamConnection *pConnection)
{
    LockStreamSocketManager();
    m_vecConnections.push_back(pConnection);
    if (m_vecConnections.size() == 1)
        GetStreamSocketManager().AddSocket(this);
    UnlockStreamSocketManager();
}

EStreamSendResult CStreamSocket::AdmitSend(CStreamConnection *pConnection, CStreamPacket *pPacket, uint32 nNow)
{
    AssertMsg(pPacket->GetPacketType() < k_EStreamPacketTypeMax, "pPacket->GetPacketType() < k_EStreamPacketTypeMax");
    pPacket->SetSendTime(nNow);
    if (!m_pPacer->CanSend(pPacket)) {
        m_bSendHeld.store(true, std::memory_order_relaxed);
        return k_EStreamSendResultWouldBlock;
    }
    m_bSendHeld.store(false, std::memory_order_relaxed);
    if (pConnection && pConnection->BCRCMode() && !pPacket->BReserveCRCTrailer())
        return k_EStreamSendResultTooBig;
    return k_EStreamSendResultOK;
}

void CStreamSocket::SealForSend(CStreamConnection *pConnection, CStreamPacket *pPacket, uint32 nSendTime)
{
    // The trailer covers the send time, so the stamp goes first.
    pPacket->SetSendTime(nSendTime);
    if (pConnection && pConnection->BCRCMode()) {
        pPacket->WriteCRCTrailer();
    } else {
        AssertMsg(!pPacket->GetCRCFlag(), "!pPacket->GetCRCFlag()");
        pPacket->SetCRCFlag(false);
    }
}

EStreamSendResult CStreamSocket::SendPacketStamped(CStreamConnection *pConnection, CStreamPacket *pPacket, uint32 nSendTime)
{
    EStreamSendResult e = AdmitSend(pConnection, pPacket, nSendTime);
    if (e != k_EStreamSendResultOK)
        return e;
    SealForSend(pConnection, pPacket, nSendTime);
    e = m_pTransport->SendPacket(pPacket);
    if (e != k_EStreamSendResultOK)
        return e;
    if (pConnection)
        pConnection->GetLinkStats().m_SendRate.AddBytes(nSendTime, pPacket->GetSize());
    m_pPacer->OnPacketSent(pPacket);
    return k_EStreamSendResultOK;
}

EStreamSendResult CStreamSocket::SendPackets(CStreamConnection *pConnection, CStreamPacket *const *ppPackets, int nPackets,
                                             int *pnSent)
{
    AssertMsg(nPackets <= k_nMaxSendBatch, "nPackets <= k_nMaxSendBatch");
    if (nPackets > k_nMaxSendBatch)
        nPackets = k_nMaxSendBatch;
    // A batch of one (a message sent as it comes, an ack) takes the single send: the same steps
    // and results, without the batch's bookkeeping.
    if (nPackets == 1) {
        EStreamSendResult e = SendPacket(pConnection, ppPackets[0]);
        *pnSent = e == k_EStreamSendResultOK ? 1 : 0;
        return e;
    }
    // Building the batch: each packet's pacer decision must see the ones before it as sent, so
    // the pacer is advanced as each is let through and given back for those the transport then
    // does not take.
    const uint32 nPacerTime = GetStreamTimestamp();
    uint32 rgSendTimeBefore[k_nMaxSendBatch];
    int nReady = 0;
    EStreamSendResult eStop = k_EStreamSendResultOK;
    for (; nReady < nPackets; ++nReady) {
        CStreamPacket *pPacket = ppPackets[nReady];
        rgSendTimeBefore[nReady] = pPacket->GetSendTime();
        eStop = AdmitSend(pConnection, pPacket, nPacerTime);
        if (eStop != k_EStreamSendResultOK)
            break;
        m_pPacer->OnPacketSent(pPacket);
    }
    // The batch is built: the send time is read now, right before the transport's call, and each
    // packet gets it with the trailer that covers it.
    int nSent = 0;
    EStreamSendResult e = k_EStreamSendResultOK;
    uint32 nSendTime = nPacerTime;
    if (nReady > 0) {
        nSendTime = GetStreamTimestamp();
        for (int i = 0; i < nReady; ++i)
            SealForSend(pConnection, ppPackets[i], nSendTime);
        e = m_pTransport->SendPackets(ppPackets, nReady, &nSent);
    }
    for (int i = 0; i < nSent; ++i)
        if (pConnection)
            pConnection->GetLinkStats().m_SendRate.AddBytes(nSendTime, ppPackets[i]->GetSize());
    *pnSent = nSent;
    if (nSent == nReady)
        return eStop;
    for (int i = nSent; i < nReady; ++i)
        m_pPacer->OnPacketNotSent(ppPackets[i]);
    // Past the one that failed nothing was tried (the pacer's held one included): their times
    // stay, so a packet marked for resend keeps its mark.
    for (int i = nSent + 1; i <= nReady && i < nPackets; ++i)
        ppPackets[i]->SetSendTime(rgSendTimeBefore[i]);
    return e;
}

bool CStreamSocket::WaitForPackets(int nTimeoutMs)
{
    m_bPacketsReady = m_pTransport->WaitForPackets(nTimeoutMs);
    return m_bPacketsReady;
}

bool CStreamSocket::ReapForShutdown()
{
    for (size_t i = m_vecConnections.size(); i-- > 0;) {
        CStreamConnection *pConnection = m_vecConnections[i];
        if (pConnection->IsClosed()) {
            delete pConnection;
            m_vecConnections[i] = m_vecConnections.back();
            m_vecConnections.pop_back();
        } else if (pConnection->GetState() != k_EStreamConnectionStateDisconnected &&
                   pConnection->GetState() != k_EStreamConnectionStateDisconnecting) {
            pConnection->Close();
        }
    }
    return !m_vecConnections.empty();
}

// The sockets thread's receive entry: one service pass of this socket. A received datagram walks
// these stages, each a function of its own, and never turns back:
//   1 socket           ReceivePass: IStreamTransport::ReceivePackets (a batch of k_nReceiveBatch),
//                      at most k_nMaxDatagramsPerPass a pass
//   2 CRC and routing  ReceiveDatagram (size, CRC trailer), RoutePacket (to its connection by ids
//                      and address; Connect, Unconnected and unknown peers end here)
//   3 connection       CStreamConnection::HandlePacket (handshake, CRC mode, channel number)
//   4 channel window   CStreamChannel::ReceiveDataPacket / HandleAck / HandleNack into the windows;
//                      ReceiveFEC collects a group and holds the rebuilt message
//   -- UpdatePass: CStreamConnection::Update, CStreamChannel::Update --
//   5 delivery point   CStreamChannel::DeliverMessage: reliable, FEC-rebuilt and unreliable
//                      messages all leave the channel here, in the same pass
//   6 decryption       CStreamConnection::DeliverReceivedMessage -> CStreamSessionCrypto::
//                      BOpenReceivedPacket: control messages and video payloads, one key object
//   7 session dispatch IStreamConnectionHandler::OnPacket (CStreamClient::OnPacket: control queue,
//                      remote HID, data packets to their decoder; held data replays through 6)
//   8 decoder queue    IStreamDecoder::AddPacket (sockets thread) -> 9 decoder thread
//                      (RunDecodeLoop, DecodePacket, reassembly, DecodeFrame; what it tells the
//                      session goes up through IStreamDecoderReports only) -> 10 frame queue
//                      (CStreamVideoFrameQueue, pushed on the decoder thread) -> 11 player (render
//                      pass on the main thread takes the newest due frame)
// Decryption runs on whole messages after the window, not before it: an encrypted control message
// spans its fragments and its sequence number is checked in delivery order.
bool CStreamSocket::RunFrame()
{
    uint32 nNow = ReceivePass();
    return UpdatePass(nNow);
}

uint32 CStreamSocket::ReceivePass()
{
    if (!m_bPacketsReady)
        return GetStreamTimestamp();
    m_bPacketsReady = false;
    // A pass takes at most k_nMaxDatagramsPerPass datagrams, so a flood cannot starve the updates.
    // They come from the transport in batches of one system call each, and the datagrams of a
    // batch were all here when the call returned: each is stamped with the time read right after
    // the call that returned it (a reading taken before the call could precede an arrival).
    CStreamPacket *rgPackets[k_nReceiveBatch];
    int nTaken = 0;
    while (nTaken < k_nMaxDatagramsPerPass) {
        int nWant = k_nMaxDatagramsPerPass - nTaken < k_nReceiveBatch ? k_nMaxDatagramsPerPass - nTaken : k_nReceiveBatch;
        int n = m_pTransport->ReceivePackets(rgPackets, nWant);
        if (n > 0) {
            const uint32 nArrived = GetStreamTimestamp();
            for (int i = 0; i < n; ++i) {
                ReceiveDatagram(rgPackets[i], nArrived);
                rgPackets[i]->Release();
            }
        }
        nTaken += n;
        if (n < nWant)
            break;
    }
    // The update pass after it works at the time the receiving ended.
    return GetStreamTimestamp();
}

bool CStreamSocket::UpdatePass(uint32 nNow)
{
    for (size_t i = m_vecConnections.size(); i-- > 0;) {
        CStreamConnection *pConnection = m_vecConnections[i];
        if (!pConnection->Update(nNow)) {
            delete pConnection;
            m_vecConnections[i] = m_vecConnections.back();
            m_vecConnections.pop_back();
        }
    }
    return !m_vecConnections.empty();
}

void CStreamSocket::ReceiveDatagram(CStreamPacket *pPacket, uint32 nNow)
{
    if (pPacket->GetSize() <= 0)
        return;
    char szAddr[64];
    if (pPacket->GetSize() < k_cbStreamPacketHeader) {
        pPacket->GetAddress().ToString(szAddr, sizeof(szAddr));
        LogMessage("Short message received from %s, dropping\n", szAddr);
        return;
    }
    bool bBad = pPacket->GetCRCFlag() && !pPacket->BCheckAndStripCRCTrailer();
    if (pPacket->m_nFirstReceiveTime == 0)
        pPacket->m_nFirstReceiveTime = nNow;
    pPacket->m_nLastReceiveTime = nNow;
    if (bBad) {
        pPacket->GetAddress().ToString(szAddr, sizeof(szAddr));
        LogMessage("Bad CRC on message received from %s, dropping\n", szAddr);
        return;
    }
    RoutePacket(pPacket, nNow);
}

void CStreamSocket::RoutePacket(CStreamPacket *pPacket, uint32 nNow)
{
    uint8 nType = pPacket->GetPacketType();
    if (nType == k_EStreamPacketTypeUnconnected) {
        if (pPacket->GetChannel() == 0 && !m_vecConnections.empty())
            m_vecConnections[0]->DeliverUnconnectedPacket(pPacket);
        return;
    }
    for (size_t i = m_vecConnections.size(); i-- > 0;)
        if (m_vecConnections[i]->HandlePacket(pPacket, nNow))
            return;
    if (nType == k_EStreamPacketTypeConnect && pPacket->GetChannel() == 0) {
        if (!m_vecConnections.empty() && m_vecConnections[0]->BAllowIncomingConnection(pPacket->GetAddress()))
            m_vecConnections[0]->AcceptIncomingConnection(this, pPacket, nNow);
        return;
    }
    if (nType == k_EStreamPacketTypeDisconnected)
        return;
    uint8 nSource = pPacket->GetSourceID(), nDest = pPacket->GetDestinationID();
    CIPAndPort adr = pPacket->GetAddress();
    pPacket->Reset();
    pPacket->SetAddress(adr);
    pPacket->WriteHeader(k_EStreamPacketTypeDisconnected, nDest, nSource, 0);
    SendPacket(nullptr, pPacket);
}

// ---- CStreamSocketManager ------------------------------------------------------------------------

CStreamSocketManager::CStreamSocketManager() { SetName("StreamSocketManagerThread"); }

CStreamSocketManager::~CStreamSocketManager() { Shutdown(); }

void CStreamSocketManager::SetThreaded(bool bThreaded)
{
    AssertMsg(!m_bThreadRunning, "!m_bThreadRunning");
    m_bThreaded = bThreaded;
}

void CStreamSocketManager::AddSocket(CStreamSocket *pSocket)
{
    m_Lock.Lock();
    m_vecPending.push_back(pSocket);
    if (m_bThreaded && !m_bThreadRunning) {
        Join(-1);
        m_bThreadRunning = true;
        Start(0);
    }
    m_Lock.Unlock();
}

int CStreamSocketManager::Run()
{
    ThreadSetPriority(0, 15);
    while (!m_bStopRequested && RunFrame()) {
    }
    return 0;
}

bool CStreamSocketManager::RunFrame()
{
    // The wait happens outside the lock so that senders are never held for it.
    // Passes are serialised by the pass lock, and only a pass deletes sockets, so a copy kept
    // between passes serves as the wait list.
    AUTO_LOCK(m_PassLock);
    m_Lock.Lock();
    m_vecWait.assign(m_vecActive.begin(), m_vecActive.end());
    m_Lock.Unlock();
    int nWait = 2;
    for (CStreamSocket *p : m_vecWait)
        if (p->GetWaitTimeout() < nWait)
            nWait = p->GetWaitTimeout();
    // Every socket is looked at first without waiting: the wait below is on one socket only, and
    // must not hold a pass while another one already has datagrams.
    bool bAnyReady = false;
    for (CStreamSocket *p : m_vecWait)
        bAnyReady = p->WaitForPackets(0) || bAnyReady;
    if (!bAnyReady && nWait > 0)
        for (size_t i = 0; i < m_vecWait.size(); ++i)
            m_vecWait[i]->WaitForPackets(i == 0 ? nWait : 0);

    m_Lock.Lock();
    m_vecActive.insert(m_vecActive.end(), m_vecPending.begin(), m_vecPending.end());
    m_vecPending.clear();
    for (size_t i = m_vecActive.size(); i-- > 0;) {
        if (!m_vecActive[i]->RunFrame()) {
            delete m_vecActive[i];
            m_vecActive[i] = m_vecActive.back();
            m_vecActive.pop_back();
        }
    }
    if (m_vecActive.empty()) {
        m_bThreadRunning = false;
        m_Lock.Unlock();
        return false;
    }
    m_Lock.Unlock();
    return true;
}

void CStreamSocketManager::Shutdown()
{
    m_bStopRequested = true;
    if (IsAlive())
        Join(-1);
    AUTO_LOCK(m_PassLock);
    m_Lock.Lock();
    m_bStopRequested = false;
    m_bThreadRunning = false;
    m_vecActive.insert(m_vecActive.end(), m_vecPending.begin(), m_vecPending.end());
    m_vecPending.clear();
    // Connections their owners have destroyed go now, and so do sockets left without any. A
    // connection still in use is closed instead: its owner may still call it (Destroy in
    // particular), so it keeps its socket, which the next service pass (or Shutdown) reaps
    // once the owner has let go.
    for (size_t i = m_vecActive.size(); i-- > 0;) {
        if (!m_vecActive[i]->ReapForShutdown()) {
            delete m_vecActive[i];
            m_vecActive[i] = m_vecActive.back();
            m_vecActive.pop_back();
        }
    }
    m_Lock.Unlock();
}
