// FEC groups too large for recovery blocks (more than 255 blocks go without them) from the demo
// host as its own process: raw pictures of 257 and 1042 blocks each, sent as one group per
// picture, arrive whole through the receiver's group budget.
// Such a group has nothing to rebuild a lost block from, and a picture of 1042 blocks is four
// times the client's socket buffer: sent in one burst it loses its tail whenever the receiving
// thread falls behind (a loaded machine, a sanitizer). So the host sends over a link of 8 Mbit/s,
// as a real host paces its pictures, and skips the frames due while one is still leaving.
#include <gtest/gtest.h>

#include "streaming/client/decode/audiodecoderfactory.h"
#include "tests/streaming/client/decode/decodetestutil.h"
#include "tests/streaming/client/session_demohost/sessiondemohostfixture.h"
#include "tools/demohost/demohostmedia.h"

namespace
{
class FecDemoHostRegressions : public DemoHostSessionFixture
{
protected:
    void SetUp() override
    {
        DemoHostSessionFixture::SetUp();
        SetStreamDecoderFactory(&CreateAudioOrRawVideoDecoder);
    }
};

TEST_F(FecDemoHostRegressions, PicturesOfMoreThan255BlocksArriveWhole)
{
    // At packet size 1024 a block carries 992 bytes; a message is the picture, its data header
    // and the message type.
    const int k_cbBlock = (1024 - 25) & ~15;
    struct
    {
        int m_nWidth, m_nHeight, m_nBlocks;
    } cases[] = {{424, 400, 257}, {1016, 678, 1042}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.m_nWidth) + "x" + std::to_string(c.m_nHeight));
        std::vector<uint8> vecExpected;
        BuildRawVideoPayload(0, c.m_nWidth, c.m_nHeight, &vecExpected);
        size_t cbMessage = vecExpected.size() + 1 + k_cbStreamDataHeader;
        ASSERT_EQ((int)((cbMessage + k_cbBlock - 1) / k_cbBlock), c.m_nBlocks);

        CDemoHostProcess host({"--audio-codecs", "raw", "--video-codecs", "raw", "--width", std::to_string(c.m_nWidth),
                               "--height", std::to_string(c.m_nHeight), "--framerate", "5", "--fec-percent", "20",
                               "--mtu", "1024", "--link-rate", "8000"});
        MakeClient(true);
        m_pPlayer.reset(new CFramePlayer(m_pClient.get()));
        static_cast<CFramePlayer *>(m_pPlayer.get())->m_bAcceptVideo = true;
        CFramePlayer *pPlayer = static_cast<CFramePlayer *>(m_pPlayer.get());
        ASSERT_TRUE(Connect(host));
        ASSERT_TRUE(Pump([&] { return pPlayer->VideoCount() >= 3; }, 120.0)) << pPlayer->VideoCount();
        ASSERT_NE(m_pClient->GetConnection(), nullptr);
        EXPECT_EQ(m_pClient->GetConnection()->GetFECDroppedGroups(), 0u);
        for (IVideoFrame *p : pPlayer->TakeVideo()) {
            CVideoFrame *pFrame = static_cast<CVideoFrame *>(p);
            BuildRawVideoPayload(pFrame->GetFrameID(), c.m_nWidth, c.m_nHeight, &vecExpected);
            const uint8 *pY = vecExpected.data() + 1 + vecExpected[0];
            int cbY = c.m_nWidth * c.m_nHeight, cbChroma = (c.m_nWidth / 2) * (c.m_nHeight / 2);
            EXPECT_EQ(pFrame->m_nWidth, c.m_nWidth);
            EXPECT_EQ(memcmp(pFrame->GetYPlane(), pY, cbY), 0) << "frame " << pFrame->GetFrameID();
            EXPECT_EQ(memcmp(pFrame->GetUPlane(), pY + cbY + cbChroma, cbChroma), 0) << "frame " << pFrame->GetFrameID();
            p->Release();
        }
        m_pClient->Shutdown();
        for (int i = 0; i < 20; ++i)
            RunStreamSocketManagerFrame();
        m_pPlayer.reset();
        m_pClient.reset();
    }
}
} // namespace
