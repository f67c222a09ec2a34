// knlecho's ICE options for its P2P modes and the echo run over a Connected P2P connection
// (knlecho_ice.cpp says how they are used).
#pragma once

#include <string>
#include <vector>

#include "kelvonetworkingsockets/ikelvonetworkingsockets.h"

struct KnlEchoICEOptions
{
    int m_nImplementation = -1; // not given: the library's defaults
    int32 m_nEnable = 0x7fffffff;
    std::string m_sSTUN;
    int m_nEcho = 0;
    int m_nTimeoutInitialMS = 0; // 0: the library's default
    std::string m_sModule;

    // Loads --ice-module when given. False: it did not load or lacks the factory.
    bool BInstallModule() const;

    // Takes argv[i] (and its value, advancing i) when it is one of these options. False: not one
    // of them, or its value is missing.
    bool BParse(int argc, char **argv, int &i);
    // The configuration options these give (valid while this object lives); empty when none
    // was given.
    std::vector<KelvoNetworkingConfigOption_t> Options() const;
};

// One end's echo: the connecting end sends and checks, the accepting end sends back.
class CKnlEchoP2PEcho
{
public:
    explicit CKnlEchoP2PEcho(int nTotal) : m_nTotal(nTotal) {}
    // Once per loop pass; does nothing until the connection is Connected. False: a message came
    // back wrong (printed).
    bool Step(IKelvoNetworkingSockets &sockets, HKelvoNetConnection h, bool bConnecting);

private:
    int m_nTotal;
    int m_nSent = 0, m_nReceived = 0;
    bool m_bFailed = false, m_bDone = false;
};
