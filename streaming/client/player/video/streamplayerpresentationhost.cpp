// The real presentation host: the session's frame records and control messages, and SDL's delay.
#include "streaming/client/player/video/streamplayerpresentationhost.h"

#include <SDL.h>

#include "kelvomessages_farcast.pb.h"
#include "streaming/client/session/streamclient.h"

bool CStreamPlayerPresentationHost::BGetVideoFrameEventTimes(uint16 nFrameID, CFrameEventTimes *pTimes)
{
    return m_pPresentationClient->GetFrameEventTimes(k_EStreamingVideoData, nFrameID, pTimes);
}

bool CStreamPlayerPresentationHost::BClientStreaming()
{
    return m_pPresentationClient->GetSessionState() == k_ESessionStateStreaming;
}

void CStreamPlayerPresentationHost::SendHighResCaptureToHost(bool bEnable)
{
    if (bEnable)
        m_pPresentationClient->SendControlMessage(k_EStreamControlEnableHighResCapture, CEnableHighResCaptureMsg());
    else
        m_pPresentationClient->SendControlMessage(k_EStreamControlDisableHighResCapture, CDisableHighResCaptureMsg());
}

void CStreamPlayerPresentationHost::SendDebugDumpToHost(const std::string &sPNG)
{
    m_pPresentationClient->SendDebugDump(&sPNG);
}

void CStreamPlayerPresentationHost::SleepWhileMinimized()
{
    SDL_Delay(250);
}
