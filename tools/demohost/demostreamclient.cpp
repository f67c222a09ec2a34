// demostreamclient: connects the session client to a stream host for a few seconds and prints,
// once a second, what the performance overlay would show: session state, video frames received
// and complete, lost packets, FEC recoveries, round trip and received bit rate. Video is counted, not decoded.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/crypto/crypto.h"
#include "streaming/client/session/istreamdecoder.h"
#include "streaming/client/session/streamclient.h"
#include "streaming/common/streamconnection.h"
#include "tools/common/toolstreamclient.h"
#include "tools/demohost/demohostoptions.h"
#include "tools/demohost/demovideocounter.h"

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

// What the performance overlay would show, from the live video counter and the connection.
void PrintDemoFigures(double flElapsedSeconds, const CStreamClient &client)
{
    const CDemoVideoCounter *pVideo = CDemoVideoCounter::s_pLive;
    const CStreamConnection *pConnection = client.GetConnection();
    const float flRTT = pConnection ? pConnection->GetLinkStats().GetRTTMeanMs() : 0.0f;
    const float flKbps = pConnection ? pConnection->GetLinkStats().m_ReceiveRate.GetBitsPerSecond() / 1000.0f : 0.0f;
    const uint32 nFEC = pConnection ? pConnection->GetFECRecoveredGroups() : 0;
    printf("%4.1fs  state %-14s  frames received %5llu complete %5llu  lost packets %4llu  FEC recoveries %4u  "
           "round trip %6.2f ms  bit rate %8.1f kbit/s\n",
           flElapsedSeconds, CStreamClient::GetSessionStateName(client.GetSessionState()),
           (unsigned long long)(pVideo ? pVideo->GetFramesSeen() : 0),
           (unsigned long long)(pVideo ? pVideo->GetFramesComplete() : 0),
           (unsigned long long)(pVideo ? pVideo->GetLostPackets() : 0), nFEC, flRTT, flKbps);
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

    ToolStream_t stream;
    stream.m_pszProgram = "demostreamclient";
    stream.m_vecSessionKey = vecKey;
    stream.m_adrHost = CIPAndPort(adr, (uint16)nPort);
    stream.m_flSeconds = flSeconds;
    stream.m_pfnDecoders = &DemoDecoderFactory;
    stream.m_pfnPrintFigures = &PrintDemoFigures;
    return RunToolStream(stream);
}
