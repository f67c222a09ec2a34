// Raw pictures of odd sizes through the player's real upload path: the raw decoder turns a packet
// whose buffer ends exactly at the picture into a frame, the player uploads it into its YV12
// texture and draws it. The size check and the upload agree on the chroma planes, so nothing past
// the packet is read (AddressSanitizer watches the upload's copies), a picture short of the
// rounded-up chroma is refused as corrupt, and the whole picture, last column and row included,
// shows the colour it carries.
#include <cstdlib>
#include <cstring>
#include <string>

#include "kelvomessages_farcast.pb.h"
#include "streaming/client/decode/rawvideodecoder.h"
#include "streaming/common/streamframe.h"
#include "streaming/common/streampacket.h"
#include "tests/streaming/client/player/video/videotestplayer.h"

namespace {

// BT.601 limited-range pure red, as every plane's uniform value.
constexpr uint8 k_nRedY = 81, k_nRedU = 90, k_nRedV = 240;

// A data frame as it comes off the wire: its headers written into the packet.
class CWireFrame : public CStreamFrame
{
public:
    CWireFrame(uint8 nChannel, uint16 nID, uint32 unTimestamp, const std::string &sPayload)
        : CStreamFrame(nChannel, k_EStreamDataPacket)
    {
        SetDataHeader(nID, unTimestamp);
        uint8 *p = AppendPayload((int32)sPayload.size());
        memcpy(p, sPayload.data(), sPayload.size());
        GetPacket()->SetChannel(nChannel);
        WriteFrameHeader();
    }
};

// A data packet whose buffer is exactly header, data header and payload long (a heap block of its
// own, so a read one byte past the payload is a heap overflow for AddressSanitizer).
CStreamFrame ExactDataFrame(uint16 nID, uint32 unTimestamp, const std::string &sPayload)
{
    CWireFrame frame(4, nID, unTimestamp, sPayload);
    const CStreamPacket *pSource = frame.GetPacket();
    struct Exact_t
    {
        StreamExternalMessage_t m_Message;
    };
    Exact_t *pExact = new Exact_t;
    pExact->m_Message.m_cbSize = pSource->GetSize();
    pExact->m_Message.m_pData = (uint8 *)malloc((size_t)pSource->GetSize());
    memcpy(pExact->m_Message.m_pData, pSource->GetData(), (size_t)pSource->GetSize());
    pExact->m_Message.m_pfnRelease = [](StreamExternalMessage_t *pMessage) {
        free(pMessage->m_pData);
        delete reinterpret_cast<Exact_t *>(pMessage);
    };
    CStreamPacket *pPacket = new CStreamPacket;
    pPacket->AttachExternalBuffer(&pExact->m_Message);
    CStreamFrame exact(pPacket);
    pPacket->Release();
    EXPECT_EQ(exact.GetSequence(), nID);
    EXPECT_EQ(exact.GetPayloadSize(), (int32)sPayload.size());
    return exact;
}

// Length byte, CVideoFormat, then cubPicture bytes: Y, then V and U of the rounded-up chroma size
// (whatever of them fits).
std::string RedPicture(int nWidth, int nHeight, int64 cubPicture)
{
    CVideoFormat format;
    format.set_format(k_EVideoFormatYV12);
    format.set_width((uint32)nWidth);
    format.set_height((uint32)nHeight);
    std::string sFormat = format.SerializeAsString();
    std::string s(1, (char)sFormat.size());
    s += sFormat;
    const int64 cubY = (int64)nWidth * nHeight, cubChroma = (int64)((nWidth + 1) / 2) * ((nHeight + 1) / 2);
    for (int64 i = 0; i < cubPicture; ++i)
        s += (char)(i < cubY ? k_nRedY : i < cubY + cubChroma ? k_nRedV : k_nRedU);
    return s;
}

struct Size_t
{
    int m_nWidth, m_nHeight;
};
const Size_t k_rgOddSizes[] = {{5, 3}, {1, 1}, {1921, 1081}, {6, 5}, {7, 4}};

class PlayerRawVideoRegressions : public testing::TestWithParam<const char *>
{
protected:
    static void SetUpTestSuite() { s_pXvfb = new CXvfbDisplay(); }
    static void TearDownTestSuite()
    {
        delete s_pXvfb;
        s_pXvfb = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_pXvfb->BValid());
        UseDisplayForPlayer(*s_pXvfb, std::string("rawvideo_") + GetParam());
        KbaseSetTestClockNanoseconds(1000 * k_nNsPerSecond);
        m_pClient = new CStreamClient;
        m_pPlayer = new CVideoTestPlayer(m_pClient, 1, 0);
        m_pPlayer->SetRendererName(GetParam());
        ASSERT_TRUE(m_pPlayer->Init()) << SDL_GetError();
        m_pPlayer->EndStartupScreen();
        SDL_RendererInfo info;
        ASSERT_EQ(SDL_GetRendererInfo(m_pPlayer->GetRenderer(), &info), 0);
        ASSERT_STREQ(info.name, GetParam());
        m_pDecoder = new CStreamDecoderRawVideo(m_pClient, m_pPlayer);
    }
    void TearDown() override
    {
        delete m_pDecoder;
        m_pPlayer->Shutdown();
        delete m_pPlayer;
        delete m_pClient;
        KbaseClearTestClock();
    }
    // The window's pixel at (x, y) after the last pass, as RGB.
    void ReadPixel(int x, int y, uint8 *pRGB)
    {
        uint32 unPixel = 0;
        SDL_Rect rc{x, y, 1, 1};
        ASSERT_EQ(SDL_RenderReadPixels(m_pPlayer->GetRenderer(), &rc, SDL_PIXELFORMAT_ARGB8888, &unPixel, 4), 0)
            << SDL_GetError();
        pRGB[0] = (uint8)(unPixel >> 16);
        pRGB[1] = (uint8)(unPixel >> 8);
        pRGB[2] = (uint8)unPixel;
    }

    static CXvfbDisplay *s_pXvfb;
    CStreamClient *m_pClient = nullptr;
    CVideoTestPlayer *m_pPlayer = nullptr;
    CStreamDecoderRawVideo *m_pDecoder = nullptr;
};
CXvfbDisplay *PlayerRawVideoRegressions::s_pXvfb = nullptr;

} // namespace

// The picture that the size check admits is drawn whole from inside its packet: the corners of
// the video rectangle (the last column and row use the half-covered chroma samples) are red.
TEST_P(PlayerRawVideoRegressions, OddSizedPicturesAreUploadedFromInsideTheirPacket)
{
    uint16 nID = 1;
    for (const Size_t &size : k_rgOddSizes) {
        SCOPED_TRACE(std::to_string(size.m_nWidth) + "x" + std::to_string(size.m_nHeight));
        int64 cubPicture = RawVideoPictureBytes((uint32)size.m_nWidth, (uint32)size.m_nHeight);
        ASSERT_EQ(cubPicture, (int64)size.m_nWidth * size.m_nHeight +
                                  2 * (int64)((size.m_nWidth + 1) / 2) * ((size.m_nHeight + 1) / 2));
        size_t nResults = m_pPlayer->m_vecResults.size();
        m_pDecoder->DecodePacket(ExactDataFrame(nID, GetStreamTimestamp(), RedPicture(size.m_nWidth, size.m_nHeight, cubPicture)));
        ASSERT_TRUE(m_pPlayer->RenderFrame());
        ASSERT_EQ(m_pPlayer->m_vecResults.size(), nResults + 1);
        EXPECT_EQ(m_pPlayer->m_vecResults.back(), std::make_pair(nID, k_EStreamFrameResultDisplayed));
        EXPECT_EQ(m_pPlayer->GetVideoFormat(), k_EVideoFormatYV12);
        // The upload ran whatever the size; a 1x1 picture has no texture rectangle to show (the
        // crop keeps whole chroma samples), so only larger ones are looked at, and only through
        // the software renderer, whose window surface keeps what was presented (GL's back buffer
        // is undefined after the swap).
        SDL_Rect rc = m_pPlayer->GetVideoRect();
        if (std::string(GetParam()) != "software" || m_pPlayer->GetTextureRect().w <= 0 ||
            m_pPlayer->GetTextureRect().h <= 0) {
            ++nID;
            continue;
        }
        ASSERT_GT(rc.w, 0);
        ASSERT_GT(rc.h, 0);
        const int rgX[] = {rc.x + rc.w / 2, rc.x + 1, rc.x + rc.w - 2};
        const int rgY[] = {rc.y + rc.h / 2, rc.y + 1, rc.y + rc.h - 2};
        for (int x : rgX) {
            for (int y : rgY) {
                uint8 rgb[3];
                ReadPixel(x, y, rgb);
                EXPECT_GE(rgb[0], 200) << "at " << x << "," << y;
                EXPECT_LE(rgb[1], 60) << "at " << x << "," << y;
                EXPECT_LE(rgb[2], 60) << "at " << x << "," << y;
            }
        }
        ++nID;
        KbaseAdvanceTestClockNanoseconds(k_nNsPerSecond / 30);
    }
}

// A payload that holds only width / 2 x height / 2 chroma (what the check admitted before) is
// short of what the upload reads for an odd size: it is refused as corrupt and never drawn.
TEST_P(PlayerRawVideoRegressions, APictureShortOfTheRoundedUpChromaIsRefused)
{
    uint16 nID = 40;
    for (const Size_t &size : k_rgOddSizes) {
        SCOPED_TRACE(std::to_string(size.m_nWidth) + "x" + std::to_string(size.m_nHeight));
        int64 cubTruncated = (int64)size.m_nWidth * size.m_nHeight + 2 * (int64)(size.m_nWidth / 2) * (size.m_nHeight / 2);
        m_pDecoder->DecodePacket(ExactDataFrame(nID, GetStreamTimestamp(), RedPicture(size.m_nWidth, size.m_nHeight, cubTruncated)));
        EXPECT_FALSE(m_pPlayer->RenderFrame()) << "nothing was queued, nothing is drawn";
        EXPECT_TRUE(m_pPlayer->m_vecResults.empty());
        EXPECT_EQ(m_pPlayer->GetVideoFormat(), k_EVideoFormatNone);
        ++nID;
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, PlayerRawVideoRegressions, testing::Values("software", "opengl"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
