// CStreamClient: construction, settings, the session state machine, connect and the frame loop.
#include "streaming/client/session/streamclient.h"

#include <cstring>

#include "common/crypto/crypto.h"
#include "common/proto/streamfiles.h"
#include "common/proto/streammessages.h"
#include "kbase/dbg.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamsessionsignalling.h"
#include "streaming/client/transport/streamtransport_knl.h"
#include "streaming/client/transport/streamtransportqrn.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransport.h"
#include "streaming/common/streamtransportudp.h"

IStreamPlayer::IStreamPlayer(CStreamClient *pClient) : m_pClient(pClient)
{
    if (pClient)
        pClient->SetPlayer(this);
}

namespace
{
const char *const k_rgpszSessionStateNames[k_ENumSessionStates] = {
    "Idle", "Connecting", "Handshake", "Authenticating", "Negotiating", "StreamStarting", "Streaming", "StreamStopping",
};
}

// Enumerator names of the transport choice carried on command lines and in streaming requests.
const char *CStreamClient::GetSessionStateName(ESessionState eState)
{
    if ((uint32)eState >= (uint32)k_ENumSessionStates) {
        AssertMsg(false, "eSessionState < k_ENumSessionStates");
        return "UNKNOWN";
    }
    return k_rgpszSessionStateNames[eState];
}

CStreamClient::CStreamClient()
{
    ResetConnection();
}

CStreamClient::~CStreamClient()
{
    Shutdown();
    StopAudioDecoder();
    StopVideoDecoder();
}

void CStreamClient::SetSettingsPath(const char *pszPath)
{
    m_sSettingsPath = pszPath ? pszPath : "";
    if (LoadStreamingClientConfig(m_sSettingsPath.c_str(), &m_ClientConfig) == k_EStreamFileLoadParseFailed) {
        // Whatever parsed before the failure stays.
        LogWarning("Couldn't parse settings from %s\n", m_sSettingsPath.c_str());
    }
}

void CStreamClient::SaveSettings()
{
    if (m_sSettingsPath.empty())
        return;
    if (!BSaveStreamingClientConfig(m_sSettingsPath.c_str(), m_ClientConfig))
        LogWarning("Couldn't write to settings file %s\n", m_sSettingsPath.c_str());
}

void CStreamClient::SetStatsPath(const char *pszPath) { m_sStatsPath = pszPath ? pszPath : ""; }

bool CStreamClient::SetUseThreads(bool bUseThreads)
{
    m_bThreadedNetwork = m_bThreadedAudioDecoder = m_bThreadedVideoDecoder = bUseThreads;
    SetStreamSocketManagerThreaded(bUseThreads);
    return true;
}

void CStreamClient::SetPlayer(IStreamPlayer *pPlayer)
{
    AssertMsg(m_eSessionState.load() == k_ESessionStateIdle, "m_eSessionState == k_ESessionStateIdle");
    m_pPlayer = pPlayer;
}

void CStreamClient::SetSessionKey(const uint8 *pubKey, uint32 cubKey)
{
    m_SessionCrypto.SetKey(pubKey, cubKey);
}

void CStreamClient::AddServerAddress(const CIPAndPort &adr)
{
    AUTO_LOCK(m_AddressLock);
    for (const CIPAndPort &a : m_vecServerAddresses)
        if (a.BEqual(adr))
            return;
    char szAddress[64];
    adr.ToString(szAddress, sizeof(szAddress));
    LogMessage("Server available at address: %s\n", szAddress);
    m_vecServerAddresses.push_back(adr);
}

int CStreamClient::GetServerAddressCount()
{
    AUTO_LOCK(m_AddressLock);
    return (int)m_vecServerAddresses.size();
}

bool CStreamClient::BGetServerAddress(int iIndex, CIPAndPort *pAdr)
{
    AUTO_LOCK(m_AddressLock);
    if (iIndex < 0 || iIndex >= (int)m_vecServerAddresses.size())
        return false;
    *pAdr = m_vecServerAddresses[iIndex];
    return true;
}

std::string CStreamClient::GetTransportDescription()
{
    if (!m_pConnection || !m_pConnection->GetSocket())
        return std::string();
    CUtlString s = m_pConnection->GetSocket()->GetTransport()->GetDescription();
    return s.Get() ? std::string(s.Get()) : std::string();
}

void CStreamClient::SetSessionState(ESessionState eState)
{
    ESessionState eOld = m_eSessionState.load();
    if (eOld == eState)
        return;
    LogMessage("Session state %s -> %s\n", GetSessionStateName(eOld), GetSessionStateName(eState));
    m_eSessionState.store(eState);
    if (eState == k_ESessionStateHandshake)
        m_unSetupStartTime.store(GetStreamTimestamp() | 1);
    if (eState == k_ESessionStateStreamStopping)
        m_bStreamPaused.store(false);
}

// A set-up step on the main thread moves the session on only from the state it was taken in.
// The sockets thread reports a lost connection (to Idle) under the socket manager's lock; taking
// the same lock here keeps a step that was already under way from bringing a session whose
// connection is gone back to life (a session left in Streaming on a dead connection never ends).
bool CStreamClient::BAdvanceSessionState(ESessionState eFrom, ESessionState eTo)
{
    LockStreamSocketManager();
    bool bAdvanced = m_eSessionState.load() == eFrom;
    if (bAdvanced)
        SetSessionState(eTo);
    UnlockStreamSocketManager();
    return bAdvanced;
}

bool CStreamClient::Connect(int eTransport, int nUniverse, int nRealm, uint64 unRemoteID, const CIPAndPort &adrServer,
                            const char *pszRelay, const char *pszCertificate, bool bAllowP2P)
{
    // The transport signalling client addresses the host: its id is the signals' target.
    m_unRemoteID = unRemoteID;
    Assert(!m_pConnection);
    if (m_pConnection)
        return false;
    IStreamTransport *pTransport = nullptr;
    CStreamTransportUDP *pUDP = nullptr;
    if (eTransport == k_nStreamTransportUDP) {
        char szAddress[64];
        adrServer.ToString(szAddress, sizeof(szAddress));
        LogMessage("Connecting to server at %s using direct UDP\n", szAddress);
        pUDP = new CStreamTransportUDP;
        pTransport = pUDP;
    } else if (eTransport == k_nStreamTransportQRN) {
        LogMessage("Connecting to server using relay and peer-to-peer transport\n");
        pTransport = new CStreamTransportQRN(true, pszCertificate, pszRelay, bAllowP2P);
    } else if (eTransport == k_nStreamTransportUDP_KNL) {
        pTransport = new CStreamTransportUDP_KNL(&adrServer);
    } else {
        LogMessage("Unrecognized stream transport %s\n", GetStreamTransportName(eTransport));
        return false;
    }
    if (!pTransport->BInit()) {
        pTransport->Release();
        return false;
    }
    m_eTransport = eTransport;
    m_pTransportClient = CStreamSessionSignalling::Create(eTransport, pTransport, nUniverse, nRealm, unRemoteID, m_SessionCrypto.GetKey());
    m_bSignallingServiceUnreached = false;
    m_sRelay = pszRelay ? pszRelay : "";
    if (!ConnectOverTransport(pTransport, adrServer))
        return false;
    m_pUDPTransport = pUDP;
    m_eTransport = eTransport;
    return true;
}

bool CStreamClient::ConnectOverTransport(IStreamTransport *pTransport, const CIPAndPort &adrServer)
{
    Assert(!m_pConnection);
    if (m_pConnection || !pTransport) {
        if (pTransport)
            pTransport->Release();
        return false;
    }
    m_adrServer = adrServer;
    m_bHostConnectionLost = false;
    m_pConnection = CreateStreamConnection(pTransport);
    m_pConnection->SetConnectionHandler(this);
    m_pConnection->SetSessionCrypto(&m_SessionCrypto);
    pTransport->Release();
    SetSessionState(k_ESessionStateConnecting);
    m_pConnection->Connect(adrServer);
    return true;
}

void CStreamClient::OnDisconnected(CStreamConnection *pConnection)
{
    if (pConnection && pConnection->BClosedByInactivity())
        m_bHostConnectionLost = true;
    if (m_eSessionState.load() == k_ESessionStateStreaming)
        SetSessionState(k_ESessionStateStreamStopping);
    else
        SetSessionState(k_ESessionStateIdle);
}

void CStreamClient::Disconnect()
{
    if (!m_pConnection)
        return;
    // The client ends the session itself from here: its connection's callbacks stop before the
    // close, so the sockets thread cannot report the close (moving the state under the stream
    // being finished here) nor hand over more packets.
    LockStreamSocketManager();
    m_pConnection->SetConnectionHandler(nullptr);
    m_pConnection->Close();
    UnlockStreamSocketManager();
    ESessionState eState = m_eSessionState.load();
    if (eState == k_ESessionStateStreaming || eState == k_ESessionStateStreamStopping)
        FinishStream();
    ResetConnection();
}

void CStreamClient::ResetConnection()
{
    {
        // The recording thread may be inside SendMicrophoneData: it sees either the live
        // connection or none, never one being destroyed. The socket manager's lock comes first,
        // as on the negotiation path (which holds it while the player opens the microphone and
        // the encoder takes the microphone lock); Destroy takes it again inside.
        LockStreamSocketManager();
        {
            AUTO_LOCK(m_MicrophoneSendMutex);
            if (m_pConnection) {
                m_pConnection->Destroy();
                m_pConnection = nullptr;
            }
            m_nMicrophoneChannel = 0;
        }
        UnlockStreamSocketManager();
    }
    delete m_pTransportClient;
    m_pTransportClient = nullptr;
    m_eTransport = 0;
    m_bStreamPaused.store(false);
    m_pUDPTransport = nullptr;
    m_nNextDataChannel = 0;
    m_nAudioChannel.store(0);
    SetVideoChannel(0, k_EStreamVideoCodecNone);
    m_unTargetFramerateNumerator = m_unTargetFramerateDenominator = 0;
    m_nTargetBitrate = 0;
    m_SessionCrypto.ResetSequences();
    m_unSetupStartTime.store(0);

    m_InputRecorder.Reset();

    for (;;) {
        CStreamPacket *pPacket = nullptr;
        {
            AUTO_LOCK(m_ControlQueueMutex);
            if (m_ControlQueue.empty())
                break;
            pPacket = m_ControlQueue.front();
            m_ControlQueue.pop_front();
        }
        pPacket->Release();
    }
    {
        AUTO_LOCK(m_ControlQueueMutex);
        std::deque<CStreamPacket *>().swap(m_ControlQueue);
    }
    LockStreamSocketManager();
    for (CStreamPacket *p : m_vecPendingDataPackets)
        p->Release();
    m_vecPendingDataPackets.clear();
    UnlockStreamSocketManager();
    m_LogQueue.Clear();
    SetSessionState(k_ESessionStateIdle);
}

void CStreamClient::Shutdown()
{
    Disconnect();
    m_pConnection = nullptr;
    delete m_pTransportClient;
    m_pTransportClient = nullptr;
    m_pUDPTransport = nullptr;
    m_eTransport = 0;
}

void CStreamClient::RunFrame()
{
    AssertMsg(m_pTransportClient || m_pConnection, "m_pTransportClient");
    CheckDecoderRestarts();
    if (m_InputRecorder.BPlaying())
        m_InputRecorder.RunPlayback(GetStreamTimestamp(),
                                    [this](int nType, const google::protobuf::Message &msg) { SendControlMessage(nType, msg); });
    if (!m_bThreadedNetwork)
        RunStreamSocketManagerFrame();
    if (m_pTransportClient) {
        m_pTransportClient->RunFrame();
        m_bSignallingServiceUnreached = m_pTransportClient->BSignalsWaitedForUnreachedService();
    }
    DispatchControlPackets();
    PollDecoders();
    switch (m_eSessionState.load()) {
    case k_ESessionStateHandshake:
    case k_ESessionStateAuthenticating:
    case k_ESessionStateNegotiating:
        CheckSetupTimeout();
        break;
    case k_ESessionStateStreamStarting:
        CompleteNegotiation();
        break;
    case k_ESessionStateStreaming:
        UpdateStreaming();
        break;
    case k_ESessionStateStreamStopping:
        FinishStream();
        break;
    default:
        break;
    }
    FlushLogMessages();
}

// A host that completes the handshake and then never finishes negotiating would otherwise keep
// the session in set-up for ever; the connection's keep-alives stop the inactivity time-out.
void CStreamClient::CheckSetupTimeout()
{
    uint32 unStart = m_unSetupStartTime.load();
    if (!unStart)
        return;
    if ((int32)(GetStreamTimestamp() - unStart) <= (int32)k_nStreamSetupTimeout)
        return;
    LogWarning("Session set-up timed out in state %s\n", GetSessionStateName(m_eSessionState.load()));
    Disconnect();
    if (m_pPlayer)
        m_pPlayer->ShowError(k_nStreamErrorCouldNotConnect);
}

int CStreamClient::GetQueuedControlPacketCount()
{
    AUTO_LOCK(m_ControlQueueMutex);
    return (int)m_ControlQueue.size();
}

int CStreamClient::GetQueuedLogMessageCount()
{
    return m_LogQueue.GetCount();
}

int CStreamClient::GetPendingDataPacketCount()
{
    LockStreamSocketManager();
    int n = (int)m_vecPendingDataPackets.size();
    UnlockStreamSocketManager();
    return n;
}
