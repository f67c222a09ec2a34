// Command line of the demo host: what it listens on, the session key, the media it serves and
// the ways it can be told to misbehave.
#pragma once

#include <string>
#include <vector>

#include "kbase/ktypes.h"
#include "tools/demohost/demohostcursor.h"
#include "tools/demohost/demohostdialogs.h"

// Longest session key the host accepts (bytes).
constexpr int k_cubDemoHostMaxKey = 64;
// Highest --link-rate (kbit/s): 10 Gbit/s.
constexpr int k_nDemoHostMaxLinkRateKbps = 10000000;

struct CDemoHostOptions
{
    std::string m_sAddress = "127.0.0.1";
    int m_nPort = 0;                 // 0: any free port (printed on the "listening" line)
    std::string m_sPortFile;         // when set, the bound port is written there as text
    std::vector<uint8> m_vecSessionKey;
    bool m_bKNL = false;             // the stream port is a networking-library listen socket (--knl)

    int m_nMTU = 1200;               // packet size the host sends with
    int m_nAdvertisedMTU = -1;       // mtu put into the server handshake; -1: same as m_nMTU, 0: none

    std::vector<int> m_vecAudioCodecs = {3, 1};   // offer order (EStreamAudioCodec values)
    std::vector<int> m_vecVideoCodecs = {4};      // offer order (EStreamVideoCodec values)
    std::string m_sVideoFile;        // when set, its pictures instead of the test pattern
    bool m_bEncryptVideo = false;    // video frame data AES-CBC encrypted (flag 0x20)
    bool m_bRawNALVideo = false;     // video as raw NAL units for the client to rewrite (flag 0x02)
    int m_nVideoParts = 1;           // parts per video frame (ranges of packet indexes)
    int m_nWidth = 640;
    int m_nHeight = 360;
    int m_nFrameRate = 60;
    int m_nBitRateKbps = 4000;
    int m_nFECPercent = 0;
    int m_nAudioChannels = 2;
    double m_flDurationSeconds = 0;  // 0: until the client ends the stream

    std::string m_sMessageLog;       // received messages, one line each; empty: standard output
    std::string m_sMicrophoneWav;    // received microphone audio, decoded, as a 16-bit WAV
    std::string m_sMicrophoneFile;   // received microphone payloads, each behind u32 length, u16 sequence (LE)
    std::string m_sDebugDumpDir;     // when set, each received debug dump's screenshot is saved there

    // Misbehaviour.
    int m_nDropPercent = 0;
    int m_nDuplicatePercent = 0;
    // Capacity of the host's link in kbit/s, 0 for none: data and FEC packets beyond it wait in
    // their queues (as behind a full socket buffer), and video frames due while the blocks of an
    // FEC picture are still leaving are skipped, as a host behind a slow link does.
    int m_nLinkRateKbps = 0;
    double m_flStopAnsweringAfterSeconds = -1;  // < 0: never
    bool m_bRefuseAuthentication = false;
    bool m_bStallNegotiation = false;  // authenticate, then only keep the link alive
    // HID mode: remote HID enabled, every listed device opened and started, reports logged.
    bool m_bHID = false;
    int m_nAuthVersion = 1;          // version put into the authentication response; 0: none
    int64 m_nClockSkewMilliseconds = 0;
    uint32 m_unSeed = 1;

    // Cursor messages sent while streaming (--cursor-script).
    std::vector<DemoCursorStep_t> m_vecCursorSteps;
    // Capture-failed, input-disabled and group-update messages sent while streaming.
    std::vector<DemoDialogStep_t> m_vecDialogSteps;
};

// Parses argv. On failure returns false with a one-line reason in *pError. --help sets *pbHelp
// and returns true without checking the rest.
bool BParseDemoHostOptions(int argc, const char *const *argv, CDemoHostOptions *pOptions, bool *pbHelp,
                           std::string *pError);

// The text --help prints; never null.
const char *GetDemoHostUsage();

// The one reader of whole numbers on the host's command line (its own options, pairing's and
// discovery's): decimal, from nMin to nMax. False, *pnValue untouched: no text, not a number,
// anything after it, or out of range.
bool BParseInteger(const char *pszText, int64 nMin, int64 nMax, int64 *pnValue);
// As above into an int.
bool BParseInteger(const std::string &s, int nMin, int nMax, int *pnValue);

// Reads a session key given as hex text: an even number of hex digits, 1 to 64 bytes. False,
// *pError saying so and *pKey untouched, for anything else.
bool BParseSessionKeyHex(const char *pszHex, std::vector<uint8> *pKey, std::string *pError);

// Reads a key file holding hex text. The file must be a regular file that only its owner can
// read or write (mode 0600 or stricter). False with the reason in *pError (naming the file) when
// it cannot be read, is not private or its text is no key; the text read is wiped either way.
bool BReadSessionKeyFile(const char *pszPath, std::vector<uint8> *pKey, std::string *pError);

// Codec names of the offer lists ("opus", "raw" / "raw", "h264", "hevc", "av1"): 0 for an
// unknown name, "unknown" for an unknown codec.
int DemoHostAudioCodecFromName(const char *pszName);
int DemoHostVideoCodecFromName(const char *pszName);
const char *DemoHostAudioCodecName(int nCodec);
const char *DemoHostVideoCodecName(int nCodec);
