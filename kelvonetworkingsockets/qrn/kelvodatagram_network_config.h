// The relay network configuration: the client's picture of the relay network (points of
// presence, their relay routers' addresses and port ranges, relay key-exchange keys, aliases,
// typical pings between POPs, peer-to-peer share values), parsed from the JSON document that the
// configuration service serves and qrn_config.txt holds. One process-wide instance,
// g_KelvoDatagramNetwork. The configuration has no lock of its own: the relay client parses and
// queries it while holding the networking library's global lock.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/crypto/cryptokeys.h"
#include "kbase/ktypes.h"
#include "kelvonetworkingsockets/kelvonetworkingtypes.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_popid.h"
#include "kutil/ipaddress.h"

namespace KelvoNetworkingSocketsLib {

// Error and outcome texts are written into caller buffers of this size.
constexpr int k_cchNetworkConfigError = 1024;
// Nesting limit of the configuration document.
constexpr int k_nNetworkConfigMaxDepth = 25;
// Typical POP-to-POP pings above this are not believed.
constexpr int k_nMaxTypicalPing = 2000;
// Relay routers serve ports from here up.
constexpr int k_nMinRelayPort = 1024;
// Value of "p2p_share_ip"'s default when the document has none.
constexpr int k_nDefaultP2PShareIP = 40;
// Certificates taken from one document's "certs"; the rest are reported and skipped. Each one
// is a store entry and a signature check whenever trust is recalculated.
constexpr size_t k_nMaxNetworkConfigCerts = 1000;

enum EPOPMode : int32 {
    k_EPOPMode_NoRelays = 0,
    k_EPOPMode_Relay = 1,
    k_EPOPMode_PingOnly = 2,
};

// The certificates and revoked key ids a parse found; installed only when the configuration is
// accepted.
struct NetworkConfigCerts {
    std::vector<std::string> m_vecCerts; // signed certificates, Base64 text
    std::vector<uint64> m_vecRevokedKeys;
};

// Installs the certificates of an accepted configuration and has the certificate store
// re-evaluate trust. Called by SetFromJSON on the thread that calls it, under the caller's locks
// (the CA store needs the global lock). Null restores the default,
// InstallNetworkConfigCertsInCertStore.
typedef void (*FnInstallNetworkConfigCerts)(const NetworkConfigCerts &certs);
void SetNetworkConfigCertsInstaller(FnInstallNetworkConfigCerts pfn);
// The default installer: each certificate added to the CA store (one that is refused is
// reported and skipped), each revoked key id marked, then the store's trust re-evaluated.
void InstallNetworkConfigCertsInCertStore(const NetworkConfigCerts &certs);

class KelvoDatagramNetwork
{
public:
    // Revisions are whole positive 64-bit numbers as the document gives them; only the wire fields
    // that carry the revision to a relay (32 bits there) take its low 32 bits.
    static constexpr uint64 k_nRevision_None = 0;

    // One relay router address: an IPv4 address (host order) and an inclusive port range.
    struct RelayAddressRange {
        uint32 m_unIP = 0;
        uint16 m_unMinPort = 0;
        uint16 m_unMaxPort = 0;
        // a < b: lower address, or the same address and a's range wholly below b's. Ranges of one
        // address that overlap must be identical; others are reported and ordered by their
        // minimum, then maximum port (a strict weak order even for a faulty document).
        bool operator<(const RelayAddressRange &b) const;
    };

    struct POP {
        char m_szCode[8] = {};
        KelvoNetworkingPOPID m_id = 0;
        int32 m_nTier = 0;
        float m_flGeo[2] = { 0.0f, 0.0f };
        std::vector<RelayAddressRange> m_vecRelays;
        int32 m_nTotalRelayPorts = 0;
        EPOPMode m_ePOPMode = k_EPOPMode_NoRelays;
        std::vector<KelvoNetworkingPOPID> m_vecAliases;
        CECKeyExchangePublicKey m_relayPublicKey;

        POP() = default;
        POP(const POP &x) { *this = x; }
        POP &operator=(const POP &x);

        // The address of the POP's 0-based port number n (0 .. m_nTotalRelayPorts - 1); an empty
        // address when n is out of range (reported).
        CIPAndPort GetRelayAddressForShell(int n) const;
    };

    struct RelayLookup {
        uint32 m_unIP;
        uint16 m_unMinPort;
        uint16 m_unMaxPort;
        int32 m_idxPOP;
        int32 m_idxRelay;
        // 1 + the ports of this POP's ranges before this one: the shell of m_unMinPort.
        int32 m_nFirstShell;
    };

    struct TypicalPing {
        int16 m_idxPOP1;
        int16 m_idxPOP2;
        int16 m_nPing;
    };

    uint64 m_nRevision = k_nRevision_None;
    std::vector<POP> m_vecPOPs;
    CECKeyExchangePublicKey m_relayPublicKey;
    int32 m_nDefaultP2PShareIP = k_nDefaultP2PShareIP;
    std::map<std::string, int32> m_mapP2PShareIP;
    std::vector<TypicalPing> m_vecTypicalPings;
    std::vector<RelayLookup> m_vecRelayLookup;
    std::map<KelvoNetworkingPOPID, int> m_mapPOPIndexByID;

    KelvoDatagramNetwork() = default;
    KelvoDatagramNetwork(const KelvoDatagramNetwork &x) { *this = x; }
    KelvoDatagramNetwork &operator=(const KelvoDatagramNetwork &x);

    // Parses the document and, only when it holds a newer revision, replaces this configuration
    // with it and installs its certificates. 1: accepted; 0: not newer, ignored; -1: refused.
    // On 0 and -1 this configuration and the certificate store are unchanged. szErr receives the
    // outcome text in every case ("Loaded revision %lld OK" on success).
    int SetFromJSON(const void *pData, size_t cbData, char (&szErr)[k_cchNetworkConfigError]);

    // The parser itself, into this object, compared against the revision it holds. Same results
    // (-1 refused); on 0 and -1 this object may be partly filled and must be discarded.
    int ParseJSON(const void *pData, size_t cbData, NetworkConfigCerts &certs, char (&szErr)[k_cchNetworkConfigError]);

    // Rebuilds the port totals, the relay lookup and the id map from m_vecPOPs. False with the
    // reason in szErr (no POPs, no relays, an id twice); the tables are then incomplete.
    bool BBuildLookupTables(char (&szErr)[k_cchNetworkConfigError]);

    // Keeps the POP "test" that carries forced relays: removed for an empty list, created or
    // changed otherwise; the tables are rebuilt only when something changed.
    void SetTestPOPRelays(const std::vector<RelayAddressRange> &vecRelays);

    // Lookups: -1, 0 or an empty address when nothing matches.
    int GetPOPIndex(KelvoNetworkingPOPID id) const;
    int GetPOPIndexFromString(const char *pszCode) const;
    KelvoNetworkingPOPID GetCanonicalPOPID(KelvoNetworkingPOPID id) const;
    KelvoNetworkingPOPID ResolvePOPAlias(KelvoNetworkingPOPID id) const;
    int FindPOPIndexByScan(const char *pszCode) const;
    // POP index of the range holding the address and port; *pnShell gets its 1-based shell.
    // -1 when no range holds it (*pnShell untouched); an IPv6 address is asserted and looked up
    // as 0.0.0.0.
    int FindRelayPOPByAddress(const CIPAndPort &adr, int *pnShell = nullptr) const;
    // POP index of the first range on the address's IP, whatever the port; -1 when none is, or
    // for an IPv6 address.
    int FindPOPForRelayIP(const CIPAndPort &adr) const;
    // A relay address drawn at random: a relay range chosen uniformly among all of them, then a
    // port chosen uniformly in it (the process random stream), written to *pAdr as an IPv4
    // address and port. The POP index of that range; -1 when there are no relays (*pAdr then
    // untouched). Nothing in the program calls it.
    int GetRandomRelayAddress(CIPAndPort *pAdr) const;
};

// The process-wide configuration; empty until the first accepted document.
extern KelvoDatagramNetwork g_KelvoDatagramNetwork;

} // namespace KelvoNetworkingSocketsLib
