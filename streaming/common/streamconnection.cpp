// Stream connection lifecycle, packet dispatch and channel scheduling.
#include "streaming/common/streamconnection.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <unistd.h>

#include "kbase/dbg.h"
#include "kutil/checksum_crc.h"
#include "streaming/common/streamchannel.h"
#include "streaming/common/streamsessioncrypto.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransport.h"

bool IStreamConnectionHandler::BAllowIncomingConnection(const CIPAndPort &) { return true; }
void IStreamConnectionHandler::OnIncomingConnection(CStreamConnection *)
{
    AssertMsg(false, "This should be implemented for server connections");
}
void IStreamConnectionHandler::OnUnconnectedPacket(CStreamConnection *, CStreamPacket *) {}
void IStreamConnectionHandler::OnConnected(CStreamConnection *) {}
void IStreamConnectionHandler::OnPacketDecryptFailed(CStreamConnection *, CStreamPacket *) {}
void IStreamConnectionHandler::OnConnectionUpdate(CStreamConnection *) {}
void IStreamConnectionHandler::OnDisconnected(CStreamConnection *) {}

static CThreadMutex s_IDMutex;
static int s_nNextID = 0;

uint8 GenerateStreamConnectionID()
{
    s_IDMutex.Lock();
    while (s_nNextID == 0)
        s_nNextID = rand() % 255;
    uint8 n = (uint8)s_nNextID;
    s_nNextID = s_nNextID >= 255 ? 1 : s_nNextID + 1;
    s_IDMutex.Unlock();
    return n;
}

static uint32 ConnectPayloadCRC() { return Crc32cOfBuffer("Connect", 7); }

static void AddressText(const CIPAndPort &adr, char *psz, size_t cch) { adr.ToString(psz, cch); }

static CThreadMutex s_WrapperMutex;
static PFNStreamTransportWrapper s_pfnTransportWrapper = nullptr;
static void *s_pTransportWrapperContext = nullptr;

void SetStreamTransportWrapper(PFNStreamTransportWrapper pfnWrapper, void *pContext)
{
    s_WrapperMutex.Lock();
    s_pfnTransportWrapper = pfnWrapper;
    s_pTransportWrapperContext = pfnWrapper ? pContext : nullptr;
    s_WrapperMutex.Unlock();
}

CStreamConnection *CreateStreamConnection(IStreamTransport *pTransport)
{
    s_WrapperMutex.Lock();
    IStreamTransport *pWrapped = s_pfnTransportWrapper ? s_pfnTransportWrapper(pTransport, s_pTransportWrapperContext) : nullptr;
    s_WrapperMutex.Unlock();
    CStreamSocket *pSocket = new CStreamSocket(pWrapped ? pWrapped : pTransport);
    if (pWrapped)
        pWrapped->Release();
    return new CStreamConnection(pSocket);
}

CStreamConnection::CStreamConnection(CStreamSocket *pSocket) : m_pSocket(pSocket), m_LinkStats(GetStreamTimestamp())
{
    uint32 nNow = GetStreamTimestamp();
    m_nLocalID = GenerateStreamConnectionID();
    m_nLastUpdateTime = nNow;
    m_nLastReceiveTime = nNow;
    m_LinkStats.m_nLastEchoTime = nNow;
    for (auto &p : m_pChannels)
        p.store(nullptr);
    for (auto &p : m_pSortedChannels)
        p = nullptr;
    pSocket->AddConnection(this);
}

CStreamConnection::~CStreamConnection()
{
    Assert(IsClosed());
    for (auto &p : m_pChannels)
        delete p.exchange(nullptr);
}

bool CStreamConnection::BChargeFECGroupBytes(int64 cb)
{
    int64 cbHeld = m_cbFECGroupBytes.load(std::memory_order_relaxed);
    if (cb > 0 && cbHeld + cb > m_cbFECReceiveBudget.load(std::memory_order_relaxed))
        return false;
    m_cbFECGroupBytes.store(cbHeld + cb, std::memory_order_relaxed);
    return true;
}

void CStreamConnection::NoteFECGroupDropped(int nChannel, uint16 nGroup, int64 cbGroup)
{
    m_nFECDroppedGroups.fetch_add(1, std::memory_order_relaxed);
    ++m_nFECDropsUnreported;
    uint32 nNow = GetStreamTimestamp();
    if (m_bFECDropLogged && (uint32)(nNow - m_nLastFECDropLogTime) < k_nFECDropLogInterval)
        return;
    LogMessage("Dropped FEC group %u on channel %d: %lld bytes would pass the receive budget of %lld bytes "
               "(dropped since the last report: %u)\n",
               (unsigned)nGroup, nChannel, (long long)cbGroup,
               (long long)m_cbFECReceiveBudget.load(std::memory_order_relaxed), m_nFECDropsUnreported);
    m_nFECDropsUnreported = 0;
    m_bFECDropLogged = true;
    m_nLastFECDropLogTime = nNow;
}

static_assert(std::is_trivially_copyable_v<CIPAndPort>, "the peer address is copied as words");

void CStreamPeerAddress::Store(const CIPAndPort &adr)
{
    uint64 rgWords[k_nWords] = {};
    memcpy(rgWords, &adr, sizeof(adr));
    uint32 nSequence = m_nSequence.load(std::memory_order_relaxed);
    m_nSequence.store(nSequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < k_nWords; ++i)
        m_rgWords[i].store(rgWords[i], std::memory_order_relaxed);
    m_nSequence.store(nSequence + 2, std::memory_order_release);
}

CIPAndPort CStreamPeerAddress::Load() const
{
    uint64 rgWords[k_nWords];
    for (;;) {
        uint32 nSequence = m_nSequence.load(std::memory_order_acquire);
        if ((nSequence & 1) == 0) {
            for (int i = 0; i < k_nWords; ++i)
                rgWords[i] = m_rgWords[i].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (m_nSequence.load(std::memory_order_relaxed) == nSequence)
                break;
        }
        _mm_pause();
    }
    CIPAndPort adr;
    memcpy(&adr, rgWords, sizeof(adr));
    return adr;
}

CIPAndPort CStreamConnection::GetRemoteAddress() const { return m_adrRemote.Load(); }

bool CStreamConnection::BFromPeer(const CStreamPacket *pPacket) const { return m_adrRemote.BEquals(pPacket->GetAddress()); }

bool CStreamConnection::Connect(const CIPAndPort &adrPeer)
{
    Assert(!IsClosed());
    Assert(!m_bAcceptingConnections);
    Assert(m_pConnectionHandler);
    if (IsClosed())
        return false;
    if (GetState() != k_EStreamConnectionStateDisconnected) {
        Close();
        // The socket thread completes the close; without it (an unthreaded manager nobody
        // pumps) the wait gives up rather than hang.
        for (int nWaited = 0; GetState() != k_EStreamConnectionStateDisconnected; nWaited += 10) {
            if (nWaited >= k_nConnectCloseWaitMs)
                return false;
            usleep(10000);
        }
    }
    m_AddressMutex.Lock();
    m_adrRemote.Store(adrPeer);
    m_AddressMutex.Unlock();
    m_nLastConnectSendTime = 0;
    m_bClosedByInactivity = false;
    // The silence of an earlier session must not close the new attempt at once.
    m_nLastReceiveTime = GetStreamTimestamp();
    m_eState = k_EStreamConnectionStateConnecting;
    return SendConnect();
}

bool CStreamConnection::SendConnect()
{
    CStreamSocket *pSocket = m_pSocket.load();
    if (!pSocket)
        return false;
    CStreamPacket *p = new CStreamPacket;
    p->SetAddress(GetRemoteAddress());
    p->WriteHeader(k_EStreamPacketTypeConnect, GetLocalID(), 0, 0);
    StreamWriteU32(p->GetPayload(), ConnectPayloadCRC());
    p->SetDataSize(17);
    bool bOK = pSocket->SendPacket(this, p) == k_EStreamSendResultOK;
    p->Release();
    return bOK;
}

void CStreamConnection::Close()
{
    Assert(!IsClosed());
    CStreamSocket *pSocket = m_pSocket.load();
    if (!pSocket)
        return;
    if (GetState() == k_EStreamConnectionStateConnected) {
        CStreamPacket *p = new CStreamPacket;
        p->SetAddress(GetRemoteAddress());
        p->WriteHeader(k_EStreamPacketTypeDisconnected, GetLocalID(), GetRemoteID(), 0);
        pSocket->SendPacket(this, p);
        p->Release();
    }
    LockStreamSocketManager();
    if (GetState() != k_EStreamConnectionStateDisconnected)
        m_eState = k_EStreamConnectionStateDisconnecting;
    UnlockStreamSocketManager();
}

void CStreamConnection::Destroy()
{
    if (!m_pSocket.load())
        return;
    Close();
    LockStreamSocketManager();
    m_bAcceptingConnections = false;
    m_pSocket = nullptr;
    m_pConnectionHandler = nullptr;
    m_pSessionCrypto = nullptr;
    UnlockStreamSocketManager();
}

void CStreamConnection::Pause() { m_bPaused = true; }

void CStreamConnection::Resume()
{
    m_bPaused = false;
    m_nLastReceiveTime = m_nLastUpdateTime.load();
    m_LinkStats.m_nLastEchoTime = m_nLastUpdateTime.load();
}

EStreamSendResult CStreamConnection::SendUnconnectedPacket(const CIPAndPort &adr, CStreamPacket *pPacket)
{
    CStreamSocket *pSocket = m_pSocket.load();
    if (!pSocket)
        return k_EStreamSendResultNotConnected;
    pPacket->SetAddress(adr);
    pPacket->WriteHeader(k_EStreamPacketTypeUnconnected, 0, 0, 0);
    return pSocket->SendPacket(this, pPacket);
}

bool CStreamConnection::BAllowIncomingConnection(const CIPAndPort &adrSender)
{
    IStreamConnectionHandler *pHandler = m_pConnectionHandler.load();
    return m_bAcceptingConnections && pHandler && pHandler->BAllowIncomingConnection(adrSender);
}

void CStreamConnection::AcceptIncomingConnection(CStreamSocket *pSocket, CStreamPacket *pConnect, uint32 nNow)
{
    CStreamConnection *pNew = new CStreamConnection(pSocket);
    IStreamConnectionHandler *pHandler = m_pConnectionHandler.load();
    pNew->m_pConnectionHandler = pHandler;
    pNew->m_AddressMutex.Lock();
    pNew->m_adrRemote.Store(pConnect->GetAddress());
    pNew->m_AddressMutex.Unlock();
    pNew->HandlePacket(pConnect, nNow);
    AssertMsg(pHandler, "m_pConnectionHandler");
    if (pHandler)
        pHandler->OnIncomingConnection(pNew);
}

void CStreamConnection::DeliverUnconnectedPacket(CStreamPacket *pPacket)
{
    if (IStreamConnectionHandler *pHandler = m_pConnectionHandler.load())
        pHandler->OnUnconnectedPacket(this, pPacket);
}

void CStreamConnection::DeliverReceivedMessage(CStreamPacket *pMessage)
{
    IStreamConnectionHandler *pHandler = m_pConnectionHandler.load();
    if (!pHandler)
        return;
    CStreamSessionCrypto *pCrypto = m_pSessionCrypto.load();
    if (pCrypto && !pCrypto->BOpenReceivedPacket(pMessage))
        pHandler->OnPacketDecryptFailed(this, pMessage);
    else
        pHandler->OnPacket(this, pMessage);
}

void CStreamConnection::CountPacket(CStreamPacket *pPacket, uint32 nNow)
{
    m_nLastReceiveTime = nNow;
    m_LinkStats.m_PacketCounter.Add(nNow, 1, false);
    m_LinkStats.m_ReceiveRate.AddBytes(nNow, pPacket->GetSize());
}

bool CStreamConnection::HandlePacket(CStreamPacket *pPacket, uint32 nNow)
{
    uint8 nType = pPacket->GetPacketType();
    switch (nType) {
    case k_EStreamPacketTypeConnected:
        if (pPacket->GetDestinationID() != GetLocalID() || !BFromPeer(pPacket))
            return false;
        CountPacket(pPacket, nNow);
        HandleConnected(pPacket, nNow);
        return true;
    case k_EStreamPacketTypeDisconnected:
        if (pPacket->GetSourceID() != GetRemoteID() || pPacket->GetDestinationID() != GetLocalID() || !BFromPeer(pPacket))
            return false;
        CountPacket(pPacket, nNow);
        if (GetState() == k_EStreamConnectionStateConnected)
            Close();
        return true;
    case k_EStreamPacketTypeConnect:
        if (m_bAcceptingConnections || !BFromPeer(pPacket))
            return false;
        if (GetRemoteID() != 0 && pPacket->GetSourceID() != GetRemoteID())
            return false;
        CountPacket(pPacket, nNow);
        HandleConnect(pPacket, nNow);
        return true;
    default:
        break;
    }
    if (pPacket->GetSourceID() != GetRemoteID() || pPacket->GetDestinationID() != GetLocalID() || !BFromPeer(pPacket))
        return false;
    char szAddr[64];
    if (m_bCRCMode && !pPacket->GetCRCFlag()) {
        AddressText(pPacket->GetAddress(), szAddr, sizeof(szAddr));
        LogMessage("Unexpected no-CRC message received from %s, dropping\n", szAddr);
        return true;
    }
    if (pPacket->GetChannel() > STREAM_LAST_VALID_CHANNEL_ID) {
        AddressText(pPacket->GetAddress(), szAddr, sizeof(szAddr));
        LogMessage("Invalid channel number %d received from %s, dropping\n", (int)pPacket->GetChannel(), szAddr);
        return true;
    }
    CountPacket(pPacket, nNow);
    CStreamChannel *pChannel = GetChannel(pPacket->GetChannel());
    if (!pChannel)
        return true;
    switch (nType) {
    case k_EStreamPacketTypeUnreliableMessage:
    case k_EStreamPacketTypeUnreliableMessageFragment:
        pChannel->ReceiveDataPacket(&pChannel->m_UnreliableState, pPacket);
        break;
    case k_EStreamPacketTypeReliableMessage:
    case k_EStreamPacketTypeReliableMessageFragment:
        pChannel->ReceiveDataPacket(&pChannel->m_ReliableState, pPacket);
        break;
    case k_EStreamPacketTypeReliableAck:
        pChannel->HandleAck(pPacket, nNow);
        break;
    case k_EStreamPacketTypeReliableNack:
        pChannel->HandleNack(&pChannel->m_ReliableState, pPacket, nNow);
        break;
    case k_EStreamPacketTypeUnreliableNack:
        pChannel->HandleNack(&pChannel->m_UnreliableState, pPacket, nNow);
        break;
    case k_EStreamPacketTypeUnreliableFEC:
        pChannel->ReceiveFEC(pPacket);
        break;
    default:
        break;
    }
    return true;
}

void CStreamConnection::HandleConnect(CStreamPacket *pPacket, uint32 nNow)
{
    char szAddr[64];
    m_bCRCMode = false;
    if (pPacket->GetSize() > k_cbStreamPacketHeader) {
        if (pPacket->GetSize() <= 16) {
            AddressText(pPacket->GetAddress(), szAddr, sizeof(szAddr));
            LogMessage("Bad size for Connect received from %s, dropping\n", szAddr);
            return;
        }
        if (StreamReadU32(pPacket->GetPayload()) != ConnectPayloadCRC()) {
            AddressText(pPacket->GetAddress(), szAddr, sizeof(szAddr));
            LogMessage("Bad CRC for Connect received from %s, dropping\n", szAddr);
            return;
        }
        m_bCRCMode = true;
    }
    m_AddressMutex.Lock();
    m_adrRemote.Store(pPacket->GetAddress());
    m_AddressMutex.Unlock();
    m_eState = k_EStreamConnectionStateConnected;
    m_nRemoteID = pPacket->GetSourceID();
    OnRTTSample(nNow, pPacket->GetSendTime(), nNow);

    uint32 nConnectSendTime = pPacket->GetSendTime();
    CIPAndPort adr = pPacket->GetAddress();
    pPacket->Reset();
    pPacket->SetAddress(adr);
    pPacket->WriteHeader(k_EStreamPacketTypeConnected, GetLocalID(), GetRemoteID(), 0);
    StreamWriteU32(pPacket->GetPayload(), nConnectSendTime);
    pPacket->SetDataSize(17);
    if (CStreamSocket *pSocket = m_pSocket.load())
        pSocket->SendPacket(this, pPacket);
}

void CStreamConnection::HandleConnected(CStreamPacket *pPacket, uint32 nNow)
{
    if (GetState() != k_EStreamConnectionStateConnecting)
        return;
    if (pPacket->GetSize() != 17) {
        char szAddr[64];
        AddressText(pPacket->GetAddress(), szAddr, sizeof(szAddr));
        LogMessage("Bad size for Connected received from %s, dropping\n", szAddr);
        return;
    }
    m_bCRCMode = pPacket->GetCRCFlag();
    m_nRemoteID = pPacket->GetSourceID();
    m_eState = k_EStreamConnectionStateConnected;
    OnRTTSample(StreamReadU32(pPacket->GetPayload()), pPacket->GetSendTime(), nNow);
    IStreamConnectionHandler *pHandler = m_pConnectionHandler.load();
    AssertMsg(pHandler, "m_pConnectionHandler");
    if (pHandler)
        pHandler->OnConnected(this);
}

bool CStreamConnection::Update(uint32 nNow)
{
    m_nLastUpdateTime = nNow;
    EStreamConnectionState eState = GetState();
    if (eState == k_EStreamConnectionStateConnecting) {
        if (m_nLastConnectSendTime == 0 || nNow - m_nLastConnectSendTime >= 0x1999) {
            SendConnect();
            m_nLastConnectSendTime = nNow;
        }
    } else if (eState == k_EStreamConnectionStateConnected) {
        UpdateChannels(nNow);
    } else if (eState == k_EStreamConnectionStateDisconnecting) {
        if (IStreamConnectionHandler *pHandler = m_pConnectionHandler.load())
            pHandler->OnDisconnected(this);
        m_AddressMutex.Lock();
        m_adrRemote.Store(CIPAndPort());
        m_AddressMutex.Unlock();
        m_nLocalID = GenerateStreamConnectionID();
        m_nRemoteID = 0;
        m_eState = k_EStreamConnectionStateDisconnected;
    }
    if (!m_pSocket.load())
        return false;
    uint32 nLimit = m_bPaused ? 0xB40000 : 0xF0000;
    // Another thread may stamp a receive (or a new Connect) after the caller read nNow: that is no
    // silence at all, not four billion ticks of it.
    uint32 nLastReceive = m_nLastReceiveTime.load();
    uint32 nSilence = StreamTimeAfter(nLastReceive, nNow) ? 0 : nNow - nLastReceive;
    eState = GetState();
    if (nSilence >= nLimit && (eState == k_EStreamConnectionStateConnecting || eState == k_EStreamConnectionStateConnected)) {
        LogMessage("Disconnecting due to inactivity (%d seconds), has the network failed or the remote side crashed?\n",
                   (int)((nSilence + 0x8000) >> 16));
        m_bClosedByInactivity = true;
        Close();
    }
    if (IStreamConnectionHandler *pHandler = m_pConnectionHandler.load())
        pHandler->OnConnectionUpdate(this);
    return m_pSocket.load() != nullptr;
}

CStreamChannel *CStreamConnection::GetChannel(int nChannel)
{
    uint8 n = (uint8)nChannel;
    if (n > STREAM_LAST_VALID_CHANNEL_ID) {
        AssertMsg(false, "nChannel <= STREAM_LAST_VALID_CHANNEL_ID");
        return nullptr;
    }
    CStreamChannel *p = m_pChannels[n].load(std::memory_order_acquire);
    if (p)
        return p;
    m_Mutex.Lock();
    uint32 nNow = GetStreamTimestamp();
    for (int i = 0; i <= n; ++i)
        if (!m_pChannels[i].load(std::memory_order_relaxed))
            m_pChannels[i].store(new CStreamChannel(this, m_pSocket.load(), (uint8)i, nNow), std::memory_order_release);
    m_bChannelOrderDirty = true;
    p = m_pChannels[n].load();
    m_Mutex.Unlock();
    return p;
}

EStreamSendResult CStreamConnection::SendReliable(CStreamPacket *pPacket, int nChannel)
{
    return SendOnChannel(pPacket, nChannel, true);
}

EStreamSendResult CStreamConnection::SendUnreliable(CStreamPacket *pPacket, int nChannel)
{
    return SendOnChannel(pPacket, nChannel, false);
}

EStreamSendResult CStreamConnection::SendOnChannel(CStreamPacket *pPacket, int nChannel, bool bReliable)
{
    CStreamSocket *pSocket = m_pSocket.load();
    if (!BIsConnected() || !pSocket)
        return k_EStreamSendResultNotConnected;
    CStreamChannel *pChannel = GetChannel(nChannel);
    if (!pChannel)
        return k_EStreamSendResultFailed;
    EStreamSendResult eAdmitted = pSocket->GetTransport()->AdmitMessage(pPacket, nChannel, bReliable);
    if (eAdmitted != k_EStreamSendResultOK)
        return eAdmitted;
    if (bReliable)
        return pChannel->SendReliable(pPacket);
    return m_bFECEnabled ? pChannel->SendUnreliableFEC(pPacket) : pChannel->SendUnreliableMessage(pPacket);
}

void CStreamConnection::SetChannelPriority(int nChannel, int nPriority)
{
    if (CStreamChannel *p = GetChannel(nChannel)) {
        p->m_nPriority = nPriority;
        m_bChannelOrderDirty = true;
    }
}

void CStreamConnection::SetChannelHoldTime(int nChannel, uint32 nHoldTime)
{
    if (CStreamChannel *p = GetChannel(nChannel))
        p->m_nHoldTime = nHoldTime;
}

CStreamChannel *CStreamConnection::SetChannelFECPercentage(int nChannel, int nPercent)
{
    CStreamChannel *p = GetChannel(nChannel);
    if (p)
        p->m_nFECPercentage = nPercent;
    return p;
}

uint32 CStreamConnection::GetUnreliableQueueDelay(int nChannel)
{
    CStreamChannel *p = GetChannel(nChannel);
    return p ? p->GetUnreliableQueueDelay() : 0;
}

void CStreamConnection::SetSendRate(int32 nBytesPerSecond)
{
    if (CStreamSocket *p = m_pSocket.load())
        p->SetSendRate(nBytesPerSecond);
}

int CStreamConnection::RefreshChannelOrder()
{
    int n = 0;
    if (m_bChannelOrderDirty.exchange(false)) {
        // The sort orders a copy of the priorities: another thread may set one meanwhile, and a
        // comparison whose answer changes during the sort lets it step outside the array. A
        // priority set after the copy marks the order dirty again, for the next refresh.
        struct ChannelPriority_t
        {
            int32 m_nPriority;
            CStreamChannel *m_pChannel;
        } rgOrder[32];
        m_Mutex.Lock();
        for (n = 0; n < 32; ++n) {
            CStreamChannel *p = m_pChannels[n].load();
            if (!p)
                break;
            rgOrder[n] = {p->m_nPriority.load(), p};
        }
        m_Mutex.Unlock();
        // Equal priorities keep ascending channel numbers.
        std::stable_sort(rgOrder, rgOrder + n, [](const ChannelPriority_t &a, const ChannelPriority_t &b) {
            return a.m_nPriority > b.m_nPriority;
        });
        for (int i = 0; i < n; ++i)
            m_pSortedChannels[i] = rgOrder[i].m_pChannel;
        if (n < 32)
            m_pSortedChannels[n] = nullptr;
    } else {
        while (n < 32 && m_pSortedChannels[n])
            ++n;
    }
    return n;
}

int CStreamConnection::GetChannelOrder(uint8 *pOut)
{
    int n = RefreshChannelOrder();
    for (int i = 0; i < n; ++i)
        pOut[i] = m_pSortedChannels[i]->GetChannel();
    return n;
}

void CStreamConnection::UpdateChannels(uint32 nNow)
{
    int n = RefreshChannelOrder();
    for (int i = 0; i < n; ++i) {
        m_pSortedChannels[i]->Update(nNow);
        if (IsClosed() || GetState() != k_EStreamConnectionStateConnected)
            return;
    }
    int s = m_nFlushRotation;
    for (int i = 0; i < n; ++i) {
        if (s < n) {
            m_pSortedChannels[s]->FlushUnreliable(nNow);
            ++s;
        } else {
            m_pSortedChannels[0]->FlushUnreliable(nNow);
            s = 1;
        }
    }
    ++m_nFlushRotation;
    if (m_nFlushRotation > n)
        m_nFlushRotation = 0;
}
