// Command-line parsing and session-key loading of the demo host.
#include "tools/demohost/demohostoptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "streaming/common/streamsessionkey.h"
#include "tstdlib/strtools.h"

namespace
{
const char k_szUsage[] =
    "Usage: demohost [options]\n"
    "A stand-in streaming host: serves a moving test pattern and a tone over the stream protocol.\n"
    "\n"
    "  --help                     show this text and exit\n"
    "  --address ADDR             IPv4 or IPv6 address to listen on (default 127.0.0.1)\n"
    "  --port N                   UDP port to listen on, 0 for any free one (default 0)\n"
    "  --port-file PATH           write the bound port to PATH\n"
    "  --knl                      listen with the networking library instead (each stream packet\n"
    "                             one unreliable message of a library connection)\n"
    "  --key HEX                  session key as hex digits (1 to 64 bytes)\n"
    "  --key-file PATH            read the session key as hex from PATH (mode 0600)\n"
    "  --mtu N                    packet size the host sends with, 512..1472 (default 1200)\n"
    "  --advertise-mtu N          mtu sent in the server handshake, 0 for none (default: --mtu)\n"
    "  --audio-codecs LIST        audio offer in order, of opus,raw (default opus,raw)\n"
    "  --video-codecs LIST        video offer in order, of h264,hevc,av1,raw (default h264); raw\n"
    "                             sends the test pattern uncompressed, one picture per packet\n"
    "  --video-file PATH          stream the pictures of an H.264, HEVC or AV1 file (in a loop)\n"
    "                             instead of the test pattern; its codec is the one offered\n"
    "  --encrypt-video            encrypt video frame data with the session key (flag 0x20)\n"
    "  --raw-nal-video            send raw NAL units for the client to rewrite (flag 0x02)\n"
    "  --video-parts N            send each video frame as N parts, 1..16, later parts in swapped\n"
    "                             pairs (default 1)\n"
    "  --width N, --height N      picture size, even, 16..4096 (default 640x360)\n"
    "  --framerate N              video frames a second, 1..240 (default 60)\n"
    "  --bitrate KBPS             video bit rate in kbit/s, 100..200000 (default 4000)\n"
    "  --fec-percent N            forward error correction on video, 0..100 % (default 0)\n"
    "  --audio-channels N         audio channels, 1 or 2 (default 2)\n"
    "  --duration SECONDS         end the stream after this long, 0 for never (default 0);\n"
    "                             SIGUSR1 ends the current stream at once\n"
    "  --message-log PATH         log every received message there (default standard output)\n"
    "  --cursor-script PATH       send the cursor messages of the script while streaming, one\n"
    "                             step a line: SECONDS show X Y [locked] | hide | set ID |\n"
    "                             image ID W H | delete ID\n"
    "  --capture-failed REASON[@S] send a capture-failed message with that reason S seconds\n"
    "                             into the stream (default 0)\n"
    "  --input-disabled S[,S...]  disable input at the first time (seconds into the stream),\n"
    "                             enable it at the second, and so on\n"
    "  --group-update PATH[@S]    send the group update written in PATH as protobuf text\n"
    "  --client-config TEXT[@S]   send the client's stream settings changed as the host would:\n"
    "                             a CStreamingClientConfig in protobuf text, for example\n"
    "                             'windowed: false enable_performance_overlay: true'\n"
    "  --microphone-file PATH     write each received microphone payload there, behind its\n"
    "                             length (4 bytes) and data sequence (2 bytes), little-endian\n"
    "  --microphone-wav PATH      decode the received microphone audio into a 16-bit WAV there\n"
    "  --debug-dump-dir DIR       save the screenshot of each received debug dump there as\n"
    "                             debugdump-N.png (N from 1)\n"
    "  --drop-percent N           drop N % of outgoing packets\n"
    "  --duplicate-percent N      send N % of outgoing packets twice\n"
    "  --link-rate KBPS           the host's link carries at most KBPS kbit/s: data waits in\n"
    "                             its queues, video frames due meanwhile are skipped (default 0,\n"
    "                             no limit)\n"
    "  --stop-answering-after S   send nothing more S seconds after the client connected\n"
    "  --refuse-auth              answer every authentication request with FAILED\n"
    "  --stall-negotiation        after authentication send no negotiation, only keep-alives\n"
    "  --hid                      HID mode: enable remote HID, open and start every listed device, log reports\n"
    "  --auth-version N           version in the authentication response, 0 for none (default 1)\n"
    "  --clock-skew-ms MS         add MS milliseconds to the host's stream clock\n"
    "  --seed N                   seed of the drop and duplicate choices (default 1)\n";

struct IntOption_t
{
    const char *m_pszName;
    int64 m_nMin;
    int64 m_nMax;
};

bool BParseSeconds(const char *pszText, double flMin, double flMax, double *pflValue)
{
    if (!pszText || !*pszText)
        return false;
    errno = 0;
    char *pszEnd = nullptr;
    double fl = strtod(pszText, &pszEnd);
    if (errno != 0 || *pszEnd != '\0' || !(fl >= flMin && fl <= flMax))
        return false;
    *pflValue = fl;
    return true;
}

bool BParseCodecList(const char *pszText, int (*pfnFromName)(const char *), std::vector<int> *pvec)
{
    pvec->clear();
    std::string sList(pszText);
    size_t iStart = 0;
    while (iStart <= sList.size()) {
        size_t iComma = sList.find(',', iStart);
        if (iComma == std::string::npos)
            iComma = sList.size();
        std::string sName = sList.substr(iStart, iComma - iStart);
        int nCodec = pfnFromName(sName.c_str());
        if (nCodec <= 0)
            return false;
        for (int n : *pvec)
            if (n == nCodec)
                return false;
        pvec->push_back(nCodec);
        iStart = iComma + 1;
    }
    return !pvec->empty();
}

struct CodecName_t
{
    int m_nCodec;
    const char *m_pszName;
};
const CodecName_t k_rgAudioCodecNames[] = {{3, "opus"}, {1, "raw"}};
const CodecName_t k_rgVideoCodecNames[] = {{4, "h264"}, {5, "hevc"}, {8, "av1"}, {1, "raw"}};

template <size_t N>
int CodecFromName(const CodecName_t (&rg)[N], const char *pszName)
{
    for (const CodecName_t &c : rg)
        if (strcmp(c.m_pszName, pszName) == 0)
            return c.m_nCodec;
    return 0;
}

template <size_t N>
const char *CodecName(const CodecName_t (&rg)[N], int nCodec)
{
    for (const CodecName_t &c : rg)
        if (c.m_nCodec == nCodec)
            return c.m_pszName;
    return "unknown";
}
} // namespace

bool BParseInteger(const char *pszText, int64 nMin, int64 nMax, int64 *pnValue)
{
    if (!pszText || !*pszText)
        return false;
    errno = 0;
    char *pszEnd = nullptr;
    long long n = strtoll(pszText, &pszEnd, 10);
    if (errno != 0 || *pszEnd != '\0' || n < nMin || n > nMax)
        return false;
    *pnValue = n;
    return true;
}

bool BParseInteger(const std::string &s, int nMin, int nMax, int *pnValue)
{
    int64 n = 0;
    if (!BParseInteger(s.c_str(), nMin, nMax, &n))
        return false;
    *pnValue = (int)n;
    return true;
}

const char *GetDemoHostUsage() { return k_szUsage; }

int DemoHostAudioCodecFromName(const char *pszName) { return CodecFromName(k_rgAudioCodecNames, pszName); }
int DemoHostVideoCodecFromName(const char *pszName) { return CodecFromName(k_rgVideoCodecNames, pszName); }
const char *DemoHostAudioCodecName(int nCodec) { return CodecName(k_rgAudioCodecNames, nCodec); }
const char *DemoHostVideoCodecName(int nCodec) { return CodecName(k_rgVideoCodecNames, nCodec); }

bool BParseSessionKeyHex(const char *pszHex, std::vector<uint8> *pKey, std::string *pError)
{
    size_t cch = strlen(pszHex);
    if (cch == 0 || cch % 2 != 0 || cch > 2 * (size_t)k_cubDemoHostMaxKey || !V_IsHexString(pszHex, (int)cch)) {
        *pError = "the session key must be 2 to 128 hex digits, an even number of them";
        return false;
    }
    pKey->assign(cch / 2, 0);
    V_hextobinary(pszHex, (int)cch, pKey->data(), (int)pKey->size());
    return true;
}

bool BReadSessionKeyFile(const char *pszPath, std::vector<uint8> *pKey, std::string *pError)
{
    std::string sHex;
    if (!BReadSessionKeyText(pszPath, &sHex, pError))
        return false;
    bool bOK = BParseSessionKeyHex(sHex.c_str(), pKey, pError);
    if (!bOK)
        *pError = std::string("the key file ") + pszPath + ": " + *pError;
    explicit_bzero(sHex.data(), sHex.size());
    return bOK;
}

bool BParseDemoHostOptions(int argc, const char *const *argv, CDemoHostOptions *pOptions, bool *pbHelp,
                           std::string *pError)
{
    *pbHelp = false;
    bool bHaveKey = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            *pbHelp = true;
            return true;
        }
    }

    CDemoHostOptions &o = *pOptions;
    struct IntTarget_t
    {
        IntOption_t m_opt;
        int *m_pn;
    };
    const IntTarget_t rgIntOptions[] = {
        {{"--port", 0, 65535}, &o.m_nPort},
        {{"--mtu", 512, 1472}, &o.m_nMTU},
        {{"--advertise-mtu", 0, 65535}, &o.m_nAdvertisedMTU},
        {{"--width", 16, 4096}, &o.m_nWidth},
        {{"--height", 16, 4096}, &o.m_nHeight},
        {{"--framerate", 1, 240}, &o.m_nFrameRate},
        {{"--bitrate", 100, 200000}, &o.m_nBitRateKbps},
        {{"--fec-percent", 0, 100}, &o.m_nFECPercent},
        {{"--audio-channels", 1, 2}, &o.m_nAudioChannels},
        {{"--drop-percent", 0, 100}, &o.m_nDropPercent},
        {{"--duplicate-percent", 0, 100}, &o.m_nDuplicatePercent},
        {{"--link-rate", 0, k_nDemoHostMaxLinkRateKbps}, &o.m_nLinkRateKbps},
        {{"--auth-version", 0, 1000}, &o.m_nAuthVersion},
        {{"--video-parts", 1, 16}, &o.m_nVideoParts},
    };
    // Options without a value, each setting its flag.
    struct FlagTarget_t
    {
        const char *m_pszName;
        bool *m_pb;
    };
    const FlagTarget_t rgFlagOptions[] = {
        {"--refuse-auth", &o.m_bRefuseAuthentication}, {"--encrypt-video", &o.m_bEncryptVideo},
        {"--raw-nal-video", &o.m_bRawNALVideo},        {"--stall-negotiation", &o.m_bStallNegotiation},
        {"--hid", &o.m_bHID},                          {"--knl", &o.m_bKNL},
    };
    // Options whose value is kept as it is given (paths, an address).
    struct TextTarget_t
    {
        const char *m_pszName;
        std::string *m_ps;
    };
    const TextTarget_t rgTextOptions[] = {
        {"--address", &o.m_sAddress},
        {"--port-file", &o.m_sPortFile},
        {"--video-file", &o.m_sVideoFile},
        {"--message-log", &o.m_sMessageLog},
        {"--debug-dump-dir", &o.m_sDebugDumpDir},
        {"--microphone-wav", &o.m_sMicrophoneWav},
        {"--microphone-file", &o.m_sMicrophoneFile},
    };

    for (int i = 1; i < argc; ++i) {
        const char *pszArg = argv[i];
        const char *pszValue = i + 1 < argc ? argv[i + 1] : nullptr;
        auto NeedValue = [&]() {
            if (!pszValue) {
                *pError = std::string("option ") + pszArg + " needs a value";
                return false;
            }
            ++i;
            return true;
        };

        bool bMatched = false;
        for (const FlagTarget_t &t : rgFlagOptions) {
            if (strcmp(pszArg, t.m_pszName) == 0) {
                *t.m_pb = true;
                bMatched = true;
            }
        }
        for (const TextTarget_t &t : rgTextOptions) {
            if (strcmp(pszArg, t.m_pszName) != 0)
                continue;
            if (!NeedValue())
                return false;
            *t.m_ps = pszValue;
            bMatched = true;
        }
        for (const IntTarget_t &t : rgIntOptions) {
            if (strcmp(pszArg, t.m_opt.m_pszName) != 0)
                continue;
            bMatched = true;
            if (!NeedValue())
                return false;
            int64 n;
            if (!BParseInteger(pszValue, t.m_opt.m_nMin, t.m_opt.m_nMax, &n)) {
                *pError = std::string("option ") + pszArg + " takes a whole number from " +
                          std::to_string(t.m_opt.m_nMin) + " to " + std::to_string(t.m_opt.m_nMax) +
                          ", not \"" + pszValue + "\"";
                return false;
            }
            *t.m_pn = (int)n;
        }
        if (bMatched)
            continue;

        if (strcmp(pszArg, "--cursor-script") == 0) {
            if (!NeedValue())
                return false;
            if (!BReadDemoCursorScript(pszValue, &o.m_vecCursorSteps, pError))
                return false;
        } else if (strcmp(pszArg, "--key") == 0) {
            if (!NeedValue())
                return false;
            if (!BParseSessionKeyHex(pszValue, &o.m_vecSessionKey, pError))
                return false;
            bHaveKey = true;
        } else if (strcmp(pszArg, "--key-file") == 0) {
            if (!NeedValue())
                return false;
            if (!BReadSessionKeyFile(pszValue, &o.m_vecSessionKey, pError))
                return false;
            bHaveKey = true;
        } else if (strcmp(pszArg, "--audio-codecs") == 0 || strcmp(pszArg, "--video-codecs") == 0) {
            if (!NeedValue())
                return false;
            bool bAudio = pszArg[2] == 'a';
            if (!BParseCodecList(pszValue, bAudio ? DemoHostAudioCodecFromName : DemoHostVideoCodecFromName,
                                 bAudio ? &o.m_vecAudioCodecs : &o.m_vecVideoCodecs)) {
                *pError = std::string("option ") + pszArg + " takes a comma-separated list of distinct names of " +
                          (bAudio ? "opus,raw" : "h264,hevc,av1,raw") + ", not \"" + pszValue + "\"";
                return false;
            }
        } else if (strcmp(pszArg, "--duration") == 0 || strcmp(pszArg, "--stop-answering-after") == 0) {
            if (!NeedValue())
                return false;
            double fl;
            if (!BParseSeconds(pszValue, 0, 1e6, &fl)) {
                *pError = std::string("option ") + pszArg + " takes seconds from 0 to 1000000, not \"" + pszValue + "\"";
                return false;
            }
            (pszArg[2] == 'd' ? o.m_flDurationSeconds : o.m_flStopAnsweringAfterSeconds) = fl;
        } else if (strcmp(pszArg, "--clock-skew-ms") == 0 || strcmp(pszArg, "--seed") == 0) {
            if (!NeedValue())
                return false;
            int64 n;
            bool bSkew = pszArg[2] == 'c';
            if (!BParseInteger(pszValue, bSkew ? -86400000LL : 0, bSkew ? 86400000LL : 0xffffffffLL, &n)) {
                *pError = std::string("option ") + pszArg + " has a bad value \"" + pszValue + "\"";
                return false;
            }
            if (bSkew)
                o.m_nClockSkewMilliseconds = n;
            else
                o.m_unSeed = (uint32)n;
        } else if (BIsDemoDialogOption(pszArg)) {
            if (!NeedValue())
                return false;
            if (!BParseDemoDialogOption(pszArg, pszValue, &o.m_vecDialogSteps, pError))
                return false;
        } else {
            *pError = std::string("unknown option \"") + pszArg + "\" (see --help)";
            return false;
        }
    }

    if (!bHaveKey) {
        *pError = "a session key is needed: give --key HEX or --key-file PATH";
        return false;
    }
    if (o.m_nWidth % 2 != 0 || o.m_nHeight % 2 != 0) {
        *pError = "--width and --height must be even";
        return false;
    }
    if (o.m_nAdvertisedMTU < 0)
        o.m_nAdvertisedMTU = o.m_nMTU;
    return true;
}
