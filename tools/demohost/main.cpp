// demohost: a stand-in streaming host on loopback (or inside a test's network namespace).
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "common/crypto/crypto.h"
#include "streaming/common/streamsocket.h"
#include "tools/demohost/demodiscovery.h"
#include "tools/demohost/demohost.h"
#include "tools/demohost/demohost_qrn.h"
#include "tools/demohost/demohostoptions.h"
#include "tools/demohost/demopairing.h"

// libx265 keeps some frame-filter buffers past the encoder's close (its own, not ours); a build
// with the leak checker passes over them rather than failing the host's exit.
extern "C" const char *__lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace
{
// Lock-free atomics, safe to set from a signal handler on any thread.
std::atomic<bool> g_bStop{ false };
std::atomic<bool> g_bEndStream{ false };
void OnSignal(int) { g_bStop = true; }
void OnEndStreamSignal(int) { g_bEndStream = true; }
} // namespace

int main(int argc, char **argv)
{
    CCrypto::Init();

    CDemoHostOptions options;
    bool bHelp = false;
    std::string sError;
    // The discovery responder's options first; the stream host parses the rest.
    std::vector<std::string> vecArgs(argv, argv + argc);
    CDemoDiscoveryOptions discoveryOptions;
    if (!BTakeDemoDiscoveryOptions(&vecArgs, &discoveryOptions, &sError)) {
        fprintf(stderr, "demohost: %s\n", sError.c_str());
        return 2;
    }
    // Pairing's options; a host that grants keys needs none given (its first grant sets one).
    CDemoPairingOptions pairingOptions;
    if (!BTakeDemoPairingOptions(&vecArgs, &pairingOptions, &sError)) {
        fprintf(stderr, "demohost: %s\n", sError.c_str());
        return 2;
    }
    CDemoQRNOptions qrnOptions;
    if (!BTakeDemoQRNOptions(&vecArgs, &qrnOptions, &sError)) {
        fprintf(stderr, "demohost: %s\n", sError.c_str());
        return 2;
    }
    bool bKeyGiven = false;
    for (const std::string &s : vecArgs)
        bKeyGiven = bKeyGiven || s == "--key" || s == "--key-file";
    if (pairingOptions.m_bEnabled && !bKeyGiven) {
        // A placeholder no client knows; only a granted key opens a stream.
        uint8 rgubKey[32];
        CCrypto::FillRandomBytes(rgubKey, sizeof(rgubKey));
        char szHex[65];
        CCrypto::HexEncode(rgubKey, sizeof(rgubKey), szHex, sizeof(szHex));
        vecArgs.push_back("--key");
        vecArgs.push_back(szHex);
    }
    std::vector<const char *> vecArgv;
    for (const std::string &s : vecArgs)
        vecArgv.push_back(s.c_str());
    if (!BParseDemoHostOptions((int)vecArgv.size(), vecArgv.data(), &options, &bHelp, &sError)) {
        fprintf(stderr, "demohost: %s\n", sError.c_str());
        return 2;
    }
    if (bHelp) {
        fputs(GetDemoHostUsage(), stdout);
        fputs(GetDemoDiscoveryUsage(), stdout);
        fputs(GetDemoPairingUsage(), stdout);
        fputs(GetDemoQRNUsage(), stdout);
        return 0;
    }

    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    signal(SIGUSR1, OnEndStreamSignal);
    signal(SIGPIPE, SIG_IGN);
    // A host started by a test or the demo script ends with the process that started it, so a
    // crashed test never leaves a host streaming (and holding the test runner's output open).
    pid_t nParent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != nParent)
        g_bStop = true;

    // With --qrn the stream runs over the accepted P2P connection, so its host starts first. The
    // networking library has one client per process: --knl's listen socket cannot share it.
    if (qrnOptions.m_bEnabled && options.m_bKNL) {
        fprintf(stderr, "demohost: --qrn and --knl cannot be combined\n");
        return 2;
    }
    CDemoQRNHost qrn;
    if (qrnOptions.m_bEnabled) {
        auto fnLog = [](const std::string &sLine) {
            printf("demohost: %s\n", sLine.c_str());
            fflush(stdout);
        };
        if (!qrn.BStart(qrnOptions, options.m_vecSessionKey, fnLog, &sError)) {
            fprintf(stderr, "demohost: %s\n", sError.c_str());
            return 1;
        }
    }
    // One thread does everything: it pumps the stream sockets itself between media sends.
    SetStreamSocketManagerThreaded(false);
    CDemoHost host;
    if (!host.BStart(options, &sError, qrn.GetStreamTransport())) {
        fprintf(stderr, "demohost: %s\n", sError.c_str());
        return 1;
    }
    CDemoDiscoveryResponder discovery;
    CDemoPairingHost pairing;
    if (pairingOptions.m_bEnabled) {
        if (!pairing.BInit(pairingOptions, discoveryOptions.m_ulKelvoID, host.GetPort(),
                           [&host](const std::vector<uint8> &key) { host.SetGrantedSessionKey(key); }, &sError)) {
            fprintf(stderr, "demohost: pairing: %s\n", sError.c_str());
            host.Shutdown();
            return 1;
        }
        discovery.SetPairingHost(&pairing);
    }
    if (qrnOptions.m_bEnabled)
        discovery.SetQRNHost(&qrn);
    if (discoveryOptions.m_bEnabled && !discovery.BStart(discoveryOptions, &sError)) {
        fprintf(stderr, "demohost: discovery: %s\n", sError.c_str());
        host.Shutdown();
        return 1;
    }
    if (discoveryOptions.m_bEnabled)
        printf("demohost: answering discovery on UDP %d as client id %llu\n", discoveryOptions.m_nPort,
               (unsigned long long)discoveryOptions.m_ulClientID);
    fflush(stdout);
    RunDemoHost(host, &g_bStop, 0, &g_bEndStream);
    // The transport's host first: its answers go out on the responder's socket.
    qrn.Stop();
    // Offline to the clients that asked, before the stream side goes.
    discovery.Stop();
    host.Shutdown();
    ShutdownStreamSocketManager();
    return 0;
}
