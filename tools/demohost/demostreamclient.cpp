// demostreamclient: connects the session client to a stream host for a few seconds and prints,
// once a second, what the performance overlay would show: session state, video frames received
// and complete, lost packets, FEC recoveries, round trip and received bit rate. Video is counted, not decoded.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/crypto/crypto.h"
#include "kbase/platformtime.h"
#include "kbase/testclock.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/istreamplayer.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamsocket.h"
#include "streaming/common/streamtransportudp.h"
#include "tools/demohost/demohostoptions.h"
#include "tools/demohost/demovideocounter.h"
#include "tools/klhosts/klhostsplayer.h"

namespace
{
// Audio is accepted and dropped; video is counted.
class CDroppingDecoder : public IStreamDecoder
{
public:
    using IStreamDecoder::IStreamDecoder;
    const char *GetName() const override { return "CDroppingDecoder"; }
    void DecodePacket(const CStreamFrame &) override {}
};

IStreamDecoder *DemoDecoderFactory(IStreamDecoderSession *pSession, IStreamPlayer *pPlayer, bool bVideo, int, int, int)
{
    if (bVideo)
        return new CDemoVideoCounter(pSession, pPlayer);
    return new CDroppingDecoder(pSession, pPlayer);
}

void Usage()
{
    fprintf(stderr, "usage: demostreamclient --port N (--key HEX | --key-file PATH) [--address A] [--seconds S]\n");
}
} // namespace

int main(int argc, char **argv)
{
    CCrypto::Init();

    std::string sAddress = "127.0.0.1";
    int nPort = 0;
    double flSeconds = 5;
    std::vector<uint8> vecKey;
    for (int i = 1; i < argc; ++i) {
        std::string sArg = argv[i];
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        const char *pszValue = argv[++i];
        std::string sError;
        if (sArg == "--address")
            sAddress = pszValue;
        else if (sArg == "--port")
            nPort = atoi(pszValue);
        else if (sArg == "--seconds")
            flSeconds = atof(pszValue);
        else if (sArg == "--key" ? !BParseSessionKeyHex(pszValue, &vecKey, &sError)
                 : sArg == "--key-file" ? !BReadSessionKeyFile(pszValue, &vecKey, &sError)
                                        : (Usage(), true)) {
            if (!sError.empty())
                fprintf(stderr, "demostreamclient: %s\n", sError.c_str());
            return 2;
        }
    }
    CIPAddress adr;
    if (nPort <= 0 || nPort > 65535 || vecKey.empty() || !adr.BSetFromString(sAddress.c_str()) ||
        !(flSeconds > 0 && flSeconds < 3600)) {
        Usage();
        return 2;
    }

    SetStreamSocketManagerThreaded(false);
    SetStreamDecoderFactory(&DemoDecoderFactory);
    int nResult = 0;
    {
        CStreamClient client;
        CSilentPlayer player(&client);
        client.SetSessionKey(vecKey.data(), (uint32)vecKey.size());
        CStreamTransportUDP *pTransport = new CStreamTransportUDP;
        if (!pTransport->BInit() || !client.ConnectOverTransport(pTransport, CIPAndPort(adr, (uint16)nPort))) {
            fprintf(stderr, "demostreamclient: could not connect to %s port %d\n", sAddress.c_str(), nPort);
            return 1;
        }

        uint64 nStart = KbaseReadBootClockNanoseconds(), nNextPrint = nStart + 1000000000ull;
        uint64 nEnd = nStart + (uint64)(flSeconds * 1e9);
        bool bStreamed = false;
        while (KbaseReadBootClockNanoseconds() < nEnd && !(bStreamed && client.GetSessionState() == k_ESessionStateIdle)) {
            client.RunFrame();
            if (client.GetSessionState() == k_ESessionStateStreaming)
                bStreamed = true;
            uint64 nNow = KbaseReadBootClockNanoseconds();
            if (nNow < nNextPrint)
                continue;
            nNextPrint += 1000000000ull;
            CDemoVideoCounter *pVideo = CDemoVideoCounter::s_pLive;
            CStreamConnection *pConnection = client.GetConnection();
            float flRTT = pConnection ? pConnection->GetLinkStats().GetRTTMeanMs() : 0.0f;
            float flKbps = pConnection ? pConnection->GetLinkStats().m_ReceiveRate.GetBitsPerSecond() / 1000.0f : 0.0f;
            uint32 nFEC = pConnection ? pConnection->GetFECRecoveredGroups() : 0;
            printf("%4.1fs  state %-14s  frames received %5llu complete %5llu  lost packets %4llu  FEC recoveries %4u  "
                   "round trip %6.2f ms  bit rate %8.1f kbit/s\n",
                   (nNow - nStart) / 1e9,
                   CStreamClient::GetSessionStateName(client.GetSessionState()),
                   (unsigned long long)(pVideo ? pVideo->GetFramesSeen() : 0),
                   (unsigned long long)(pVideo ? pVideo->GetFramesComplete() : 0),
                   (unsigned long long)(pVideo ? pVideo->GetLostPackets() : 0), nFEC, flRTT, flKbps);
            fflush(stdout);
        }
        if (!bStreamed) {
            fprintf(stderr, "demostreamclient: the stream did not start (error %d)\n", player.m_nError);
            nResult = 1;
        }
        client.Disconnect();
        client.Shutdown();
        for (int i = 0; i < 20; ++i)
            RunStreamSocketManagerFrame();
    }
    SetStreamDecoderFactory(nullptr);
    ShutdownStreamSocketManager();
    return nResult;
}
