// The decoders and the microphone encoder in the real session client against the demo host
// running as its own process: the host's tone through Opus and raw PCM, Opus through loss and
// jitter from netimpair, raw pictures, and a voice clip sent back through the microphone.
#include <gtest/gtest.h>

#include <google/protobuf/text_format.h>
#include <opus/opus.h>
#include <sys/socket.h>

#include <set>

#include "streaming/client/decode/audiodecoderfactory.h"
#include "streaming/client/decode/micencoder.h"
#include "streaming/client/decode/opusdecoder.h"
#include "tests/streaming/client/decode/decodetestutil.h"
#include "tests/streaming/client/session_demohost/sessiondemohostfixture.h"
#include "tools/demohost/demohostmedia.h"

namespace
{
std::string RunCommand(const std::string &sCommand, int *pnStatus = nullptr)
{
    std::string sOut;
    FILE *p = popen(sCommand.c_str(), "r");
    if (!p)
        return sOut;
    char rg[4096];
    size_t n;
    while ((n = fread(rg, 1, sizeof(rg), p)) > 0)
        sOut.append(rg, n);
    int nStatus = pclose(p);
    if (pnStatus)
        *pnStatus = nStatus;
    return sOut;
}

std::string ReadWholeFile(const std::string &sPath)
{
    std::ifstream f(sPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A free UDP port on loopback for the impairment relay.
uint16 FreeUdpPort()
{
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, (sockaddr *)&a, sizeof(a));
    socklen_t n = sizeof(a);
    getsockname(fd, (sockaddr *)&a, &n);
    close(fd);
    return ntohs(a.sin_port);
}

class DecodeDemoHostTest : public DemoHostSessionFixture
{
protected:
    void SetUp() override
    {
        DemoHostSessionFixture::SetUp();
        SetStreamDecoderFactory(&CreateAudioOrRawVideoDecoder);
    }
    void TearDown() override
    {
        if (m_pidRelay > 0) {
            kill(m_pidRelay, SIGTERM);
            int nStatus;
            waitpid(m_pidRelay, &nStatus, 0);
            m_pidRelay = -1;
        }
        DemoHostSessionFixture::TearDown();
    }
    // The entry's client with a player that keeps frames; video is refused unless asked for.
    void MakeFrameClient(bool bVideo)
    {
        MakeClient(true);
        m_pPlayer.reset(new CFramePlayer(m_pClient.get()));
        m_pPlayer->m_bAcceptVideo = bVideo;
    }
    CFramePlayer *Player() { return static_cast<CFramePlayer *>(m_pPlayer.get()); }
    bool ConnectThroughRelay(const CDemoHostProcess &host, const std::vector<std::string> &vecImpair)
    {
        uint16 nPort = FreeUdpPort();
        std::vector<std::string> vecArgs = {std::string(KL_BINARY_DIR) + "/tools/netimpair/netimpair", "--listen",
                                            std::to_string(nPort), "--target",
                                            "127.0.0.1:" + std::to_string(host.GetPort())};
        vecArgs.insert(vecArgs.end(), vecImpair.begin(), vecImpair.end());
        std::vector<char *> vecArgv;
        for (std::string &s : vecArgs)
            vecArgv.push_back(s.data());
        vecArgv.push_back(nullptr);
        if (posix_spawn(&m_pidRelay, vecArgv[0], nullptr, nullptr, vecArgv.data(), environ) != 0)
            return false;
        // The client resends its connect request until the relay, once bound, passes it on.
        CIPAddress adr;
        adr.BSetFromString("127.0.0.1");
        return m_pClient->Connect(k_nStreamTransportUDP, 1, 0, 0, CIPAndPort(adr, nPort), "", "", false);
    }
    bool WaitForAudioFrames(size_t n, double flSeconds = 30.0)
    {
        return Pump([&] { return Player()->AudioCount() >= n; }, flSeconds);
    }
    pid_t m_pidRelay = -1;
};

TEST_F(DecodeDemoHostTest, OpusStereoToneArrivesAs480SampleFramesOnBothChannels)
{
    CDemoHostProcess host({"--audio-codecs", "opus", "--audio-channels", "2", "--video-codecs", "raw", "--width", "64",
                           "--height", "36"});
    MakeFrameClient(false);
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(WaitForAudioFrames(150)) << "audio frames " << Player()->AudioCount();
    std::vector<KeptAudioFrame_t> frames = Player()->Audio();
    EXPECT_TRUE(BPlayerCalled("StartAudio 48000 2"));
    EXPECT_TRUE(Player()->BPlayerCalledPrefix("SetAudioFormat " + std::to_string(k_EAudioFormatFloat) + " 48000 2"));
    std::vector<float> vecTail;
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].m_nChannels, 2);
        EXPECT_EQ(frames[i].Samples(), 480) << "frame " << i;
        if (i >= 50 && i < 150)
            vecTail.insert(vecTail.end(), frames[i].m_vecSamples.begin(), frames[i].m_vecSamples.end());
    }
    const double flQuarterScaleDb = 20.0 * log10(8192.0 / 32768.0);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE("channel " + std::to_string(c));
        EXPECT_NEAR(PeakFrequency(vecTail, 2, c, 440.0), 440.0, 1.0);
        EXPECT_NEAR(RmsDb(vecTail, 2, c), flQuarterScaleDb, 0.5);
    }
}

TEST_F(DecodeDemoHostTest, RawPcmGivesExactlyTheHostsSamplesOver32768)
{
    CDemoHostProcess host({"--audio-codecs", "raw", "--audio-channels", "2", "--video-codecs", "raw", "--width", "64",
                           "--height", "36"});
    MakeFrameClient(false);
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(WaitForAudioFrames(100));
    std::vector<KeptAudioFrame_t> frames = Player()->Audio();
    // The host's 440 Hz tone repeats every 5 packets (22 periods in 50 ms). Each frame must be
    // exactly one of those packets over 32768, and a frame whose id follows the one before must carry the next
    // packet of the tone (the host may skip ids after a stall; a loaded machine may lose one).
    CDemoToneSource tone(2);
    std::vector<std::vector<float>> vecTonePackets(5);
    for (std::vector<float> &vec : vecTonePackets) {
        int16 rg[960];
        tone.NextPacketSamples(rg);
        for (int16 n : rg)
            vec.push_back((float)n / 32768.0f);
    }
    int nPrevious = -1, nFollowing = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        int nMatch = -1;
        for (int j = 0; j < 5 && nMatch < 0; ++j)
            if (frames[i].m_vecSamples == vecTonePackets[(size_t)j])
                nMatch = j;
        ASSERT_GE(nMatch, 0) << "frame " << i << " (id " << frames[i].m_nID << ") is not v / 32768 of the tone";
        if (i > 0 && (uint16)(frames[i].m_nID - frames[i - 1].m_nID) == 1) {
            EXPECT_EQ(nMatch, (nPrevious + 1) % 5) << "id " << frames[i].m_nID;
            ++nFollowing;
        }
        nPrevious = nMatch;
    }
    EXPECT_GE(nFollowing, 80);
}

TEST_F(DecodeDemoHostTest, OpusThroughLossAndJitterGivesOneFrameForEveryId)
{
    CDemoHostProcess host({"--audio-codecs", "opus", "--fec-percent", "0", "--video-codecs", "raw", "--width", "64",
                           "--height", "36"});
    MakeFrameClient(false);
    ASSERT_TRUE(ConnectThroughRelay(host, {"--loss-down", "0.05", "--jitter-down", "20", "--seed", "5"}));
    ASSERT_TRUE(WaitForAudioFrames(400, 60.0)) << "audio frames " << Player()->AudioCount();
    std::vector<KeptAudioFrame_t> frames = Player()->Audio();
    // A host that stalls skips ids on purpose (and logs them); such a jump is longer than the
    // decoder fills in, so it starts again after it. Every other id gets exactly one frame.
    std::set<uint16> setSkippedEnds;
    for (const DemoHostRecord_t &r : host.Records("event")) {
        unsigned nFirst = 0, nLast = 0;
        if (sscanf(r.Field(0).c_str(), "audio skipped %u %u", &nFirst, &nLast) == 2)
            setSkippedEnds.insert((uint16)nLast);
    }
    std::set<uint16> setSeen;
    int nSkips = 0, nSteps = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_TRUE(setSeen.insert(frames[i].m_nID).second) << "id " << frames[i].m_nID << " twice";
        EXPECT_EQ(frames[i].Samples(), 480) << "id " << frames[i].m_nID;
        if (i == 0)
            continue;
        uint16 nStep = (uint16)(frames[i].m_nID - frames[i - 1].m_nID);
        if (nStep != 1 && setSkippedEnds.count((uint16)(frames[i].m_nID - 1))) {
            EXPECT_GT(nStep, k_nOpusMaxConcealedPackets);
            ++nSkips;
            continue;
        }
        EXPECT_EQ(nStep, 1) << "after id " << frames[i - 1].m_nID;
        ++nSteps;
    }
    EXPECT_GE(nSteps, 300) << nSkips << " host skips: it stalled too often for the test to say much";
}

TEST_F(DecodeDemoHostTest, RawPicturesAreTheHostsPatternInThePacketBuffer)
{
    CDemoHostProcess host({"--audio-codecs", "raw", "--video-codecs", "raw", "--width", "320", "--height", "180",
                           "--framerate", "30"});
    MakeFrameClient(true);
    ASSERT_TRUE(Connect(host));
    ASSERT_TRUE(Pump([&] { return Player()->VideoCount() >= 10; }, 30.0)) << Player()->VideoCount();
    EXPECT_TRUE(BPlayerCalled("BStartVideo 320 180"));
    std::vector<IVideoFrame *> vec = Player()->TakeVideo();
    for (IVideoFrame *p : vec) {
        CVideoFrame *pFrame = static_cast<CVideoFrame *>(p);
        SCOPED_TRACE("frame " + std::to_string(pFrame->GetFrameID()));
        ASSERT_EQ(pFrame->m_eFormat, k_EVideoFormatYV12);
        ASSERT_EQ(pFrame->m_nWidth, 320);
        ASSERT_EQ(pFrame->m_nHeight, 180);
        std::vector<uint8> vecExpected;
        BuildRawVideoPayload(pFrame->GetFrameID(), 320, 180, &vecExpected);
        size_t iPicture = 1 + vecExpected[0];
        const uint8 *pY = vecExpected.data() + iPicture;
        EXPECT_EQ(memcmp(pFrame->GetYPlane(), pY, 320 * 180), 0);
        EXPECT_EQ(memcmp(pFrame->GetVPlane(), pY + 320 * 180, 160 * 90), 0);
        EXPECT_EQ(memcmp(pFrame->GetUPlane(), pY + 320 * 180 + 160 * 90, 160 * 90), 0);
        const uint8 *pPacket = pFrame->GetPacket()->GetData();
        EXPECT_GE(pFrame->GetYPlane(), pPacket) << "the picture stays in the received packet";
        EXPECT_LE(pFrame->GetUPlane() + 160 * 90, pPacket + pFrame->GetPacket()->GetSize());
        p->Release();
    }
}

// A voice clip at 48 kHz, mono, 16-bit, made with espeak-ng and sox.
std::vector<int16> MakeVoiceClip(const std::string &sBase)
{
    std::string sWav = sBase + ".wav", sRaw = sBase + ".raw";
    int nStatus = -1;
    // Each tool gets a bound of its own, so a stuck one fails the test instead of hanging it.
    RunCommand("timeout 60 espeak-ng -w '" + sWav +
                   "' 'The microphone reaches the host. One, two, three.' && timeout 60 sox '" + sWav +
                   "' -r 48000 -c 1 -b 16 -e signed-integer -t raw '" + sRaw + "'",
               &nStatus);
    EXPECT_EQ(nStatus, 0);
    std::string sBytes = ReadWholeFile(sRaw);
    unlink(sWav.c_str());
    unlink(sRaw.c_str());
    std::vector<int16> v(sBytes.size() / 2);
    if (!v.empty())
        memcpy(v.data(), sBytes.data(), v.size() * 2);
    return v;
}

// The records of a microphone file: each payload behind its 4-byte length and 2-byte data
// sequence, little-endian.
struct MicRecord_t
{
    uint16 m_nSequence;
    std::string m_sPayload;
};
std::vector<MicRecord_t> ReadMicrophoneFile(const std::string &sPath)
{
    std::string s = ReadWholeFile(sPath);
    std::vector<MicRecord_t> vec;
    size_t i = 0;
    while (i + 6 <= s.size()) {
        uint32 cub = (uint8)s[i] | ((uint8)s[i + 1] << 8) | ((uint8)s[i + 2] << 16) | ((uint32)(uint8)s[i + 3] << 24);
        uint16 nSequence = (uint16)((uint8)s[i + 4] | ((uint8)s[i + 5] << 8));
        i += 6;
        if (i + cub > s.size())
            break;
        vec.push_back({nSequence, s.substr(i, cub)});
        i += cub;
    }
    return vec;
}

// Microphone data travels unreliably: on a loaded machine the host can miss a few datagrams.
// The checks hold for what arrived, and most of it must have.
constexpr double k_flMinMicrophoneArrival = 0.9;

class MicrophoneDemoHostTest : public DecodeDemoHostTest
{
protected:
    // Each wait ends as soon as its event is seen, when the session has left the state it needs
    // (a set-up that timed out or a link that dropped never brings the event), or after 30 s:
    // the three waits together stay well inside the test's time limit, so a lost event is a
    // failure with the client's log rather than a hang. The host's log is read every 20 ms, not
    // on every frame, because each look parses the whole file.
    template <typename Pred> bool WaitWhile(ESessionState eState, Pred pred, const char *pszWhat)
    {
        auto tNextLook = std::chrono::steady_clock::now();
        bool bSeen = false, bLeft = false;
        Pump(
            [&] {
                if (eState == k_ESessionStateStreaming && !BState(k_ESessionStateStreaming)) {
                    bLeft = true;
                    return true;
                }
                auto tNow = std::chrono::steady_clock::now();
                if (tNow < tNextLook)
                    return false;
                tNextLook = tNow + std::chrono::milliseconds(20);
                bSeen = pred();
                return bSeen;
            },
            30.0);
        EXPECT_FALSE(bLeft) << "the session left streaming (state " << (int)m_pClient->GetSessionState()
                            << ") while waiting for " << pszWhat;
        EXPECT_TRUE(bSeen || bLeft) << "no " << pszWhat << " within 30 s";
        return bSeen;
    }
    // Streams the clip through the encoder in uneven chunks (as capture delivers them), then
    // closes and waits for the host to log the stop.
    void SendClip(CDemoHostProcess &host, EStreamAudioCodec eCodec, const std::vector<int16> &vecClip)
    {
        m_vecChunks.clear();
        ASSERT_TRUE(Connect(host));
        // Set-up either reaches streaming or gives up (back to idle) within its own limit.
        ASSERT_TRUE(Pump([&] { return BState(k_ESessionStateStreaming) || BState(k_ESessionStateIdle); }, 45.0));
        ASSERT_TRUE(BState(k_ESessionStateStreaming)) << "state " << (int)m_pClient->GetSessionState();
        CMicrophoneAudioEncoder encoder(m_pClient.get());
        ASSERT_TRUE(encoder.Open(eCodec, 48000, 1));
        // The host takes data on the microphone channel once it has the start message, which
        // travels reliably (and may be resent) while the data does not.
        ASSERT_TRUE(WaitWhile(
            k_ESessionStateStreaming,
            [&] { return host.CountMessages("control", k_EStreamControlStartMicrophoneData) >= 1; },
            "microphone start at the host"));
        const uint8 *p = (const uint8 *)vecClip.data();
        size_t cub = vecClip.size() * 2, i = 0;
        int nChunk = 0;
        while (i < cub) {
            size_t n = std::min(cub - i, (size_t)(nChunk++ % 2 ? 1764 : 1202));
            ASSERT_TRUE(encoder.EncodeSamples(p + i, (int)n));
            m_vecChunks.push_back(std::string((const char *)p + i, n));
            i += n;
            m_pClient->RunFrame();
            // About real time, as capture delivers it.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        encoder.Close();
        ASSERT_TRUE(WaitWhile(
            k_ESessionStateStreaming,
            [&] { return host.CountMessages("control", k_EStreamControlStopMicrophoneData) >= 1; },
            "microphone stop at the host"));
    }
    std::vector<std::string> m_vecChunks;  // what each EncodeSamples call was given
};

TEST_F(MicrophoneDemoHostTest, OpusVoiceClipReachesTheHostIn10MsPackets)
{
    std::string sMicFile = std::string(testing::TempDir()) + "/mic_opus_" + std::to_string(getpid()) + ".bin";
    unlink(sMicFile.c_str());
    CDemoHostProcess host({"--audio-codecs", "opus", "--video-codecs", "raw", "--width", "64", "--height", "36",
                           "--microphone-file", sMicFile});
    MakeFrameClient(false);
    std::vector<int16> vecClip = MakeVoiceClip(sMicFile + ".clip");
    ASSERT_GT(vecClip.size(), 48000u);
    SendClip(host, k_EStreamAudioCodecOpus, vecClip);

    std::string sStart = host.Message("control", k_EStreamControlStartMicrophoneData);
    CStartAudioDataMsg start;
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(sStart, &start)) << sStart;
    EXPECT_EQ(start.codec(), k_EStreamAudioCodecOpus);
    EXPECT_EQ(start.frequency(), 48000u);
    EXPECT_EQ(start.channels(), 1u);
    EXPECT_EQ(start.codec_data(), "");

    std::vector<MicRecord_t> vecRecords = ReadMicrophoneFile(sMicFile);
    unlink(sMicFile.c_str());
    size_t nSent = vecClip.size() / 480;
    ASSERT_GE((double)vecRecords.size(), k_flMinMicrophoneArrival * nSent) << vecRecords.size() << " of " << nSent;
    // Place each packet by its sequence; a missing one is concealed and left out of the
    // comparison together with the packet after it.
    std::vector<const std::string *> vecBySequence(nSent, nullptr);
    for (const MicRecord_t &r : vecRecords) {
        ASSERT_LT(r.m_nSequence, nSent);
        EXPECT_EQ(vecBySequence[r.m_nSequence], nullptr) << "sequence " << r.m_nSequence << " twice";
        vecBySequence[r.m_nSequence] = &r.m_sPayload;
    }
    int nError = 0;
    OpusDecoder *pDecoder = opus_decoder_create(48000, 1, &nError);
    std::vector<float> vecDecoded;
    std::vector<bool> vecCounted;
    for (size_t n = 0; n < nSent; ++n) {
        float rg[5760];
        const std::string *ps = vecBySequence[n];
        int nDecoded = ps ? opus_decode_float(pDecoder, (const uint8 *)ps->data(), (int)ps->size(), rg, 5760, 0)
                          : opus_decode_float(pDecoder, nullptr, 0, rg, 480, 0);
        ASSERT_EQ(nDecoded, 480) << "every packet is 10 ms";
        vecDecoded.insert(vecDecoded.end(), rg, rg + nDecoded);
        bool bCounted = ps && (n == 0 || vecBySequence[n - 1]);
        vecCounted.insert(vecCounted.end(), 480, bCounted);
    }
    opus_decoder_destroy(pDecoder);
    // The codec delays the sound by its look-ahead: find that delay, then compare. The delay is
    // found on half a second of the clip from where the voice starts (every second sample):
    // the whole clip at every lag costs seconds of a sanitized build on a loaded machine.
    size_t iVoice = 0;
    while (iVoice < vecClip.size() && std::abs((int)vecClip[iVoice]) < 1000)
        ++iVoice;
    const size_t iExcerptEnd = std::min(vecClip.size(), iVoice + 24000);
    const float *pDecoded = vecDecoded.data();
    const int16 *pClip = vecClip.data();
    int nBestLag = 0;
    double flBest = -1e300;
    for (int nLag = 0; nLag < 1200; ++nLag) {
        double fl = 0;
        for (size_t i = iVoice; i < iExcerptEnd && i + nLag < vecDecoded.size(); i += 2)
            fl += pDecoded[i + nLag] * (double)pClip[i];
        if (fl > flBest) {
            flBest = fl;
            nBestLag = nLag;
        }
    }
    double flSignal = 0, flNoise = 0;
    for (size_t i = 0; i + nBestLag < vecDecoded.size() && i < vecClip.size(); ++i) {
        if (!vecCounted[i + nBestLag] || (i + nBestLag >= 480 && !vecCounted[i + nBestLag - 480]))
            continue;
        double flRef = vecClip[i] / 32768.0, flGot = vecDecoded[i + nBestLag];
        flSignal += flRef * flRef;
        flNoise += (flGot - flRef) * (flGot - flRef);
    }
    double flSNR = 10.0 * log10(flSignal / flNoise);
    RecordProperty("snr_db", std::to_string(flSNR));
    printf("microphone Opus: %zu of %zu packets, delay %d samples, SNR %.1f dB\n", vecRecords.size(), nSent, nBestLag,
           flSNR);
    // Measured about 10 dB for this clip at the encoder's default rate; a misaligned, lost or
    // corrupted stream gives 0 dB or less.
    EXPECT_GT(flSNR, 6.0);
}

TEST_F(MicrophoneDemoHostTest, RawVoiceClipReachesTheHostByteForByte)
{
    std::string sMicFile = std::string(testing::TempDir()) + "/mic_raw_" + std::to_string(getpid()) + ".bin";
    unlink(sMicFile.c_str());
    CDemoHostProcess host({"--audio-codecs", "raw", "--video-codecs", "raw", "--width", "64", "--height", "36",
                           "--microphone-file", sMicFile});
    MakeFrameClient(false);
    std::vector<int16> vecClip = MakeVoiceClip(sMicFile + ".clip");
    ASSERT_GT(vecClip.size(), 48000u);
    SendClip(host, k_EStreamAudioCodecRaw, vecClip);

    CStartAudioDataMsg start;
    std::string sStart = host.Message("control", k_EStreamControlStartMicrophoneData);
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(sStart, &start)) << sStart;
    EXPECT_EQ(start.codec(), k_EStreamAudioCodecRaw);
    std::string sCodecFile = sMicFile + ".format";
    FILE *pFile = fopen(sCodecFile.c_str(), "wb");
    ASSERT_TRUE(pFile);
    fwrite(start.codec_data().data(), 1, start.codec_data().size(), pFile);
    fclose(pFile);
    EXPECT_EQ(RunCommand("protoc --decode_raw < '" + sCodecFile + "'"), "1: 1\n2: 48000\n3: 1\n");
    unlink(sCodecFile.c_str());

    // Each message is exactly the bytes of one EncodeSamples call, found by its sequence.
    std::vector<MicRecord_t> vecRecords = ReadMicrophoneFile(sMicFile);
    unlink(sMicFile.c_str());
    ASSERT_GE((double)vecRecords.size(), k_flMinMicrophoneArrival * m_vecChunks.size())
        << vecRecords.size() << " of " << m_vecChunks.size();
    std::set<uint16> setSeen;
    for (const MicRecord_t &r : vecRecords) {
        ASSERT_LT(r.m_nSequence, m_vecChunks.size());
        EXPECT_TRUE(setSeen.insert(r.m_nSequence).second);
        EXPECT_EQ(r.m_sPayload, m_vecChunks[r.m_nSequence]) << "sequence " << r.m_nSequence;
    }
}
}
