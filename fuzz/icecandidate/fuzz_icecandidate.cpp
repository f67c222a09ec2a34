// The own-ICE transport's candidate-text parser on arbitrary text (a peer's rendezvous
// message carries it): whatever parses must name a known kind (or 0), a usable address family
// and a port, and the text must be one the parser read within its length limit.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kelvonetworkingsockets/clientlib/p2p/ice/kelvonetworkingsockets_p2p_ice_own.h"

using namespace KelvoNetworkingSocketsLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p, size_t cb)
{
    const std::string s(reinterpret_cast<const char *>(p), cb);
    ICERemoteCandidate cand;
    if (!BParseICECandidateText(s.c_str(), cand))
        return 0;
    if (cand.m_nKind < 0 || cand.m_nKind > k_EICECandidateKind_PeerReflexive)
        abort();
    if (cand.m_addr.GetType() != k_EIPTypeV4 && cand.m_addr.GetType() != k_EIPTypeV6)
        abort();
    if (cand.m_sFoundation.empty() || s.compare(0, 10, "candidate:") != 0 || s.size() >= k_cchMaxRemoteCandidateText)
        abort();
    return 0;
}
