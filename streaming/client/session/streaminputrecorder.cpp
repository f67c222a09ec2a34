#include "streaming/client/session/streaminputrecorder.h"

#include <memory>

#include "common/proto/streampayloads.h"
#include "kbase/dbg.h"
#include "streaming/common/streampacket.h"

void CStreamInputRecorder::StartRecording()
{
    StopPlayback();
    {
        AUTO_LOCK(m_Mutex);
        m_Recording.Clear();
    }
    m_nRecording.store(1);
}

void CStreamInputRecorder::Record(int nType, uint32 unEventTime, const google::protobuf::Message &msg)
{
    if (!m_nRecording.load())
        return;
    AUTO_LOCK(m_Mutex);
    CRecordedInput *pEntry = m_Recording.add_entries();
    pEntry->set_type((EStreamControlMessage)nType);
    pEntry->set_timestamp(unEventTime);
    google::protobuf::Message *pMember = nullptr;
    switch (nType) {
    case k_EStreamControlInputTouchFingerDown: pMember = pEntry->mutable_finger_down(); break;
    case k_EStreamControlInputTouchFingerMotion: pMember = pEntry->mutable_finger_motion(); break;
    case k_EStreamControlInputTouchFingerUp: pMember = pEntry->mutable_finger_up(); break;
    case k_EStreamControlInputMouseMotion: pMember = pEntry->mutable_mouse_motion(); break;
    case k_EStreamControlInputMouseWheel: pMember = pEntry->mutable_mouse_wheel(); break;
    case k_EStreamControlInputMouseDown: pMember = pEntry->mutable_mouse_down(); break;
    case k_EStreamControlInputMouseUp: pMember = pEntry->mutable_mouse_up(); break;
    case k_EStreamControlInputKeyDown: pMember = pEntry->mutable_key_down(); break;
    case k_EStreamControlInputKeyUp: pMember = pEntry->mutable_key_up(); break;
    case k_EStreamControlInputText: pMember = pEntry->mutable_text(); break;
    case k_EStreamControlRemoteHID: pMember = pEntry->mutable_hid(); break;
    default: break;
    }
    if (pMember)
        pMember->CopyFrom(msg);
}

void CStreamInputRecorder::PrepareForPlayback()
{
    m_nRecording.store(0);
    AUTO_LOCK(m_Mutex);
    for (int i = 0; i < m_Recording.entries_size(); ++i)
        m_Recording.mutable_entries(i)->set_timestamp((uint32)i * k_unPlaybackSpacing);
}

void CStreamInputRecorder::StartPlayback(uint32 unNow)
{
    PrepareForPlayback();
    AUTO_LOCK(m_Mutex);
    m_nPlaybackIndex = 0;
    m_unPlaybackStartTime = unNow;
    m_bPlayback.store(true);
}

void CStreamInputRecorder::RunPlayback(uint32 unNow, const std::function<void(int, const google::protobuf::Message &)> &fnSend)
{
    // The due message is copied out and sent outside the lock: the send takes the connection's
    // locks, which the recording lock must not be held across.
    std::unique_ptr<google::protobuf::Message> pCopy;
    int nType = 0;
    {
        AUTO_LOCK(m_Mutex);
        if (!m_bPlayback.load())
            return;
        if (m_nPlaybackIndex >= m_Recording.entries_size()) {
            m_bPlayback.store(false);
            return;
        }
        const CRecordedInput &entry = m_Recording.entries(m_nPlaybackIndex);
        if (StreamTimeAfter(entry.timestamp() + m_unPlaybackStartTime, unNow))
            return;
        ++m_nPlaybackIndex;
        const google::protobuf::Message *pMsg = GetRecordedInputMessageToSend(entry, &nType);
        if (!pMsg) {
            AssertMsg(false, "Unknown recorded input type");
            return;
        }
        pCopy.reset(pMsg->New());
        pCopy->CopyFrom(*pMsg);
    }
    fnSend(nType, *pCopy);
}

CRecordedInputStream CStreamInputRecorder::Get()
{
    AUTO_LOCK(m_Mutex);
    return m_Recording;
}

void CStreamInputRecorder::Set(const CRecordedInputStream &stream)
{
    AUTO_LOCK(m_Mutex);
    m_Recording = stream;
}

void CStreamInputRecorder::Reset()
{
    m_nRecording.store(0);
    AUTO_LOCK(m_Mutex);
    m_bPlayback.store(false);
    m_nPlaybackIndex = 0;
    m_unPlaybackStartTime = 0;
    m_Recording.Clear();
}
