// A recording player, a fake decoder, log capture and an in-process host for the session tests.
#pragma once

#include <SDL.h>
#include <algorithm>
#include <atomic>
#include <cstring>

#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "common/proto/streammessages.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streamsessioncrypto.h"
#include "streaming/common/streamsocket.h"
#include "tests/streaming/common/connection/testtransports.h"

// Every log line written while it lives.
class CLogCapture
{
public:
    CLogCapture()
    {
        SDL_LogGetOutputFunction(&m_pfnOld, &m_pOld);
        SDL_LogSetOutputFunction(&CLogCapture::Output, this);
    }
    ~CLogCapture() { SDL_LogSetOutputFunction(m_pfnOld, m_pOld); }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        return m_vecLines;
    }
    // Lines that start with the prefix, in order.
    std::vector<std::string> Matching(const std::string &sPrefix)
    {
        std::vector<std::string> v;
        for (const std::string &s : Lines())
            if (s.compare(0, sPrefix.size(), sPrefix) == 0)
                v.push_back(s);
        return v;
    }
    bool BContains(const std::string &sText)
    {
        for (const std::string &s : Lines())
            if (s.find(sText) != std::string::npos)
                return true;
        return false;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        m_vecLines.clear();
    }

private:
    static void Output(void *pv, int, SDL_LogPriority, const char *psz)
    {
        CLogCapture *p = (CLogCapture *)pv;
        std::string s(psz);
        while (!s.empty() && s.back() == '\n')
            s.pop_back();
        std::lock_guard<std::mutex> l(p->m_Mutex);
        p->m_vecLines.push_back(s);
    }
    SDL_LogOutputFunction m_pfnOld = nullptr;
    void *m_pOld = nullptr;
    std::mutex m_Mutex;
    std::vector<std::string> m_vecLines;
};

// Writes each call as one line of text: name and arguments.
class CRecordingPlayer : public IStreamPlayer
{
public:
    explicit CRecordingPlayer(CStreamClient *pClient) : IStreamPlayer(pClient) {}
    std::vector<std::string> m_vecCalls;
    bool m_bAcceptAudio = true, m_bAcceptVideo = true;

    void Add(const std::string &s) { m_vecCalls.push_back(s); }
    static std::string Bytes(const uint8 *p, size_t n)
    {
        uint32 sum = 0;
        for (size_t i = 0; i < n; ++i)
            sum = sum * 31 + p[i];
        return std::to_string(sum);
    }

    bool StartAudio(int f, int c) override { Add("StartAudio " + std::to_string(f) + " " + std::to_string(c)); return m_bAcceptAudio; }
    bool BStartVideo(int w, int h) override { Add("BStartVideo " + std::to_string(w) + " " + std::to_string(h)); return m_bAcceptVideo; }
    void OnAudioFrame(IAudioFrame *p) override { p->Release(); }
    void OnVideoFrame(IVideoFrame *p) override { p->Release(); }
    void QueueRemoteHIDMessage(const CStreamFrame &f) override { Add("QueueRemoteHIDMessage " + std::to_string(f.GetPayloadSize())); }
    void ShowError(int n) override { Add("ShowError " + std::to_string(n)); }
    void OnStreamStart() override { Add("OnStreamStart"); }
    void OnStreamStop() override { Add("OnStreamStop"); }
    void SetActivity(EStreamActivity e, uint64 id, const char *psz) override
    {
        Add("SetActivity " + std::to_string(e) + " " + std::to_string(id) + " " + psz);
    }
    void OnSystemSuspend() override { Add("OnSystemSuspend"); }
    void OnStreamingClientConfig(const CStreamingClientConfig &c, bool b) override
    {
        Add("OnStreamingClientConfig " + std::to_string(c.desired_bitrate_kbps()) + " " + std::to_string(b));
    }
    void SetTargetFramerate(uint32 n, uint32 d, uint32 r) override
    {
        Add("SetTargetFramerate " + std::to_string(n) + " " + std::to_string(d) + " " + std::to_string(r));
    }
    void SetTargetBitrate(int32 n) override { Add("SetTargetBitrate " + std::to_string(n)); }
    void SetCaptureSize(int w, int h) override { Add("SetCaptureSize " + std::to_string(w) + " " + std::to_string(h)); }
    void SetTitle(const char *psz) override { Add(std::string("SetTitle ") + psz); }
    void SetIcon(int w, int h, const uint8 *p) override
    {
        Add("SetIcon " + std::to_string(w) + " " + std::to_string(h) + " " + Bytes(p, (size_t)w * h * 4));
    }
    void SetFlashState(uint32 f, uint32 c, uint32 t) override
    {
        Add("SetFlashState " + std::to_string(f) + " " + std::to_string(c) + " " + std::to_string(t));
    }
    void ShowCursor(float x, float y, bool b) override
    {
        Add("ShowCursor " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(b));
    }
    void HideCursor() override { Add("HideCursor"); }
    void SetCursor(uint64 id) override { Add("SetCursor " + std::to_string(id)); }
    void SetCursorImage(uint64 id, int w, int h, int x, int y, const uint8 *p) override
    {
        Add("SetCursorImage " + std::to_string(id) + " " + std::to_string(w) + " " + std::to_string(h) + " " +
            std::to_string(x) + " " + std::to_string(y) + " " + Bytes(p, (size_t)w * h * 4));
    }
    void SetCursorScale(float f) override { Add("SetCursorScale " + std::to_string(f)); }
    void DeleteCursor(uint64 id) override { Add("DeleteCursor " + std::to_string(id)); }
    void SetOverlayEnabled(bool b) override { Add("SetOverlayEnabled " + std::to_string(b)); }
    void SetGammaRamp(const uint8 *p) override { Add("SetGammaRamp " + Bytes(p, 1536)); }
    void OnVirtualHereReady(uint32 n) override { Add("OnVirtualHereReady " + std::to_string(n)); }
    void SetSpectatorMode(bool b) override { Add("SetSpectatorMode " + std::to_string(b)); }
    void SetTouchConfigActive(uint32 a, uint64 c, uint32 r) override
    {
        Add("SetTouchConfigActive " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(r));
    }
    void SetTouchConfigData(uint32 a, uint64 c, uint32 r, const std::string &d, const std::string &l) override
    {
        Add("SetTouchConfigData " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(r) + " " + d + " " + l);
    }
    void SetTouchIconData(uint32 a, const char *psz, const std::string &d) override
    {
        Add("SetTouchIconData " + std::to_string(a) + " " + psz + " " + d);
    }
    void ToggleMagnification() override { Add("ToggleMagnification"); }
    void SetCapsLock(bool b) override { Add("SetCapsLock " + std::to_string(b)); }
    void SetKeymap(const CStreamingKeymap &k) override { Add("SetKeymap " + std::to_string(k.entries_size())); }
    void ShowOnScreenKeyboard() override { Add("ShowOnScreenKeyboard"); }
    void OnFarcastTogetherGroupUpdate(const CFarcastTogetherGroupUpdateMsg &m) override
    {
        Add("OnFarcastTogetherGroupUpdate " + m.game_name());
    }
    void SetInputTemporarilyDisabled(bool b) override { Add("SetInputTemporarilyDisabled " + std::to_string(b)); }
    void SetQualityOverride(int32 n) override { Add("SetQualityOverride " + std::to_string(n)); }
    void SetBitrateOverride(int32 n) override { Add("SetBitrateOverride " + std::to_string(n)); }
    void OnControllerPersonalizationUpdate(const CControllerPersonalizationUpdateMsg &m) override
    {
        Add("OnControllerPersonalizationUpdate " + m.controller_name());
    }
    void OnControllerConfig(const CControllerConfigMsg &) override { Add("OnControllerConfig"); }
    void OnVRConnectionReady(const char *psz) override { Add(std::string("OnVRConnectionReady ") + psz); }
    void OnCaptureFailed(ECaptureFailedReason e) override { Add("OnCaptureFailed " + std::to_string(e)); }
};

// A decoder that writes down what it is given.
class CFakeDecoder : public IStreamDecoder
{
public:
    CFakeDecoder(IStreamDecoderReports *c, IStreamPlayer *p, bool bVideo, int nCodec) : IStreamDecoder(c, p), m_bVideo(bVideo), m_nCodec(nCodec)
    {
        s_vecLive.push_back(this);
        ++s_nCreated;
    }
    ~CFakeDecoder() override { s_vecLive.erase(std::find(s_vecLive.begin(), s_vecLive.end(), this)); }
    const char *GetName() const override { return "CFakeDecoder"; }
    void Init(const std::string &s) override { m_vecEvents.push_back("Init " + s); }
    void Shutdown() override { m_vecEvents.push_back("Shutdown"); }
    void SetVideoSize(int w, int h) override { m_vecEvents.push_back("SetVideoSize " + std::to_string(w) + " " + std::to_string(h)); }
    void SetTargetFramerate(uint32 n, uint32 d) override { m_vecEvents.push_back("SetTargetFramerate " + std::to_string(n) + " " + std::to_string(d)); }
    void SetTargetBitrate(int32 n) override { m_vecEvents.push_back("SetTargetBitrate " + std::to_string(n)); }
    void DecodePacket(const CStreamFrame &f) override
    {
        m_vecPackets.push_back(f.GetSequence());
        m_vecPayloads.emplace_back((const char *)f.GetPayload(), (size_t)f.GetPayloadSize());
        m_vecReceivedPayload.push_back(f.GetPacket() ? f.GetPacket()->m_eReceivedPayload : k_EStreamReceivedPayloadAsReceived);
    }

    static IStreamDecoder *Factory(IStreamDecoderSession *c, IStreamPlayer *p, bool bVideo, int nCodec, int, int)
    {
        return new CFakeDecoder(c, p, bVideo, nCodec);
    }
    static CFakeDecoder *Find(bool bVideo)
    {
        for (CFakeDecoder *p : s_vecLive)
            if (p->m_bVideo == bVideo)
                return p;
        return nullptr;
    }

    bool m_bVideo;
    int m_nCodec;
    std::vector<std::string> m_vecEvents;
    std::vector<uint16> m_vecPackets;
    // Each packet's payload as the decoder got it, and what the decryption stage made of it.
    std::vector<std::string> m_vecPayloads;
    std::vector<EStreamReceivedPayload> m_vecReceivedPayload;
    static inline std::vector<CFakeDecoder *> s_vecLive;
    static inline int s_nCreated = 0;
};

// The host end: accepts the client's connection, decrypts what it receives and sends
// (encrypted where the protocol says) what a test tells it to.
class CTestHost : public IStreamConnectionHandler
{
public:
    struct Received_t
    {
        int m_nChannel;
        int m_nType;
        std::string m_sPayload;
    };

    std::string m_sKey;
    CStreamConnection *m_pListener = nullptr;
    CStreamConnection *m_pConnection = nullptr;
    uint64 m_nSendSequence = 0, m_nReceiveSequence = 0;
    int m_nDecryptFailures = 0;
    std::mutex m_Mutex;
    std::vector<Received_t> m_vecReceived;

    // Listens on the transport with the session key (the connection keeps its own reference).
    void Listen(IStreamTransport *pTransport, const std::string &sKey)
    {
        m_sKey = sKey;
        m_pListener = CreateStreamConnection(pTransport);
        m_pListener->SetConnectionHandler(this);
        m_pListener->SetAcceptingConnections(true);
        pTransport->Release();
    }

    void OnIncomingConnection(CStreamConnection *c) override { m_pConnection = c; }
    void OnUnconnectedPacket(CStreamConnection *, CStreamPacket *p) override
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        m_vecUnconnected.emplace_back((const char *)p->GetData(), p->GetSize());
    }
    std::vector<std::string> m_vecUnconnected;
    void OnPacket(CStreamConnection *, CStreamPacket *p) override
    {
        CStreamFrame frame(p);
        // The receive paths' one rule for which frames use up a sequence number.
        if (CStreamSessionCrypto::BReceivedFrameUsesSequence(frame)) {
            if (!frame.BDecrypt(m_nReceiveSequence++, (const uint8 *)m_sKey.data(), (uint32)m_sKey.size())) {
                ++m_nDecryptFailures;
                return;
            }
        }
        std::lock_guard<std::mutex> l(m_Mutex);
        m_vecReceived.push_back({frame.GetChannel(), frame.GetMessageType(),
                                 std::string((const char *)frame.GetPayload(), frame.GetPayloadSize())});
    }
    bool Send(int nType, const google::protobuf::MessageLite &msg)
    {
        CStreamFrame frame(k_EStreamChannelControl, (uint8)nType);
        frame.SerializeMessage(msg);
        if (!BStreamControlMessageIsClear(nType))
            frame.BEncrypt(m_nSendSequence++, (const uint8 *)m_sKey.data(), (uint32)m_sKey.size());
        return frame.Send(m_pConnection, true) == k_EStreamSendResultOK;
    }
    // A message given as its serialized bytes (for values the generated setters refuse).
    bool SendBytes(int nType, const std::string &sBytes)
    {
        CStreamFrame frame(k_EStreamChannelControl, (uint8)nType);
        uint8 *p = frame.AppendPayload((int32)sBytes.size());
        if (!sBytes.empty())
            memcpy(p, sBytes.data(), sBytes.size());
        if (!BStreamControlMessageIsClear(nType))
            frame.BEncrypt(m_nSendSequence++, (const uint8 *)m_sKey.data(), (uint32)m_sKey.size());
        return frame.Send(m_pConnection, true) == k_EStreamSendResultOK;
    }
    bool SendData(int nChannel, uint16 nSequence, const std::string &sPayload, uint16 nInputMark = 0,
                  uint32 unInputRecv = 0)
    {
        CStreamFrame frame((uint8)nChannel, k_EStreamDataPacket);
        frame.SetDataHeader(nSequence, GetStreamTimestamp());
        frame.SetInputMark(nInputMark);
        frame.SetInputReceiveTime(unInputRecv);
        uint8 *p = frame.AppendPayload((int32)sPayload.size());
        memcpy(p, sPayload.data(), sPayload.size());
        return frame.Send(m_pConnection, true) == k_EStreamSendResultOK;
    }
    // Received messages of one channel and type.
    std::vector<std::string> Messages(int nChannel, int nType)
    {
        std::lock_guard<std::mutex> l(m_Mutex);
        std::vector<std::string> v;
        for (const Received_t &r : m_vecReceived)
            if (r.m_nChannel == nChannel && r.m_nType == nType)
                v.push_back(r.m_sPayload);
        return v;
    }
    template <typename T> bool BLast(int nType, T *pMsg, int nChannel = k_EStreamChannelControl)
    {
        std::vector<std::string> v = Messages(nChannel, nType);
        return !v.empty() && pMsg->ParseFromString(v.back());
    }
};
