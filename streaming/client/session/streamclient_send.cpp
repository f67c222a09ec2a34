// CStreamClient: client-to-host framing, input, requests, microphone, remote HID, pause, logs,
// input recording and playback.
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/proto/streammessages.h"
#include "common/proto/streampayloads.h"
#include "kbase/dbg.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamsessionstats.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamchannel.h"
#include "streaming/common/streamframe.h"

bool CStreamClient::SendControlMessage(int nType, const google::protobuf::MessageLite &msg)
{
    CStreamConnection *pConnection = m_pConnection;
    if (!pConnection)
        return false;
    CStreamFrame frame(k_EStreamChannelControl, (uint8)nType);
    if (!frame.SerializeMessage(msg))
        return false;
    return m_SessionCrypto.SendControlFrame(pConnection, frame) == k_EStreamSendResultOK;
}

bool CStreamClient::SendStatsMessage(int nType, const google::protobuf::MessageLite &msg)
{
    return BSendStreamStatsMessage(m_pConnection, nType, msg);
}

// ---- input ------------------------------------------------------------------------------------

uint16 CStreamClient::NewInputMark(uint32 unEventTime)
{
    return m_InputMarks.NewMark(unEventTime, GetStreamTimestamp());
}

bool CStreamClient::BInputAllowed() const
{
    return m_eSessionState.load() == k_ESessionStateStreaming && m_ClientConfig.enable_input_streaming();
}

void CStreamClient::RecordInput(int nType, uint32 unEventTime, const google::protobuf::Message &msg)
{
    m_InputRecorder.Record(nType, unEventTime, msg);
}

void CStreamClient::SendInput(int nType, uint32 unEventTime, google::protobuf::Message &msg)
{
    RecordInput(nType, unEventTime, msg);
    SendControlMessage(nType, msg);
}

void CStreamClient::SendInputMouseMotion(uint32 unEventTime, int nDX, int nDY, float flX, float flY)
{
    if (!BInputAllowed())
        return;
    CInputMouseMotionMsg msg;
    msg.set_input_mark(NewInputMark(unEventTime));
    msg.set_x_normalized(flX);
    msg.set_y_normalized(flY);
    msg.set_dx(nDX);
    msg.set_dy(nDY);
    SendInput(k_EStreamControlInputMouseMotion, unEventTime, msg);
}

void CStreamClient::SendInputMouseMotionRelative(uint32 unEventTime, int nDX, int nDY)
{
    if (!BInputAllowed())
        return;
    CInputMouseMotionMsg msg;
    msg.set_input_mark(NewInputMark(unEventTime));
    msg.set_dx(nDX);
    msg.set_dy(nDY);
    SendInput(k_EStreamControlInputMouseMotion, unEventTime, msg);
}

void CStreamClient::SendInputMouseWheel(uint32 unEventTime, EStreamMouseWheelDirection eDirection, float flAmount)
{
    if (!BInputAllowed())
        return;
    CInputMouseWheelMsg msg;
    msg.set_input_mark(NewInputMark(unEventTime));
    msg.set_direction(eDirection);
    msg.set_amount(flAmount);
    SendInput(k_EStreamControlInputMouseWheel, unEventTime, msg);
}

void CStreamClient::SendInputMouseDown(uint32 unEventTime, EStreamMouseButton eButton)
{
    if (!BInputAllowed() || eButton == k_EStreamMouseButtonUnknown)
        return;
    CInputMouseDownMsg msg;
    msg.set_input_mark(NewInputMark(unEventTime));
    msg.set_button(eButton);
    SendInput(k_EStreamControlInputMouseDown, unEventTime, msg);
}

void CStreamClient::SendInputMouseUp(uint32 unEventTime, EStreamMouseButton eButton)
{
    if (!BInputAllowed() || eButton == k_EStreamMouseButtonUnknown)
        return;
    CInputMouseUpMsg msg;
    msg.set_input_mark(NewInputMark(unEventTime));
    msg.set_button(eButton);
    SendInput(k_EStreamControlInputMouseUp, unEventTime, msg);
}

void CStreamClient::SendInputKeyDown(uint32 unEventTime, uint32 unScancode, uint32 unModifiers, uint32 unKeycode)
{
    if (!BInputAllowed() || unScancode == 0)
        return;
    CInputKeyDownMsg msg;
    msg.set_input_mark(NewInputMark(unEventTime));
    msg.set_scancode(unScancode);
    msg.set_modifiers(unModifiers);
    msg.set_keycode(unKeycode);
    SendInput(k_EStreamControlInputKeyDown, unEventTime, msg);
}

void CStreamClient::SendInputKeyUp(uint32 unEventTime, uint32 unScancode, uint32 unModifiers, uint32 unKeycode)
{
    if (!BInputAllowed() || unScancode == 0)
        return;
    CInputKeyUpMsg msg;
    msg.set_input_mark(NewInputMark(unEventTime));
    msg.set_scancode(unScancode);
    msg.set_modifiers(unModifiers);
    msg.set_keycode(unKeycode);
    SendInput(k_EStreamControlInputKeyUp, unEventTime, msg);
}

void CStreamClient::SendInputText(uint32 unEventTime, const char *pszText)
{
    if (!BInputAllowed() || !pszText || !*pszText)
        return;
    CInputTextMsg msg;
    msg.set_input_mark(NewInputMark(unEventTime));
    msg.set_text_utf8(pszText);
    SendInput(k_EStreamControlInputText, unEventTime, msg);
}

void CStreamClient::SendInputTouchFingerDown(uint32 unEventTime, uint64 ulFingerID, float flX, float flY)
{
    if (!BInputAllowed())
        return;
    CInputTouchFingerDownMsg msg;
    msg.set_input_mark(NewInputMark(unEventTime));
    msg.set_fingerid(ulFingerID);
    msg.set_x_normalized(flX);
    msg.set_y_normalized(flY);
    SendInput(k_EStreamControlInputTouchFingerDown, unEventTime, msg);
}

void CStreamClient::SendInputTouchFingerMotion(uint32 unEventTime, uint64 ulFingerID, float flX, float flY)
{
    if (!BInputAllowed())
        return;
    CInputTouchFingerMotionMsg msg;
    msg.set_input_mark(NewInputMark(unEventTime));
    msg.set_fingerid(ulFingerID);
    msg.set_x_normalized(flX);
    msg.set_y_normalized(flY);
    SendInput(k_EStreamControlInputTouchFingerMotion, unEventTime, msg);
}

void CStreamClient::SendInputTouchFingerUp(uint32 unEventTime, uint64 ulFingerID, float flX, float flY, bool bCanceled)
{
    if (!BInputAllowed())
        return;
    CInputTouchFingerUpMsg msg;
    msg.set_input_mark(NewInputMark(unEventTime));
    msg.set_fingerid(ulFingerID);
    msg.set_x_normalized(flX);
    msg.set_y_normalized(flY);
    msg.set_canceled(bCanceled);
    SendInput(k_EStreamControlInputTouchFingerUp, unEventTime, msg);
}

uint16 CStreamClient::SendInputLatencyTest(uint32 unEventTime, uint8 r, uint8 g, uint8 b, uint8 a)
{
    if (m_eSessionState.load() != k_ESessionStateStreaming)
        return 0;
    uint16 nMark = NewInputMark(unEventTime);
    CInputLatencyTestMsg msg;
    msg.set_input_mark(nMark);
    msg.set_color(((uint32)a << 24) | ((uint32)r << 16) | ((uint32)g << 8) | b);
    SendControlMessage(k_EStreamControlInputLatencyTest, msg);
    return nMark;
}

// ---- requests ---------------------------------------------------------------------------------

namespace
{
bool BStreaming(const CStreamClient *p) { return p->GetSessionState() == k_ESessionStateStreaming; }
}

void CStreamClient::SendGetCursorImage(uint64 ulCursorID)
{
    if (!BStreaming(this))
        return;
    CGetCursorImageMsg msg;
    msg.set_cursor_id(ulCursorID);
    SendControlMessage(k_EStreamControlGetCursorImage, msg);
}

void CStreamClient::SendVirtualHereRequest()
{
    if (!BStreaming(this))
        return;
    char szHost[128];
    memset(szHost, 0, sizeof(szHost));
    gethostname(szHost, sizeof(szHost) - 1);
    CVirtualHereRequestMsg msg;
    msg.set_hostname(szHost);
    SendControlMessage(k_EStreamControlVirtualHereRequest, msg);
}

void CStreamClient::SendVirtualHereShareDevice(const char *pszDeviceAddress)
{
    if (!BStreaming(this))
        return;
    CVirtualHereShareDeviceMsg msg;
    msg.set_device_address(pszDeviceAddress ? pszDeviceAddress : "");
    SendControlMessage(k_EStreamControlVirtualHereShareDevice, msg);
}

void CStreamClient::SendGetTouchConfigData(uint32 unAppID)
{
    if (!BStreaming(this))
        return;
    CGetTouchConfigDataMsg msg;
    msg.set_appid(unAppID);
    SendControlMessage(k_EStreamControlGetTouchConfigData, msg);
}

void CStreamClient::SendSaveTouchConfigLayout(uint32 unAppID, const std::string &sLayout)
{
    if (!BStreaming(this))
        return;
    CSaveTouchConfigLayoutMsg msg;
    msg.set_appid(unAppID);
    msg.set_layout(sLayout);
    SendControlMessage(k_EStreamControlSaveTouchConfigLayout, msg);
}

void CStreamClient::SendGetTouchIconData(uint32 unAppID, const char *pszIcon)
{
    if (!BStreaming(this))
        return;
    CGetTouchIconDataMsg msg;
    msg.set_appid(unAppID);
    msg.set_icon(pszIcon ? pszIcon : "");
    SendControlMessage(k_EStreamControlGetTouchIconData, msg);
}

void CStreamClient::SendStopRequest()
{
    if (!BStreaming(this))
        return;
    CStopRequest msg;
    SendControlMessage(k_EStreamControlStopRequest, msg);
}

void CStreamClient::SendQuitRequest()
{
    if (!BStreaming(this))
        return;
    CQuitRequest msg;
    SendControlMessage(k_EStreamControlQuitRequest, msg);
}

void CStreamClient::SendControllerConfigMsg(const CControllerConfigMsg &msg)
{
    if (!BStreaming(this))
        return;
    SendControlMessage(k_EStreamControlControllerConfigMsg, msg);
}

void CStreamClient::SendVideoOverflow(uint32 unFirstFrameID, uint32 unLastFrameID)
{
    if (!BStreaming(this))
        return;
    CStreamVideoOverflowMsg msg;
    msg.set_first_frame_id(unFirstFrameID & 0xFFFF);
    msg.set_last_frame_id(unLastFrameID & 0xFFFF);
    SendControlMessage(k_EStreamControlVideoOverflow, msg);
}

void CStreamClient::SendVideoDecoderInfo(const char *pszInfo, int nThreads)
{
    CVideoDecoderInfoMsg msg;
    msg.set_info(pszInfo ? pszInfo : "");
    msg.set_threads(nThreads);
    {
        AUTO_LOCK(m_DecoderInfoMutex);
        m_sDecoderInfo = msg.info();
    }
    SendControlMessage(k_EStreamControlVideoDecoderInfo, msg);
}

std::string CStreamClient::GetDecoderInfo()
{
    AUTO_LOCK(m_DecoderInfoMutex);
    return m_sDecoderInfo;
}

void CStreamClient::SendKeepAlive()
{
    CKeepAliveMsg msg;
    SendControlMessage(k_EStreamControlKeepAlive, msg);
}

// ---- microphone -------------------------------------------------------------------------------

uint8 CStreamClient::AllocateDataChannel()
{
    if (m_nNextDataChannel == 0 || m_nNextDataChannel > STREAM_LAST_VALID_CHANNEL_ID)
        m_nNextDataChannel = k_EStreamChannelDataChannelStart;
    return m_nNextDataChannel++;
}

void CStreamClient::SendStartMicrophoneData(EStreamAudioCodec eCodec, uint32 unFrequency, uint32 unChannels,
                                            const std::string *psCodecData)
{
    const uint8 nChannel = AllocateDataChannel();
    AssertMsg(m_NegotiatedConfig.selected_audio_codec() == eCodec, "m_NegotiatedConfig.selected_audio_codec() == eCodec");
    CStartAudioDataMsg msg;
    msg.set_channel(nChannel);
    msg.set_codec(eCodec);
    if (psCodecData)
        msg.set_codec_data(*psCodecData);
    msg.set_frequency(unFrequency);
    msg.set_channels(unChannels);
    SendControlMessage(k_EStreamControlStartMicrophoneData, msg);
    AUTO_LOCK(m_MicrophoneSendMutex);
    m_nMicrophoneChannel = nChannel;
    m_bMicrophoneReliable = m_NegotiatedConfig.reliable_data();
    if (m_pConnection)
        m_pConnection->SetChannelPriority(m_nMicrophoneChannel, 1);
    m_unMicrophoneSequence = 0;
}

void CStreamClient::SendMicrophoneData(const uint8 *pData, uint32 cubData)
{
    // Called on SDL's recording thread; the lock keeps the connection alive for the send.
    AUTO_LOCK(m_MicrophoneSendMutex);
    if (!m_nMicrophoneChannel || !m_pConnection)
        return;
    CStreamFrame frame(m_nMicrophoneChannel, k_EStreamDataPacket);
    frame.SetDataHeader(m_unMicrophoneSequence++, 0);
    if (cubData > 0x100000)
        return;
    uint8 *p = frame.AppendPayload((int32)cubData);
    if (!p)
        return;
    if (cubData)
        memcpy(p, pData, cubData);
    frame.Send(m_pConnection, m_bMicrophoneReliable);
}

void CStreamClient::SendStopMicrophoneData()
{
    {
        AUTO_LOCK(m_MicrophoneSendMutex);
        if (!m_nMicrophoneChannel)
            return;
        if (m_pConnection)
            m_pConnection->SetChannelPriority(m_nMicrophoneChannel, 0);
        m_nMicrophoneChannel = 0;
    }
    CStopAudioDataMsg msg;
    SendControlMessage(k_EStreamControlStopMicrophoneData, msg);
}

// ---- remote HID, pause ------------------------------------------------------------------------

void CStreamClient::SendRemoteHID(const google::protobuf::MessageLite &msgHID, bool bActiveInput)
{
    if (!BInputAllowed())
        return;
    CRemoteHIDMsg msg;
    msgHID.SerializeToString(msg.mutable_data());
    msg.set_active_input(bActiveInput);
    RecordInput(k_EStreamControlRemoteHID, GetStreamTimestamp(), msg);
    SendControlMessage(k_EStreamControlRemoteHID, msg);
}

void CStreamClient::Pause()
{
    if (m_bStreamPaused.load())
        return;
    if (m_pConnection && m_pConnection->BIsConnected()) {
        if (BStreaming(this)) {
            CPauseMsg msg;
            SendControlMessage(k_EStreamControlPause, msg);
        }
        m_pConnection->Pause();
    }
    m_bStreamPaused.store(true);
}

void CStreamClient::Resume()
{
    if (!m_bStreamPaused.load())
        return;
    if (m_pConnection && m_pConnection->BIsConnected()) {
        m_pConnection->Resume();
        if (BStreaming(this)) {
            CResumeMsg msg;
            SendControlMessage(k_EStreamControlResume, msg);
            SendDataLost(k_EStreamingAudioData, {});
            SendDataLost(k_EStreamingVideoData, {});
        }
    }
    m_bStreamPaused.store(false);
}

// ---- logs -------------------------------------------------------------------------------------

void CStreamClient::OnLogMessage(int nType, const char *pszText)
{
    if (m_eSessionState.load() != k_ESessionStateStreaming || !pszText)
        return;
    m_LogQueue.BPush(nType, pszText);
}

void CStreamClient::FlushLogMessages()
{
    m_LogQueue.Drain([this](const CLogMsg &msg) { SendStatsMessage(k_EStreamStatsLogMessage, msg); });
}

void CStreamClient::SendLogFile(ELogFileType eType, const char *pszPath)
{
    if (!BStreaming(this) || !pszPath)
        return;
    FILE *pFile = fopen(pszPath, "rb");
    if (!pFile)
        return;
    CLogUploadMsg msg;
    msg.set_type(eType);
    SendStatsMessage(k_EStreamStatsLogUploadBegin, msg);
    char rgchBuffer[1024];
    size_t cb;
    while ((cb = fread(rgchBuffer, 1, sizeof(rgchBuffer), pFile)) > 0) {
        msg.set_data(rgchBuffer, cb);
        SendStatsMessage(k_EStreamStatsLogUploadData, msg);
    }
    msg.clear_data();
    SendStatsMessage(k_EStreamStatsLogUploadComplete, msg);
    fclose(pFile);
}

// ---- input recording and playback ---------------------------------------------------------------

void CStreamClient::StartInputPlayback()
{
    if (!BInputAllowed())
        return;
    m_InputRecorder.StartPlayback(GetStreamTimestamp());
}

CRecordedInputStream CStreamClient::GetRecordedInput()
{
    return m_InputRecorder.Get();
}

void CStreamClient::SetRecordedInput(const CRecordedInputStream &stream)
{
    m_InputRecorder.Set(stream);
}
