// CStreamPlayerPresentationHost: the real IStreamPlayerPresentationHost. Records and messages go
// through the session client, which outlives it; the minimised pause is 250 ms. Main thread.
#pragma once

#include "streaming/client/player/video/istreamplayerpresentationhost.h"

class CStreamClient;

class CStreamPlayerPresentationHost : public IStreamPlayerPresentationHost
{
public:
    explicit CStreamPlayerPresentationHost(CStreamClient *pClient) : m_pPresentationClient(pClient) {}
    virtual ~CStreamPlayerPresentationHost() = default;

    // As IStreamPlayerPresentationHost: false when the session has no record of the frame.
    bool BGetVideoFrameEventTimes(uint16 nFrameID, CFrameEventTimes *pTimes) override;
    // Whether the session is in the streaming state.
    bool BClientStreaming() override;
    void SendHighResCaptureToHost(bool bEnable) override;
    void SendDebugDumpToHost(const std::string &sPNG) override;
    void SleepWhileMinimized() override;

private:
    CStreamClient *m_pPresentationClient;
};
