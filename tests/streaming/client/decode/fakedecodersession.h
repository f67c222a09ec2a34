// A stand-in for the session as the decoders and accelerators see it: the hardware-decoding
// setting, restart requests and the decoder's description, written down; frame reports go nowhere.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "streaming/client/session/istreamdecodersession.h"

class CFakeDecoderSession : public IStreamDecoderSession
{
public:
    void OnDecoderFrameComplete(int, uint16, EStreamFrameResult) override {}
    void OnDecoderFrameEvent(int, uint16, EStreamFrameEvent) override {}
    void OnDecoderDataLost(uint16, uint16) override {}
    void OnDecoderKeyframeWanted(int) override {}
    void OnDecoderInfo(const char *pszInfo, int) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_sDecoderInfo = pszInfo ? pszInfo : "";
    }
    bool BHardwareDecodingEnabled() const override { return m_bHardware.load(); }
    void DisableHardwareDecoding() override { m_bHardware.store(false); }
    void RequestVideoDecoderRestart(bool) override { ++m_nRestartRequests; }

    std::string GetDecoderInfo()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_sDecoderInfo;
    }

    std::atomic<bool> m_bHardware{true};
    std::atomic<int> m_nRestartRequests{0};

private:
    std::mutex m_Mutex;
    std::string m_sDecoderInfo = "UNKNOWN";
};
