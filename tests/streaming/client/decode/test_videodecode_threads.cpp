// The decoder's threads together (meant for the ThreadSanitizer build as much as any): a producer
// adds packets while the main thread answers pixel-format requests, restarts, stops and starts
// the decoder and presents frames; every packet reference is given back in the end.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "streaming/client/decode/avcodecvideodecoder.h"
#include "streaming/client/session/streamclient.h"
#include "tests/streaming/client/decode/videodecodetestutil.h"
#include "tests/streaming/client/decode/videopacketiser.h"

namespace
{
std::vector<std::vector<uint8>> ReadClipFrames(const std::string &sPath)
{
    std::vector<std::vector<uint8>> vec;
    FILE *f = fopen(sPath.c_str(), "rb");
    if (!f)
        return vec;
    std::vector<uint8> data;
    uint8 rg[65536];
    size_t n;
    while ((n = fread(rg, 1, sizeof(rg), f)) > 0)
        data.insert(data.end(), rg, rg + n);
    fclose(f);
    AVCodecContext *pCtx = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
    AVCodecParserContext *pParser = av_parser_init(AV_CODEC_ID_H264);
    size_t i = 0;
    for (;;) {
        uint8 *pOut = nullptr;
        int nOut = 0;
        int nUsed = av_parser_parse2(pParser, pCtx, &pOut, &nOut, data.data() + i, (int)(data.size() - i),
                                     AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (nOut > 0)
            vec.emplace_back(pOut, pOut + nOut);
        if (i == data.size())
            break;
        i += (size_t)nUsed;
    }
    av_parser_close(pParser);
    avcodec_free_context(&pCtx);
    return vec;
}

TEST(VideoDecodeThreads, ProducerAgainstStopsRestartsAndFormatAnswers)
{
    std::string sClip = MakeClip("threads", 320, 240, 12, 3);
    ASSERT_FALSE(sClip.empty());
    std::vector<std::vector<uint8>> vecPictures = ReadClipFrames(sClip);
    unlink(sClip.c_str());
    ASSERT_GE(vecPictures.size(), 6u);

    // The packets, made once and kept by the test, so their reference counts can be read after.
    std::vector<CStreamFrame> vecPackets;
    uint16 nSeq = 0;
    for (int nLoop = 0; nLoop < 6; ++nLoop) {
        for (size_t iPic = 0; iPic < vecPictures.size(); ++iPic) {
            const std::vector<uint8> &pic = vecPictures[iPic];
            uint16 nFrameID = (uint16)(nLoop * vecPictures.size() + iPic);
            size_t cubChunk = 1000;
            for (size_t i = 0; i < pic.size(); i += cubChunk) {
                uint8 nFlags = 0;
                if (i == 0 && iPic % 3 == 0)
                    nFlags |= k_nVideoFlagSyncPoint;
                if (i + cubChunk >= pic.size())
                    nFlags |= k_nVideoFlagFrameEnd | k_nVideoFlagPartEnd;
                std::vector<uint8> chunk(pic.begin() + i, pic.begin() + std::min(pic.size(), i + cubChunk));
                vecPackets.push_back(MakeVideoFrame({nSeq++, nFrameID, nFlags, 0, 0, chunk}));
            }
        }
    }

    CLogCapture log;
    CStreamClient client;
    client.GetMutableClientConfig().set_enable_hardware_decoding(false);
    CVideoRecordingPlayer player(nullptr);
    CStreamDecoderH264AVCodec dec(&client, &player, k_EStreamVideoCodecH264);
    dec.SetVideoSize(320, 240);
    dec.Start("");

    std::atomic<bool> bDone{false};
    std::thread producer([&] {
        for (int nRound = 0; nRound < 3; ++nRound)
            for (const CStreamFrame &f : vecPackets) {
                dec.AddPacket(f);
                if ((f.GetSequence() & 7) == 0)
                    std::this_thread::yield();
            }
        bDone.store(true);
    });
    int nPass = 0;
    while (!bDone.load()) {
        dec.RunFrame();  // answers a pending pixel-format request
        player.Present();
        if (++nPass % 40 == 0)
            dec.Restart();
        if (nPass % 97 == 0) {
            dec.Stop();
            dec.Start("");
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    producer.join();
    // A last round without interruptions, so that pictures surely come out (slow builds decode
    // little between the restarts above).
    dec.Restart();
    for (const CStreamFrame &f : vecPackets)
        dec.AddPacket(f);
    // Let the decoder finish what is queued, answering its requests meanwhile.
    for (int i = 0; i < 30000 && (dec.GetQueuedPacketCount() > 0 || player.DecodedCount() == 0); ++i) {
        dec.RunFrame();
        player.Present();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    dec.Stop();
    player.FlushVideoFrames();
    EXPECT_GT(player.DecodedCount(), 0u);
    for (const CStreamFrame &f : vecPackets)
        ASSERT_EQ(f.GetPacket()->GetRefCount(), 1u) << "packet " << f.GetSequence() << " still referenced";
}
} // namespace
