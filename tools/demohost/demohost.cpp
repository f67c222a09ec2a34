// The demo host's protocol side: accept, set-up, streaming, network test, logging, misbehaviour.
#include "tools/demohost/demohost.h"
#include "tools/demohost/demohost_knl.h"

#include "kelvomessages_hiddevices.pb.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>

#include "common/crypto/crypto.h"
#include "common/proto/streammessages.h"
#include "kbase/dbg.h"
#include "kbase/testclock.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/common/streamchannel.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streampacer.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"

// Every packet the host sends passes here: the misbehaviour switches drop, repeat or silence
// them, the clock skew moves their send time (the CRC trailer is written again over it), and a
// link rate holds data back once the link is busy.
class CDemoImpairTransport : public IStreamTransport
{
public:
    CDemoImpairTransport(IStreamTransport *pInner, const CDemoHostOptions &options)
        : m_pInner(pInner), m_nDropPercent(options.m_nDropPercent), m_nDuplicatePercent(options.m_nDuplicatePercent),
          m_nSkew(SkewInStreamTime(options.m_nClockSkewMilliseconds)), m_nLinkRateKbps(options.m_nLinkRateKbps),
          m_Random(options.m_unSeed)
    {
    }

    static uint32 SkewInStreamTime(int64 nMilliseconds)
    {
        return (uint32)(int32)(nMilliseconds * (int64)k_nStreamTimeSecond / 1000);
    }

    int AddRef() override { return ++m_nRefCount; }
    int Release() override
    {
        int n = --m_nRefCount;
        if (n == 0)
            delete this;
        return n;
    }
    bool BInit() override { return true; }
    EStreamTransportState UpdateConnection() override { return m_pInner->UpdateConnection(); }
    bool BGetOutgoingSignal(CTransportSignalMsg *pMsg) override { return m_pInner->BGetOutgoingSignal(pMsg); }
    bool BHandleTransportSignal(const CTransportSignalMsg &msg) override { return m_pInner->BHandleTransportSignal(msg); }
    bool BNeedsSignaling() override { return false; }
    CUtlString GetDescription() override { return m_pInner->GetDescription(); }
    bool WaitForPackets(int nTimeoutMs) override { return m_pInner->WaitForPackets(nTimeoutMs); }
    EStreamReceiveResult ReceivePacket(CStreamPacket **ppPacket) override { return m_pInner->ReceivePacket(ppPacket); }
    bool BBindToPort(uint16 nPort) override { return m_pInner->BBindToPort(nPort); }
    uint16 GetBoundPort() override { return m_pInner->GetBoundPort(); }

    // Called on the host's thread and the stream sockets thread. WouldBlock: the link is busy;
    // the packet is left to its queue, which sends it again on a later pass.
    EStreamSendResult SendPacket(CStreamPacket *pPacket) override
    {
        if (m_bSilent.load())
            return k_EStreamSendResultOK;
        if (!BLinkTakes(pPacket))
            return k_EStreamSendResultWouldBlock;
        bool bDrop, bDuplicate;
        {
            std::lock_guard<std::mutex> lock(m_RandomMutex);
            bDrop = m_nDropPercent > 0 && (int)(m_Random() % 100) < m_nDropPercent;
            bDuplicate = m_nDuplicatePercent > 0 && (int)(m_Random() % 100) < m_nDuplicatePercent;
        }
        if (bDrop) {
            ++m_nDropped;
            return k_EStreamSendResultOK;
        }
        // The skewed time is only for the wire: the connection layer reads the packet's send time
        // again afterwards (pacing, resends), so the true time is put back once it is sent.
        uint32 nSendTime = pPacket->GetSendTime();
        if (m_nSkew != 0)
            SetWireSendTime(pPacket, nSendTime + m_nSkew);
        EStreamSendResult e = m_pInner->SendPacket(pPacket);
        if (bDuplicate && e == k_EStreamSendResultOK)
            m_pInner->SendPacket(pPacket);
        if (m_nSkew != 0)
            SetWireSendTime(pPacket, nSendTime);
        return e;
    }

    static void SetWireSendTime(CStreamPacket *pPacket, uint32 nTime)
    {
        pPacket->SetSendTime(nTime);
        if (pPacket->GetCRCFlag())
            pPacket->BAppendCRCTrailer();
    }

    // Whether the link has room for the packet now, booking its time on the link when it has.
    // Data and FEC packets wait for their turn; the others (connect, acks, nacks) always go and
    // only take their time. At most k_nLinkCreditNs of idle time is saved up, so a picture
    // leaves at the link's rate rather than in one burst.
    bool BLinkTakes(const CStreamPacket *pPacket)
    {
        if (m_nLinkRateKbps <= 0)
            return true;
        uint8 nType = pPacket->GetPacketType() & 0x7F;
        bool bHoldable = CStreamPacer::GetLane(nType) >= 0 || nType == k_EStreamPacketTypeUnreliableFEC;
        int64 nNow = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
        std::lock_guard<std::mutex> lock(m_RandomMutex);
        if (bHoldable && nNow < m_nLinkFreeNs)
            return false;
        int64 nBits = 8 * (int64)pPacket->GetSize();
        m_nLinkFreeNs = std::max(m_nLinkFreeNs, nNow - k_nLinkCreditNs) + nBits * 1000000 / m_nLinkRateKbps;
        return true;
    }

    void SetSilent(bool b) { m_bSilent.store(b); }
    bool BSilent() const { return m_bSilent.load(); }
    uint64 GetDropped() const { return m_nDropped.load(); }
    uint32 GetSkew() const { return m_nSkew; }

protected:
    ~CDemoImpairTransport() override { m_pInner->Release(); }

private:
    std::atomic<int> m_nRefCount{1};
    IStreamTransport *m_pInner;
    int m_nDropPercent;
    int m_nDuplicatePercent;
    uint32 m_nSkew;
    int m_nLinkRateKbps;
    // Idle link time that may be saved up for a burst: 1 ms.
    static constexpr int64 k_nLinkCreditNs = 1000000;
    // Guards the random choices and the link's next free time (steady clock, nanoseconds).
    std::mutex m_RandomMutex;
    int64 m_nLinkFreeNs = 0;
    std::minstd_rand m_Random;
    std::atomic<bool> m_bSilent{false};
    std::atomic<uint64> m_nDropped{0};
};

namespace
{
// Binds the transport's socket to the one address the host listens on, so it is not reachable
// on every interface of the machine.
bool BBindTransportToAddress(CStreamTransportUDP *pTransport, const std::string &sAddress, uint16 nPort,
                             std::string *pError)
{
    sockaddr_storage adr;
    memset(&adr, 0, sizeof(adr));
    socklen_t cubAdr = 0;
    in_addr a4;
    in6_addr a6;
    if (inet_pton(AF_INET, sAddress.c_str(), &a4) == 1) {
        if (pTransport->BIsIPv6()) {
            // A dual-stack socket takes IPv4 addresses in their mapped form.
            sockaddr_in6 *p6 = (sockaddr_in6 *)&adr;
            p6->sin6_family = AF_INET6;
            p6->sin6_port = htons(nPort);
            p6->sin6_addr.s6_addr[10] = 0xff;
            p6->sin6_addr.s6_addr[11] = 0xff;
            memcpy(&p6->sin6_addr.s6_addr[12], &a4, 4);
            cubAdr = sizeof(sockaddr_in6);
        } else {
            sockaddr_in *p4 = (sockaddr_in *)&adr;
            p4->sin_family = AF_INET;
            p4->sin_port = htons(nPort);
            p4->sin_addr = a4;
            cubAdr = sizeof(sockaddr_in);
        }
    } else if (inet_pton(AF_INET6, sAddress.c_str(), &a6) == 1 && pTransport->BIsIPv6()) {
        sockaddr_in6 *p6 = (sockaddr_in6 *)&adr;
        p6->sin6_family = AF_INET6;
        p6->sin6_port = htons(nPort);
        p6->sin6_addr = a6;
        cubAdr = sizeof(sockaddr_in6);
    } else {
        *pError = "cannot listen on address \"" + sAddress + "\": not an IPv4 or IPv6 address this machine takes";
        return false;
    }
    if (bind(pTransport->GetSocket(), (const sockaddr *)&adr, cubAdr) != 0) {
        *pError = "cannot listen on " + sAddress + " port " + std::to_string(nPort) + ": " + strerror(errno);
        return false;
    }
    return true;
}

// The host's own UDP socket bound to the address and port; null with *pError.
IStreamTransport *OpenUDPTransport(const std::string &sAddress, uint16 nPort, uint16 *pnBoundPort, std::string *pError)
{
    CStreamTransportUDP *pUDP = new CStreamTransportUDP;
    if (!pUDP->BInit()) {
        pUDP->Release();
        *pError = "cannot open a UDP socket";
        return nullptr;
    }
    if (!BBindTransportToAddress(pUDP, sAddress, nPort, pError)) {
        pUDP->Release();
        return nullptr;
    }
    *pnBoundPort = pUDP->GetBoundPort();
    return pUDP;
}

std::string MessageText(const google::protobuf::Message *pPrototype, const CStreamFrame &frame)
{
    if (!pPrototype)
        return frame.GetPayloadSize() > 0 ? "(" + std::to_string(frame.GetPayloadSize()) + " bytes)" : "";
    std::unique_ptr<google::protobuf::Message> pMsg(pPrototype->New());
    if (!pMsg->ParsePartialFromArray(frame.GetPayload(), frame.GetPayloadSize()))
        return "(unparsable, " + std::to_string(frame.GetPayloadSize()) + " bytes)";
    // The authentication token proves the session key: only its length goes into the log.
    if (CAuthenticationRequestMsg *pAuth = dynamic_cast<CAuthenticationRequestMsg *>(pMsg.get())) {
        size_t cubToken = pAuth->token().size();
        pAuth->clear_token();
        return "token_bytes: " + std::to_string(cubToken) + " " + pAuth->ShortDebugString();
    }
    return pMsg->ShortDebugString();
}

const google::protobuf::Message *StatsPrototype(int nType)
{
    switch (nType) {
    case k_EStreamStatsFrameEvents: return &CFrameStatsListMsg::default_instance();
    case k_EStreamStatsDebugDump: return &CDebugDumpMsg::default_instance();
    case k_EStreamStatsLogMessage: return &CLogMsg::default_instance();
    case k_EStreamStatsLogUploadBegin:
    case k_EStreamStatsLogUploadData:
    case k_EStreamStatsLogUploadComplete: return &CLogUploadMsg::default_instance();
    default: return nullptr;
    }
}

bool BOffered(const std::vector<int> &vec, int nCodec)
{
    return std::find(vec.begin(), vec.end(), nCodec) != vec.end();
}

// Largest video payload (its 7-byte header included) one data message may carry. Without FEC a
// message must fit one packet: the packet header, message type, data header and CRC trailer
// come off the packet size, with room to spare for the channel's own framing. With FEC a message
// becomes one group of blocks, so a larger piece of the frame travels in each.
int VideoPayloadLimit(int nMTU, bool bFEC)
{
    int cubPacket = nMTU - k_cbStreamCRCTrailer - k_cbStreamPacketHeader - 1 - k_cbStreamDataHeader - 8;
    return bFEC ? cubPacket * 16 : cubPacket;
}

// Whether blocks of an earlier FEC group still wait to leave on the channel. Takes the channel's
// unreliable lock, which the sockets thread holds while it sends them.
bool BFECBlocksQueued(CStreamConnection *pConnection, int nChannel)
{
    CStreamChannel *pChannel = pConnection->GetChannel(nChannel);
    if (!pChannel)
        return false;
    AUTO_LOCK(pChannel->m_UnreliableState.m_Mutex);
    return pChannel->GetFECSendQueueLength() > 0;
}
} // namespace

CDemoHost::CDemoHost() = default;

CDemoHost::~CDemoHost() { Shutdown(); }

uint32 CDemoHost::HostStreamTime() const
{
    return GetStreamTimestamp() + (m_pTransport ? m_pTransport->GetSkew() : 0);
}

void CDemoHost::LogLine(const char *pszKind, const std::string &sText)
{
    if (!m_pLog)
        return;
    uint64 nMs = (KbaseReadBootClockNanoseconds() - m_nStartNanoseconds) / 1000000;
    // Received text is printed as data, never as a format; line breaks inside it cannot start a
    // line of their own because protobuf's text form escapes them.
    fprintf(m_pLog, "%llu\t%s\t%s\n", (unsigned long long)nMs, pszKind, sText.c_str());
    fflush(m_pLog);
}

bool CDemoHost::BStart(const CDemoHostOptions &options, std::string *pError, IStreamTransport *pStreamTransport)
{
    m_Options = options;
    m_nStartNanoseconds = KbaseReadBootClockNanoseconds();
    if (m_Options.m_sMessageLog.empty()) {
        m_pLog = stdout;
    } else {
        m_pLog = fopen(m_Options.m_sMessageLog.c_str(), "w");
        if (!m_pLog) {
            *pError = "cannot write the message log " + m_Options.m_sMessageLog + ": " + strerror(errno);
            return false;
        }
        m_bOwnLog = true;
    }

    // A video file decides the video offer and the picture size.
    if (!m_Options.m_sVideoFile.empty()) {
        CDemoVideoFile file;
        if (!file.BOpen(m_Options.m_sVideoFile.c_str(), pError))
            return false;
        m_Options.m_vecVideoCodecs = {file.GetCodec()};
        m_Options.m_nWidth = file.GetWidth();
        m_Options.m_nHeight = file.GetHeight();
    }

    // The host sends with its own packet size whatever it tells the client.
    g_nStreamMTU.store(m_Options.m_nMTU);

    IStreamTransport *pInner = pStreamTransport;
    if (pInner)
        pInner->AddRef();
    else if (m_Options.m_bKNL)
        pInner = CreateDemoKNLTransport(m_Options.m_sAddress, (uint16)m_Options.m_nPort, &m_nPort, pError);
    else
        pInner = OpenUDPTransport(m_Options.m_sAddress, (uint16)m_Options.m_nPort, &m_nPort, pError);
    if (!pInner)
        return false;
    m_pKNLConnections = dynamic_cast<CDemoKNLConnections *>(pInner);
    m_pTransport = new CDemoImpairTransport(pInner, m_Options);

    LockStreamSocketManager();
    m_pListener = CreateStreamConnection(m_pTransport);
    m_pListener->SetConnectionHandler(this);
    m_pListener->SetAcceptingConnections(true);
    UnlockStreamSocketManager();

    if (!m_Options.m_sPortFile.empty()) {
        // Written beside and renamed into place, so a reader never sees half a number.
        std::string sTemp = m_Options.m_sPortFile + ".part";
        FILE *f = fopen(sTemp.c_str(), "w");
        bool bWritten = f && fprintf(f, "%u\n", (unsigned)m_nPort) > 0;
        if (f && fclose(f) != 0)
            bWritten = false;
        if (!bWritten || rename(sTemp.c_str(), m_Options.m_sPortFile.c_str()) != 0) {
            *pError = "cannot write the port file " + m_Options.m_sPortFile + ": " + strerror(errno);
            unlink(sTemp.c_str());
            return false;
        }
    }
    LogEvent("listening " + m_Options.m_sAddress + " " + std::to_string(m_nPort));
    return true;
}

void CDemoHost::Shutdown()
{
    m_AudioSender.Stop();
    if (m_pListener || m_pConnection) {
        LockStreamSocketManager();
        if (m_pConnection) {
            m_pConnection->Close();
            m_pConnection->Destroy();
            m_pConnection = nullptr;
        }
        if (m_pListener) {
            m_pListener->Destroy();
            m_pListener = nullptr;
        }
        UnlockStreamSocketManager();
    }
    m_pKNLConnections = nullptr;
    if (m_pTransport) {
        m_pTransport->Release();
        m_pTransport = nullptr;
    }
    if (m_pLog && m_bOwnLog)
        fclose(m_pLog);
    m_pLog = nullptr;
    m_bOwnLog = false;
    if (m_pMicrophoneFile)
        fclose(m_pMicrophoneFile);
    m_pMicrophoneFile = nullptr;
    m_MicrophoneWav.Close();
    m_pVideo.reset();
}

void CDemoHost::SetGrantedSessionKey(const std::vector<uint8> &key)
{
    std::lock_guard<std::mutex> lock(m_GrantMutex);
    m_vecGrantedKey = key;
}

bool CDemoHost::BAllowIncomingConnection(const CIPAndPort &adrSender)
{
    (void)adrSender;
    // One client at a time; later ones are answered once the current session has ended.
    return m_pConnection == nullptr;
}

void CDemoHost::OnIncomingConnection(CStreamConnection *pConnection)
{
    m_pConnection = pConnection;
    m_eState = k_EDemoHostHandshake;
    {
        std::lock_guard<std::mutex> lock(m_GrantMutex);
        if (!m_vecGrantedKey.empty())
            m_Options.m_vecSessionKey = m_vecGrantedKey;
    }
    m_SessionCrypto.SetKey(m_Options.m_vecSessionKey.data(), (uint32)m_Options.m_vecSessionKey.size());
    m_SessionCrypto.ResetSequences();
    pConnection->SetSessionCrypto(&m_SessionCrypto);
    m_nAudioCodec = m_nVideoCodec = 0;
    m_nMicrophoneChannel = -1;
    m_nStreamStart = m_nConnectTime = HostStreamTime();
    m_nTestFramesTotal = m_nTestFramesSent = 0;
    m_bNetworkTestSession = false;
    m_pTransport->SetSilent(false);
    char szAddress[64];
    pConnection->GetRemoteAddress().ToString(szAddress, sizeof(szAddress));
    LogEvent(std::string("connected ") + szAddress + (pConnection->BCRCMode() ? " crc" : " nocrc"));
}

void CDemoHost::OnConnected(CStreamConnection *pConnection) { (void)pConnection; }

void CDemoHost::OnDisconnected(CStreamConnection *pConnection)
{
    if (pConnection != m_pConnection)
        return;
    LogEvent("disconnected");
    DropConnection();
}

void CDemoHost::DropConnection()
{
    if (m_nTestPacedKbps)
        PaceNetworkTest(0);
    if (m_eState == k_EDemoHostStreaming || m_eState == k_EDemoHostNetworkTest || m_eState == k_EDemoHostEnding)
        ++m_nSessionsServed;
    m_AudioSender.Stop();
    if (m_pConnection) {
        m_pConnection->Close();
        m_pConnection->Destroy();
        m_pConnection = nullptr;
    }
    m_eState = k_EDemoHostListening;
    m_pVideo.reset();
}

bool CDemoHost::SendControl(int nType, const google::protobuf::MessageLite &msg)
{
    std::string sBytes;
    if (!msg.SerializePartialToString(&sBytes))
        return false;
    return SendControlBytes(nType, sBytes);
}

bool CDemoHost::SendControlBytes(int nType, const std::string &sBytes)
{
    if (!m_pConnection)
        return false;
    CStreamFrame frame(k_EStreamChannelControl, (uint8)nType);
    uint8 *p = frame.AppendPayload((int32)sBytes.size());
    if (!p && !sBytes.empty())
        return false;
    if (!sBytes.empty())
        memcpy(p, sBytes.data(), sBytes.size());
    // A refused message uses up no sequence number, so the next one still decrypts at the client.
    return m_SessionCrypto.SendControlFrame(m_pConnection, frame) == k_EStreamSendResultOK;
}

void CDemoHost::OnPacketDecryptFailed(CStreamConnection *pConnection, CStreamPacket *pPacket)
{
    if (pConnection != m_pConnection || !m_pConnection)
        return;
    CStreamFrame frame(pPacket);
    LogEvent(std::string("undecryptable ") + GetStreamMessageTypeName(frame.GetChannel(), frame.GetMessageType()));
}

void CDemoHost::SaveDebugDump(const CStreamFrame &frame)
{
    CDebugDumpMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    // The file name is ours; nothing of the message goes into the path.
    std::string sPath = m_Options.m_sDebugDumpDir + "/debugdump-" + std::to_string(++m_nDebugDumps) + ".png";
    FILE *f = fopen(sPath.c_str(), "wb");
    bool bWritten = f && fwrite(msg.screenshot().data(), 1, msg.screenshot().size(), f) == msg.screenshot().size();
    if (f && fclose(f) != 0)
        bWritten = false;
    LogLine("debugdump", (bWritten ? sPath : std::string("unwritten")) + "\t" + std::to_string(msg.screenshot().size()));
}

void CDemoHost::OnPacket(CStreamConnection *pConnection, CStreamPacket *pPacket)
{
    if (pConnection != m_pConnection || !m_pConnection)
        return;
    CStreamFrame frame(pPacket);
    int nChannel = frame.GetChannel();
    int nType = frame.GetMessageType();
    if (nChannel == k_EStreamChannelControl) {
        // The connection has decrypted it already (the session crypto is attached to it).
        LogLine("control", std::to_string(nType) + "\t" + GetStreamMessageTypeName(nChannel, nType) + "\t" +
                               MessageText(GetStreamControlMessagePrototype(nType), frame));
        HandleControl(frame);
        return;
    }
    if (nChannel == k_EStreamChannelStats) {
        LogLine("stats", std::to_string(nType) + "\t" + GetStreamMessageTypeName(nChannel, nType) + "\t" +
                             MessageText(StatsPrototype(nType), frame));
        if (nType == k_EStreamStatsDebugDump && !m_Options.m_sDebugDumpDir.empty())
            SaveDebugDump(frame);
        if (nType == k_EStreamStatsFrameEvents && m_eState == k_EDemoHostNetworkTest)
            TakeNetworkTestReport(frame);
        return;
    }
    if (nChannel >= k_EStreamChannelDataChannelStart && frame.BHasMessageType()) {
        if (nType == k_EStreamDataLost) {
            CStreamDataLostMsg msg;
            frame.BParseMessage(msg);
            LogLine("control", "lost\t" + std::to_string(nChannel) + "\t" + msg.ShortDebugString());
            // An empty list asks for a keyframe.
            if (nChannel == k_nDemoHostVideoChannel && m_pVideo)
                m_pVideo->RequestKeyframe();
            return;
        }
        LogLine("data", std::to_string(nChannel) + "\t" + std::to_string(frame.GetSequence()) + "\t" +
                            std::to_string(frame.GetPayloadSize()));
        if (nChannel == m_nMicrophoneChannel && m_pMicrophoneFile)
            WriteMicrophonePayload(frame);
        if (nChannel == m_nMicrophoneChannel)
            m_MicrophoneWav.AddPayload(frame.GetPayload(), (uint32)frame.GetPayloadSize());
    }
}

void CDemoHost::PaceNetworkTest(uint32 nKbps)
{
    // A frame's fragments spread over most of the frame's interval instead of leaving in one
    // burst that a receiver's socket buffer cannot hold at the higher rates; 0 stops pacing.
    const uint64 nBytesPerSecond = uint64(nKbps) * 1000 / 8 * k_nDemoHostTestPacePercent / 100;
    m_nTestPacedKbps = nKbps;
    if (m_pConnection)
        m_pConnection->SetSendRate(int32(std::min<uint64>(nBytesPerSecond, INT32_MAX)));
}

uint32 CDemoHost::TestPaceKbps()
{
    const uint32 nFrameTime = k_nStreamTimeSecond / std::max<uint32>(m_nTestFrameRate, 1);
    if (m_pConnection->GetUnreliableQueueDelay(k_nDemoHostNetworkTestChannel) > k_nDemoHostTestBehindFrames * nFrameTime)
        return 0;
    return m_NetworkTestPlan.GetRate();
}

void CDemoHost::TakeNetworkTestReport(const CStreamFrame &frame)
{
    CFrameStatsListMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    float flLoss = 0, flReceiveKbps = 0;
    for (const CFrameStatAccumulatedValue &v : msg.accumulated_stats()) {
        if (v.stat_type() == k_EFrameStatPacketLossPercentage)
            flLoss = v.average();
        else if (v.stat_type() == k_EFrameStatServerBitrateKbitPerSec)
            flReceiveKbps = v.average();
    }
    m_NetworkTestPlan.OnClientReport(flLoss, flReceiveKbps);
}

void CDemoHost::WriteMicrophonePayload(const CStreamFrame &frame)
{
    uint32 cub = (uint32)frame.GetPayloadSize();
    uint16 nSequence = frame.GetSequence();
    uint8 rgHeader[6] = {(uint8)cub, (uint8)(cub >> 8), (uint8)(cub >> 16), (uint8)(cub >> 24), (uint8)nSequence,
                         (uint8)(nSequence >> 8)};
    fwrite(rgHeader, 1, sizeof(rgHeader), m_pMicrophoneFile);
    if (cub)
        fwrite(frame.GetPayload(), 1, cub, m_pMicrophoneFile);
    fflush(m_pMicrophoneFile);
}

void CDemoHost::HandleControl(CStreamFrame &frame)
{
    int nType = frame.GetMessageType();
    switch (nType) {
    case k_EStreamControlStartMicrophoneData: {
        CStartAudioDataMsg msg;
        if (frame.BParseMessage(msg) && msg.channel() >= (uint32)k_EStreamChannelDataChannelStart &&
            msg.channel() <= 255)
            m_nMicrophoneChannel = (int)msg.channel();
        if (!m_Options.m_sMicrophoneFile.empty() && !m_pMicrophoneFile)
            m_pMicrophoneFile = fopen(m_Options.m_sMicrophoneFile.c_str(), "wb");
        if (!m_Options.m_sMicrophoneWav.empty() && m_nMicrophoneChannel >= 0 &&
            !m_MicrophoneWav.BStart(m_Options.m_sMicrophoneWav, (int)msg.codec(), msg.frequency(), msg.channels()))
            LogEvent("microphone-wav: cannot record codec " + std::to_string((int)msg.codec()));
        break;
    }
    case k_EStreamControlStopMicrophoneData:
        m_nMicrophoneChannel = -1;
        m_MicrophoneWav.Stop();
        break;
    case k_EStreamControlClientHandshake:
        if (m_eState == k_EDemoHostHandshake)
            HandleClientHandshake(frame);
        break;
    case k_EStreamControlAuthenticationRequest:
        if (m_eState == k_EDemoHostAuthenticating)
            HandleAuthentication(frame);
        break;
    case k_EStreamControlNegotiationSetConfig:
        if (m_eState == k_EDemoHostNegotiating)
            HandleSetConfig(frame);
        break;
    case k_EStreamControlNegotiationComplete:
        if (m_eState == k_EDemoHostStarting)
            StartStreaming();
        break;
    case k_EStreamControlStartNetworkTest:
        if (m_eState == k_EDemoHostNetworkTest)
            StartNetworkTest(frame);
        break;
    case k_EStreamControlKeepAlive: {
        CKeepAliveMsg msg;
        SendControl(k_EStreamControlKeepAlive, msg);
        break;
    }
    case k_EStreamControlStopRequest:
    case k_EStreamControlQuitRequest:
        if (m_eState != k_EDemoHostEnding)
            EndStream("requested");
        break;
    case k_EStreamControlVideoOverflow:
        if (m_pVideo)
            m_pVideo->RequestKeyframe();
        break;
    case k_EStreamControlRemoteHID:
        HandleRemoteHID(frame);
        break;
    default: break;
    }
}

void CDemoHost::HandleClientHandshake(CStreamFrame &frame)
{
    CClientHandshakeMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    bool bNetworkTest = msg.info().has_network_test() && msg.info().network_test();
    CServerHandshakeMsg reply;
    CStreamingServerHandshakeInfo *pInfo = reply.mutable_info();
    if (m_Options.m_nAdvertisedMTU > 0)
        pInfo->set_mtu(m_Options.m_nAdvertisedMTU);
    SendControl(k_EStreamControlServerHandshake, reply);
    m_eState = k_EDemoHostAuthenticating;
    m_bNetworkTestSession = bNetworkTest;
    LogEvent(std::string("handshake") + (bNetworkTest ? " network-test" : "") + " mtu " +
             std::to_string(m_Options.m_nAdvertisedMTU));
}

void CDemoHost::HandleAuthentication(CStreamFrame &frame)
{
    CAuthenticationRequestMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    bool bTokenGood = m_SessionCrypto.BCheckAuthenticationToken((const uint8 *)msg.token().data(), (uint32)msg.token().size());
    bool bVersionGood = msg.has_version() && msg.version() == k_EStreamVersionCurrent;
    bool bSucceeded = bTokenGood && bVersionGood && !m_Options.m_bRefuseAuthentication;

    CAuthenticationResponseMsg reply;
    reply.set_result(bSucceeded ? CAuthenticationResponseMsg::SUCCEEDED : CAuthenticationResponseMsg::FAILED);
    std::string sReply = reply.SerializeAsString();
    // The version goes in as a raw varint (field 2), since a version this program does not know
    // (a newer host's) is outside the generated enumeration's setter.
    if (m_Options.m_nAuthVersion > 0) {
        sReply += '\x10';
        for (uint32 n = (uint32)m_Options.m_nAuthVersion; ; n >>= 7) {
            if (n < 0x80) {
                sReply += (char)n;
                break;
            }
            sReply += (char)(0x80 | (n & 0x7f));
        }
    }
    SendControlBytes(k_EStreamControlAuthenticationResponse, sReply);
    LogEvent(std::string("authentication ") + (bSucceeded ? "succeeded" : "failed") +
             (bTokenGood ? "" : " bad-token") + (bVersionGood ? "" : " bad-version"));
    if (!bSucceeded || m_Options.m_nAuthVersion != k_EStreamVersionCurrent)
        return;  // the client gives up and disconnects
    // Only a connection that proved the key holds one of the library's connection slots.
    if (m_pKNLConnections)
        m_pKNLConnections->MarkAuthenticated(m_pConnection->GetRemoteAddress());

    if (m_bNetworkTestSession) {
        m_eState = k_EDemoHostNetworkTest;
        return;
    }
    if (m_Options.m_bStallNegotiation) {
        // The link stays alive (keep-alives from RunFrame) while the negotiation never comes.
        m_eState = k_EDemoHostNegotiating;
        m_nLastStallKeepAlive = HostStreamTime();
        LogEvent("negotiation stalled");
        return;
    }
    CNegotiationInitMsg init;
    init.set_reliable_data(false);
    for (int nCodec : m_Options.m_vecAudioCodecs)
        init.add_supported_audio_codecs((EStreamAudioCodec)nCodec);
    for (int nCodec : m_Options.m_vecVideoCodecs)
        init.add_supported_video_codecs((EStreamVideoCodec)nCodec);
    SendControl(k_EStreamControlNegotiationInit, init);
    m_eState = k_EDemoHostNegotiating;
}

void CDemoHost::HandleSetConfig(CStreamFrame &frame)
{
    CNegotiationSetConfigMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    CNegotiationSetConfigMsg reply;
    CNegotiatedConfig *pConfig = reply.mutable_config();
    *pConfig = msg.config();
    // Only what was offered can be chosen; anything else streams nothing of that medium.
    m_nAudioCodec = BOffered(m_Options.m_vecAudioCodecs, msg.config().selected_audio_codec())
                        ? msg.config().selected_audio_codec()
                        : 0;
    m_nVideoCodec = BOffered(m_Options.m_vecVideoCodecs, msg.config().selected_video_codec())
                        ? msg.config().selected_video_codec()
                        : 0;
    pConfig->set_selected_audio_codec((EStreamAudioCodec)m_nAudioCodec);
    pConfig->set_selected_video_codec((EStreamVideoCodec)m_nVideoCodec);
    if (m_Options.m_bHID)
        pConfig->set_enable_remote_hid(true);
    SendControl(k_EStreamControlNegotiationSetConfig, reply);
    m_eState = k_EDemoHostStarting;
    LogEvent(std::string("negotiated audio ") + (m_nAudioCodec ? DemoHostAudioCodecName(m_nAudioCodec) : "none") +
             " video " + (m_nVideoCodec ? DemoHostVideoCodecName(m_nVideoCodec) : "none"));
}

void CDemoHost::StartStreaming()
{
    if (m_Options.m_nFECPercent > 0) {
        m_pConnection->SetFECEnabled(true);
        m_pConnection->SetChannelFECPercentage(k_nDemoHostVideoChannel, m_Options.m_nFECPercent);
    }
    if (m_nAudioCodec) {
        CStartAudioDataMsg msg;
        msg.set_channel(k_nDemoHostAudioChannel);
        msg.set_codec((EStreamAudioCodec)m_nAudioCodec);
        msg.set_frequency(k_nDemoAudioFrequency);
        msg.set_channels((uint32)m_Options.m_nAudioChannels);
        if (m_nAudioCodec == k_EStreamAudioCodecRaw) {
            std::vector<uint8> codecData = BuildRawAudioCodecData(m_Options.m_nAudioChannels);
            msg.set_codec_data(codecData.data(), codecData.size());
        }
        SendControl(k_EStreamControlStartAudioData, msg);
    }
    if (m_nVideoCodec) {
        bool bStarted;
        if (!m_Options.m_sVideoFile.empty()) {
            auto pFile = std::make_unique<CDemoVideoFile>();
            std::string sError;
            bStarted = pFile->BOpen(m_Options.m_sVideoFile.c_str(), &sError);
            m_pVideo = std::move(pFile);
        } else if (m_nVideoCodec == k_EStreamVideoCodecRaw) {
            m_pVideo = std::make_unique<CDemoRawVideoSource>(m_Options.m_nWidth, m_Options.m_nHeight);
            bStarted = true;
        } else {
            auto pEncoder = std::make_unique<CDemoVideoEncoder>();
            bStarted = pEncoder->BInit(m_nVideoCodec, m_Options.m_nWidth, m_Options.m_nHeight, m_Options.m_nFrameRate,
                                       m_Options.m_nBitRateKbps);
            m_pVideo = std::move(pEncoder);
        }
        if (bStarted) {
            CStartVideoDataMsg msg;
            msg.set_channel(k_nDemoHostVideoChannel);
            msg.set_codec((EStreamVideoCodec)m_nVideoCodec);
            msg.set_width((uint32)m_Options.m_nWidth);
            msg.set_height((uint32)m_Options.m_nHeight);
            SendControl(k_EStreamControlStartVideoData, msg);
        } else {
            LogEvent("no video: the encoder did not start");
            m_pVideo.reset();
        }
    }
    m_eState = k_EDemoHostStreaming;
    m_nStreamStart = HostStreamTime();
    m_nNextCursorStep = 0;
    m_nNextDialogStep = 0;
    m_nVideoFramesSent = m_nVideoFramesOut = 0;
    m_nVideoPacketSequence = 0;
    if (m_nAudioCodec)
        StartAudioSender();
    LogEvent("streaming");
}

// One data packet on the connection's unreliable class (safe on any thread while the
// connection lives).
static void SendDemoDataPacket(CStreamConnection *pConnection, int nChannel, uint16 nSequence, uint32 nTimestamp,
                               const uint8 *pubData, size_t cubData);

void CDemoHost::StartAudioSender()
{
    // The sender keeps the connection it was started with: it is stopped before that one goes.
    CStreamConnection *pConnection = m_pConnection;
    bool bStarted = m_AudioSender.BStart(
        m_nAudioCodec == k_EStreamAudioCodecRaw, m_Options.m_nAudioChannels, m_nStreamStart,
        [this] { return HostStreamTime(); },
        [pConnection](uint16 nSequence, uint32 unStamp, const std::vector<uint8> &payload) {
            SendDemoDataPacket(pConnection, k_nDemoHostAudioChannel, nSequence, unStamp, payload.data(), payload.size());
        },
        [this](const std::string &sEvent) { LogEvent(sEvent); });
    if (!bStarted)
        LogEvent("no audio: the encoder did not start");
}

void CDemoHost::StartNetworkTest(CStreamFrame &frame)
{
    CStartNetworkTestMsg msg;
    if (!frame.BParseMessage(msg))
        return;
    // A peer asks for these, so they are bounded: at most 100000 frames, 1..240 a second.
    m_nTestFramesTotal = std::min<uint32>(msg.frames(), 100000);
    m_nTestFrameRate = std::clamp<uint32>(msg.framerate() ? msg.framerate() : 60, 1, 240);
    // Frames as large as the rate asks (sent as fragmented messages), and in a bandwidth test at
    // the rates of the search.
    m_NetworkTestPlan.Start(msg.bandwidth_test(), msg.bitrate_kbps() > 0 ? uint32(msg.bitrate_kbps()) : 0, m_nTestFrameRate,
                            m_nTestFramesTotal);
    m_nTestFramesSent = 0;
    m_nStreamStart = HostStreamTime();
    LogEvent("network test frames " + std::to_string(m_nTestFramesTotal) + " rate " + std::to_string(m_nTestFrameRate) +
             " bytes " + std::to_string(m_NetworkTestPlan.GetFrameBytes()) + (msg.bandwidth_test() ? " search" : ""));
}

void CDemoHost::EndStream(const char *pszReason)
{
    if (!m_pConnection)
        return;
    // No sound after its stop message.
    m_AudioSender.Stop();
    if (m_eState == k_EDemoHostStreaming) {
        if (m_nAudioCodec) {
            CStopAudioDataMsg msg;
            SendControl(k_EStreamControlStopAudioData, msg);
        }
        if (m_pVideo) {
            CStopVideoDataMsg msg;
            SendControl(k_EStreamControlStopVideoData, msg);
        }
    }
    LogEvent(std::string("stream ended ") + pszReason + " video frames " + std::to_string(m_nVideoFramesOut) +
             " audio packets " + std::to_string(m_AudioSender.GetPacketsSent()) + " dropped " +
             std::to_string(m_pTransport->GetDropped()));
    if (m_eState != k_EDemoHostStreaming) {
        DropConnection();
        return;
    }
    // Closing now would throw away the stop messages still queued or unacknowledged on the
    // control channel: the connection goes once the client has them (or after a bounded wait).
    m_eState = k_EDemoHostEnding;
    m_nEndTime = HostStreamTime();
    m_pVideo.reset();
}

void CDemoHost::FinishEnding(uint32 nNow)
{
    CStreamChannel *pControl = m_pConnection->GetChannel(k_EStreamChannelControl);
    bool bAcknowledged = true;
    if (pControl) {
        AUTO_LOCK(pControl->m_ReliableState.m_Mutex);
        bAcknowledged = pControl->m_ReliableState.m_Outgoing.GetPacketCount() == 0;
    }
    if (!bAcknowledged && (uint32)(nNow - m_nEndTime) < k_nDemoHostEndLinger)
        return;
    if (!bAcknowledged)
        LogEvent("stop messages not acknowledged");
    DropConnection();
}

static void SendDemoDataPacket(CStreamConnection *pConnection, int nChannel, uint16 nSequence, uint32 nTimestamp,
                               const uint8 *pubData, size_t cubData)
{
    CStreamFrame frame((uint8)nChannel, k_EStreamDataPacket);
    frame.SetDataHeader(nSequence, nTimestamp);
    uint8 *p = frame.AppendPayload((int32)cubData);
    if (!p)
        return;
    if (cubData)
        memcpy(p, pubData, cubData);
    frame.Send(pConnection, false);
}

void CDemoHost::SendDataPacket(int nChannel, uint16 nSequence, uint32 nTimestamp, const uint8 *pubData, size_t cubData)
{
    SendDemoDataPacket(m_pConnection, nChannel, nSequence, nTimestamp, pubData, cubData);
}

void CDemoHost::SendNetworkTestFrames(uint32 nNow, uint64 nDue)
{
    // Behind its schedule or caught up again, also between frames.
    if (m_nTestFramesSent > 0 && m_nTestFramesTotal) {
        const uint32 nPaceKbps = TestPaceKbps();
        if (nPaceKbps != m_nTestPacedKbps)
            PaceNetworkTest(nPaceKbps);
    }
    std::vector<uint8> payload;
    for (; m_nTestFramesSent < nDue && m_nTestFramesTotal; ++m_nTestFramesSent) {
        uint32 nAnnounceKbps = 0;
        const uint32 cubFrame = m_NetworkTestPlan.NextFrame(&nAnnounceKbps);
        const uint32 nPaceKbps = cubFrame ? TestPaceKbps() : 0;
        if (nPaceKbps != m_nTestPacedKbps)
            PaceNetworkTest(nPaceKbps);
        if (nAnnounceKbps) {
            CSetTargetBitrateMsg msgRate;
            msgRate.set_bitrate(int32(nAnnounceKbps));
            SendControl(k_EStreamControlSetTargetBitrate, msgRate);
            LogEvent("network test target " + std::to_string(nAnnounceKbps));
        }
        if (!cubFrame) {
            // Every frame is out: the client ends the test when none has come for a while.
            m_nTestFramesTotal = 0;
            LogEvent("network test sent " + std::to_string(m_nTestFramesSent));
            return;
        }
        payload.assign(cubFrame, 0xA5);
        SendDataPacket(k_nDemoHostNetworkTestChannel, (uint16)m_nTestFramesSent, nNow, payload.data(), payload.size());
    }
}

void CDemoHost::SendMedia(uint32 nNow)
{
    uint64 nElapsed = (uint64)(uint32)(nNow - m_nStreamStart);

    if (m_eState == k_EDemoHostNetworkTest) {
        SendNetworkTestFrames(nNow, nElapsed * m_nTestFrameRate / k_nStreamTimeSecond + 1);
        return;
    }

    // Behind a slow link no picture is queued behind one still leaving: the frames due meanwhile
    // are skipped below once it is gone.
    bool bLinkBusy = m_Options.m_nLinkRateKbps > 0 && BFECBlocksQueued(m_pConnection, k_nDemoHostVideoChannel);
    if (m_pVideo && !bLinkBusy) {
        uint64 nDue = nElapsed * (uint64)m_Options.m_nFrameRate / k_nStreamTimeSecond + 1;
        // After a stall, catch up by skipping frames of the schedule rather than sending a burst
        // (logged by schedule slot). The frames that go out keep consecutive ids: a frame the host
        // never sent is no loss on the way, and the client's frame loss, which the main panel
        // rates the connection by, counts only those.
        if (nDue > m_nVideoFramesSent + 2) {
            LogEvent("video skipped " + std::to_string((uint16)m_nVideoFramesSent) + " " + std::to_string((uint16)(nDue - 2)));
            m_nVideoFramesSent = nDue - 1;
        }
        int cubMax = VideoPayloadLimit(m_Options.m_nMTU, m_Options.m_nFECPercent > 0);
        // A frame carries its capture time: the moment of the frame schedule it belongs to, as a
        // host capturing at a steady rate stamps it, not the moment this loop got round to it.
        auto CaptureTime = [&](uint64 nFrame) {
            return m_nStreamStart + (uint32)(nFrame * k_nStreamTimeSecond / (uint64)m_Options.m_nFrameRate);
        };
        while (m_nVideoFramesSent < nDue) {
            std::vector<uint8> bitstream;
            bool bKeyframe = false;
            if (m_nVideoCodec == k_EStreamVideoCodecRaw) {
                // One uncompressed picture per data packet, the pattern of its frame id (also
                // after frames were skipped); the connection layer fragments it.
                uint32 nCapture = CaptureTime(m_nVideoFramesSent++);
                uint16 nFrameID = (uint16)m_nVideoFramesOut++;
                BuildRawVideoPayload(nFrameID, m_Options.m_nWidth, m_Options.m_nHeight, &bitstream);
                SendDataPacket(k_nDemoHostVideoChannel, nFrameID, nCapture, bitstream.data(), bitstream.size());
                continue;
            }
            if (!m_pVideo->BNextFrame(&bitstream, &bKeyframe)) {
                LogEvent("video encoder failed");
                m_pVideo.reset();
                break;
            }
            uint32 nCapture = CaptureTime(m_nVideoFramesSent++);
            if (bitstream.empty())
                continue;
            uint16 nFrameID = (uint16)m_nVideoFramesOut++;
            std::vector<std::vector<uint8>> vecPayloads;
            DemoVideoSplitOptions_t split;
            split.m_bRawNAL = m_Options.m_bRawNALVideo;
            split.m_nParts = m_Options.m_nVideoParts;
            split.m_pvecKey = m_Options.m_bEncryptVideo ? &m_Options.m_vecSessionKey : nullptr;
            SplitVideoFrameEx(bitstream.data(), bitstream.size(), bKeyframe, cubMax, &m_nVideoPacketSequence, split,
                              &vecPayloads);
            for (const std::vector<uint8> &payload : vecPayloads)
                SendDataPacket(k_nDemoHostVideoChannel, nFrameID, nCapture, payload.data(), payload.size());
        }
    }

    // The sound goes out from its own thread (m_AudioSender).
}

int CDemoHost::RunFrame()
{
    if (!GetStreamSocketManager().BThreadRunning())
        RunStreamSocketManagerFrame();

    LockStreamSocketManager();
    uint32 nNow = HostStreamTime();
    if (m_pConnection) {
        if (m_Options.m_flStopAnsweringAfterSeconds >= 0 && !m_pTransport->BSilent() &&
            (double)(uint32)(nNow - m_nConnectTime) >= m_Options.m_flStopAnsweringAfterSeconds * k_nStreamTimeSecond) {
            LogEvent("silent");
            m_pTransport->SetSilent(true);
        }
        if (m_eState == k_EDemoHostEnding)
            FinishEnding(nNow);
        else if (m_eState == k_EDemoHostNegotiating && m_Options.m_bStallNegotiation &&
                 (uint32)(nNow - m_nLastStallKeepAlive) >= k_nDemoHostStallKeepAliveInterval) {
            CKeepAliveMsg msg;
            SendControl(k_EStreamControlKeepAlive, msg);
            m_nLastStallKeepAlive = nNow;
        }
        else if (m_eState == k_EDemoHostStreaming && m_Options.m_flDurationSeconds > 0 &&
            (double)(uint32)(nNow - m_nStreamStart) >= m_Options.m_flDurationSeconds * k_nStreamTimeSecond)
            EndStream("duration");
        else if (m_eState == k_EDemoHostStreaming || (m_eState == k_EDemoHostNetworkTest && m_nTestFramesTotal)) {
            if (m_eState == k_EDemoHostStreaming) {
                SendDueCursorSteps(nNow);
                SendDueDialogSteps(nNow);
            }
            SendMedia(nNow);
        }
    }
    UnlockStreamSocketManager();
    return 1;
}

void CDemoHost::EndStreamNow()
{
    LockStreamSocketManager();
    if (m_pConnection && m_eState == k_EDemoHostStreaming)
        EndStream("on request");
    UnlockStreamSocketManager();
}

int RunDemoHost(CDemoHost &host, const std::atomic<bool> *pbStop, int nMaxSessions, std::atomic<bool> *pbEndStream)
{
    while (!pbStop->load()) {
        if (pbEndStream && pbEndStream->exchange(false))
            host.EndStreamNow();
        host.RunFrame();
        if (nMaxSessions > 0 && host.GetSessionsServed() >= nMaxSessions && host.GetState() == k_EDemoHostListening)
            break;
        if (GetStreamSocketManager().BThreadRunning())
            usleep(1000);
    }
    return 0;
}

// ---- HID mode ----------------------------------------------------------------------------------

void CDemoHost::HandleRemoteHID(CStreamFrame &frame)
{
    if (!m_Options.m_bHID)
        return;
    if (!m_pHID) {
        m_pHID.reset(new CDemoHostHID([this](const std::string &s) { LogLine("hid", s); },
                                      [this](const CHIDMessageToRemote &cmd) {
                                          CRemoteHIDMsg msg;
                                          cmd.SerializeToString(msg.mutable_data());
                                          SendControl(k_EStreamControlRemoteHID, msg);
                                          LogLine("hid", "sent\t" + cmd.ShortDebugString());
                                      }));
    }
    CRemoteHIDMsg msg;
    if (frame.BParseMessage(msg))
        m_pHID->OnRemoteHID(msg.data(), msg.active_input());
}

void CDemoHost::SendDueCursorSteps(uint32 nNow)
{
    while (m_nNextCursorStep < m_Options.m_vecCursorSteps.size()) {
        const DemoCursorStep_t &step = m_Options.m_vecCursorSteps[m_nNextCursorStep];
        if ((double)(uint32)(nNow - m_nStreamStart) < step.m_flSeconds * k_nStreamTimeSecond)
            return;
        ++m_nNextCursorStep;
        switch (step.m_eKind) {
        case k_EDemoCursorShow: {
            CShowCursorMsg msg;
            msg.set_x_normalized(step.m_flX);
            msg.set_y_normalized(step.m_flY);
            msg.set_locked(step.m_bLocked);
            SendControl(k_EStreamControlShowCursor, msg);
            break;
        }
        case k_EDemoCursorHide:
            SendControl(k_EStreamControlHideCursor, CHideCursorMsg());
            break;
        case k_EDemoCursorSet: {
            CSetCursorMsg msg;
            msg.set_cursor_id(step.m_ulID);
            SendControl(k_EStreamControlSetCursor, msg);
            break;
        }
        case k_EDemoCursorImage: {
            CSetCursorImageMsg msg;
            msg.set_cursor_id(step.m_ulID);
            msg.set_width(step.m_nWidth);
            msg.set_height(step.m_nHeight);
            msg.set_hot_x(0);
            msg.set_hot_y(0);
            msg.set_image(std::string((size_t)step.m_nWidth * (size_t)step.m_nHeight * 4, '\xff'));
            SendControl(k_EStreamControlSetCursorImage, msg);
            break;
        }
        case k_EDemoCursorDelete: {
            CDeleteCursorMsg msg;
            msg.set_cursor_id(step.m_ulID);
            SendControl(k_EStreamControlDeleteCursor, msg);
            break;
        }
        }
        LogEvent("cursor step " + std::to_string(m_nNextCursorStep));
    }
}
