// knlecho's ping-location mode: the streaming client's objects measure the relay network and the
// local ping location is printed on its own line, as a user pastes it ("abc=5+1,def=50+5/...").
//
//   knlecho --ping-location [--config FILE]
//
// The universe is the public one. FILE (at most 1 MiB) is a relay network configuration
// document applied before measuring; without it the configuration is fetched from the web API as
// the program does. The measurement is waited for at most 60 s. Exit status: 0 with the location
// printed, 1 when the client could not start, the document was refused or no location came,
// 2 on bad arguments.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "tools/knlecho/knlechoexit.h"
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"

using namespace KelvoNetworkingSocketsLib;

int RunPingLocation(int argc, char **argv);
bool BReadConfigFile(const char *pszPath, std::string &strOut);

namespace {

constexpr long k_cbMaxConfigFile = 1024 * 1024;
constexpr int k_msMeasurementWait = 60000;
constexpr int k_msCheckInterval = 50;
// Any completed measurement will do: its age is not limited.
constexpr float k_flAnyAge = 1e9f;

} // namespace

// The file's bytes into strOut. False: it cannot be read or is larger than the bound (the
// message is printed), strOut unchanged.
bool BReadConfigFile(const char *pszPath, std::string &strOut)
{
    FILE *f = std::fopen(pszPath, "rb");
    if (!f) {
        std::fprintf(stderr, "cannot open %s\n", pszPath);
        return false;
    }
    std::string s;
    char buf[16384];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0 && long(s.size() + n) <= k_cbMaxConfigFile)
        s.append(buf, n);
    const bool bTooBig = n > 0;
    std::fclose(f);
    if (bTooBig) {
        std::fprintf(stderr, "%s is larger than %ld bytes\n", pszPath, k_cbMaxConfigFile);
        return false;
    }
    strOut.swap(s);
    return true;
}

namespace {

// Measures with the client's utilities object and prints the location. Main thread; the
// library's service thread runs the measurement. Returns the exit status.
int MeasureAndPrint(CKelvoNetworkingUtilsQRN &utils)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(k_msMeasurementWait);
    while (!utils.CheckPingDataUpToDate(k_flAnyAge)) {
        if (std::chrono::steady_clock::now() > deadline) {
            KelvoRelayNetworkStatus_t status;
            utils.GetRelayNetworkStatus(&status);
            std::fprintf(stderr, "no ping measurement within %d s (%s)\n", k_msMeasurementWait / 1000, status.m_debugMsg);
            return k_nKnlechoExitFailed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(k_msCheckInterval));
    }
    KelvoNetworkPingLocation_t location;
    if (utils.GetLocalPingLocation(location) < 0.0f) {
        std::fprintf(stderr, "no ping location\n");
        return k_nKnlechoExitFailed;
    }
    char sz[k_cchPingLocationString];
    utils.ConvertPingLocationToString(location, sz, sizeof(sz));
    std::printf("%s\n", sz);
    std::fflush(stdout);
    return 0;
}

} // namespace

int RunPingLocation(int argc, char **argv)
{
    const char *pszConfig = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
            pszConfig = argv[++i];
        } else {
            std::fprintf(stderr, "usage: knlecho --ping-location [--config FILE]\n");
            return k_nKnlechoExitBadArguments;
        }
    }
    std::string strDoc;
    if (pszConfig && !BReadConfigFile(pszConfig, strDoc))
        return k_nKnlechoExitFailed;
    char szErr[1024] = {};
    SetUniverseAndRealm(false, 1);
    if (!KelvoDatagramClient_Init(szErr)) {
        std::fprintf(stderr, "client: %s\n", szErr);
        return k_nKnlechoExitFailed;
    }
    int nStatus = 1;
    CKelvoNetworkingUtilsQRN *pUtils = GetKelvoNetworkingUtils();
    if (pszConfig && !pUtils->SetNetworkConfigText(strDoc.data(), strDoc.size(), szErr))
        std::fprintf(stderr, "%s: %s\n", pszConfig, szErr);
    else
        nStatus = MeasureAndPrint(*pUtils);
    KelvoDatagramClient_Kill();
    // The measured clusters outlive the last relay-network reference (they are process-wide);
    // the full reset frees them so the program ends with nothing allocated.
    ResetRelayClientGlobals();
    return nStatus;
}
