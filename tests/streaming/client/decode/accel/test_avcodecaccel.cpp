// The libavcodec accelerators' base: the decoder restart an accelerator asks for.
#include <gtest/gtest.h>

#include <vector>

#include "streaming/client/decode/accel/avcodecaccel.h"

namespace {

// The session as an accelerator sees it: records the restarts asked for and whether hardware
// decoding was turned off.
class CRecordingSession : public IStreamDecoderSettings, public IStreamDecoderRestarts
{
public:
    bool BHardwareDecodingEnabled() const override { return m_bHardwareDecoding; }
    void DisableHardwareDecoding() override { m_bHardwareDecoding = false; }
    void RequestVideoDecoderRestart(bool bStopNow) override { m_vecRestarts.push_back(bStopNow); }

    bool m_bHardwareDecoding = true;
    std::vector<bool> m_vecRestarts;
};

// The least accelerator: the base's behaviour, and its flag readable.
class CPlainAccel : public CAVCodecAccel
{
public:
    CPlainAccel(IStreamDecoderSettings *pSettings, IStreamDecoderRestarts *pRestarts)
        : CAVCodecAccel(pSettings, pRestarts, nullptr, AV_PIX_FMT_VAAPI)
    {
    }
    bool BInit() override { return true; }
    void Shutdown() override {}
    void GetDescription(CUtlString &sOut) override { sOut.Set("plain"); }
    bool BRestartRequested() const { return m_bRestartRequested; }
};

TEST(AVCodecAccel, ADecoderRestartIsAskedWithoutStoppingAndKeepsHardwareDecoding)
{
    CRecordingSession session;
    CPlainAccel accel(&session, &session);
    EXPECT_FALSE(accel.BRestartRequested());

    accel.RequestDecoderRestart();
    EXPECT_TRUE(accel.BRestartRequested());
    EXPECT_EQ(session.m_vecRestarts, std::vector<bool>({false}));
    EXPECT_TRUE(session.m_bHardwareDecoding);

    // Each request reaches the session; the flag stays set.
    accel.RequestDecoderRestart();
    EXPECT_TRUE(accel.BRestartRequested());
    EXPECT_EQ(session.m_vecRestarts, std::vector<bool>({false, false}));

    // Unlike turning hardware decoding off, which asks for the same restart.
    CRecordingSession other;
    CPlainAccel disabling(&other, &other);
    disabling.DisableHardwareAcceleration();
    EXPECT_FALSE(other.m_bHardwareDecoding);
    EXPECT_EQ(other.m_vecRestarts, std::vector<bool>({false}));
    EXPECT_FALSE(disabling.BRestartRequested());
}

TEST(AVCodecAccel, WithoutASessionOnlyTheFlagIsSet)
{
    CPlainAccel accel(nullptr, nullptr);
    accel.RequestDecoderRestart();
    EXPECT_TRUE(accel.BRestartRequested());
}

} // namespace
