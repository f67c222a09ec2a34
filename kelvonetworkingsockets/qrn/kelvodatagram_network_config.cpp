// Parsing, committing and querying the relay network configuration.
#include "kelvonetworkingsockets/qrn/kelvodatagram_network_config.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tjson/tjson.h"
#include "kbase/dbg.h"
#include "kbase/randomstream.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"

namespace KelvoNetworkingSocketsLib {

KelvoDatagramNetwork g_KelvoDatagramNetwork;

namespace {

std::atomic<FnInstallNetworkConfigCerts> s_pfnInstallCerts{ &InstallNetworkConfigCertsInCertStore };

// Revoked key ids given as numbers must be exact doubles.
constexpr double k_flMaxExactInteger = 9007199254740992.0; // 2^53

// A JSON number truncated toward zero into [lo, hi]; outside input can hold any double.
int64 TruncateClamped(double fl, int64 lo, int64 hi)
{
    if (std::isnan(fl))
        return lo;
    if (fl <= double(lo))
        return lo;
    if (fl >= double(hi))
        return hi;
    return static_cast<int64>(fl);
}

int32 NumberToInt32(const tjson::Value &v, int32 nDefault)
{
    if (v.Type() != tjson::kNumber)
        return nDefault;
    return static_cast<int32>(TruncateClamped(v.Number(), INT32_MIN, INT32_MAX));
}

const tjson::Value &Member(const tjson::Value &obj, const char *pszKey, int32 kind)
{
    const tjson::Value *p = obj.FindMemberOfType(pszKey, kind);
    if (p)
        return *p;
    if (kind == tjson::kObject)
        return *tjson::Value::GetDummyEmptyObject();
    if (kind == tjson::kArray)
        return *tjson::Value::GetDummyEmptyArray();
    return *tjson::Value::GetDummyNull();
}

bool BReadBool(const tjson::Value &obj, const char *pszKey)
{
    const tjson::Value *p = obj.FindMember(pszKey);
    bool b = false;
    if (p && p->ToBool(b) != 0)
        b = false;
    return b;
}

// A "port_range" of exactly [min, max] with 1024 <= min <= max <= 65535.
bool BReadPortRange(const tjson::Value &relay, KelvoDatagramNetwork::RelayAddressRange *pRange)
{
    const tjson::Value &range = Member(relay, "port_range", tjson::kArray);
    if (range.ArraySize() != 2)
        return false;
    int32 nMin = NumberToInt32(range[0], -1);
    int32 nMax = NumberToInt32(range[1], -1);
    if (nMin < k_nMinRelayPort || nMin > nMax || nMax > 65535)
        return false;
    pRange->m_unMinPort = static_cast<uint16>(nMin);
    pRange->m_unMaxPort = static_cast<uint16>(nMax);
    return true;
}

void ParseRelays(const tjson::Value &popValue, KelvoDatagramNetwork::POP &pop)
{
    for (const tjson::Value &relay : Member(popValue, "relays", tjson::kArray).Elements()) {
        if (relay.Type() != tjson::kObject)
            continue;
        const tjson::Value *pIPv4 = relay.FindMemberOfType("ipv4", tjson::kString);
        const std::string strIPv4 = pIPv4 ? pIPv4->String().str() : std::string();
        CIPAddress addr;
        if (!addr.BSetFromString(strIPv4.c_str())) {
            AssertMsg(false, "Ignoring POP %s invalid relay ipv4 address '%s'", pop.m_szCode, strIPv4.c_str());
            continue;
        }
        KelvoDatagramNetwork::RelayAddressRange range;
        if (addr.GetType() == k_EIPTypeV4) {
            range.m_unIP = addr.GetIPv4();
        } else {
            AssertMsg(false, "CIPAndPort::GetIPv4 called on IPv6 address");
            range.m_unIP = 0;
        }
        if (!BReadPortRange(relay, &range)) {
            AssertMsg(false, "Ignoring POP %s router %s with missing/invalid port range", pop.m_szCode, strIPv4.c_str());
            continue;
        }
        pop.m_vecRelays.push_back(range);
    }
}

void ParseRelayKeyAndAliases(const tjson::Value &popValue, KelvoDatagramNetwork::POP &pop)
{
    if (pop.m_vecRelays.empty()) {
        pop.m_ePOPMode = k_EPOPMode_NoRelays;
    } else if (const tjson::Value *pKey = popValue.FindMemberOfType("relay_public_key", tjson::kString)) {
        if (!pop.m_relayPublicKey.SetFromHexString(pKey->String().c_str())) {
            AssertMsg(false, "POP %s has invalid relay_public_key - acting as if POP has no relays!", pop.m_szCode);
            pop.m_vecRelays.clear();
            pop.m_ePOPMode = k_EPOPMode_NoRelays;
        }
    }
    for (const tjson::String &alias : Member(popValue, "aliases", tjson::kArray).ElementsOfType<tjson::kString>()) {
        // The C-string length: an embedded NUL ends the code.
        size_t cch = strlen(alias.c_str());
        if (cch == 3 || cch == 4)
            pop.m_vecAliases.push_back(CalculateKelvoNetworkingPOPIDFromString(alias.c_str()));
        else
            AssertMsg(false, "Ignoring POP %s invalid alias '%s'", pop.m_szCode, alias.c_str());
    }
}

void FillPOP(const std::string &strCode, const tjson::Value &popValue, KelvoDatagramNetwork::POP &pop)
{
    snprintf(pop.m_szCode, sizeof(pop.m_szCode), "%s", strCode.c_str());
    pop.m_id = CalculateKelvoNetworkingPOPIDFromString(strCode.c_str());
    const tjson::Value &geo = Member(popValue, "geo", tjson::kArray);
    const tjson::Value *pGeo1 = geo.FindArrayItem(1, tjson::kNumber);
    const tjson::Value *pGeo0 = geo.FindArrayItem(0, tjson::kNumber);
    pop.m_flGeo[1] = pGeo1 ? static_cast<float>(pGeo1->Number()) : 0.0f;
    pop.m_flGeo[0] = pGeo0 ? static_cast<float>(pGeo0->Number()) : 0.0f;
    pop.m_nTier = NumberToInt32(Member(popValue, "tier", tjson::kNumber), 1);
    if (BReadBool(popValue, "ping_only") || BReadBool(popValue, "relay_ping_only"))
        pop.m_ePOPMode = k_EPOPMode_PingOnly;
    else
        pop.m_ePOPMode = k_EPOPMode_Relay;
    ParseRelays(popValue, pop);
    ParseRelayKeyAndAliases(popValue, pop);
}

void ParsePOPs(const tjson::Value &pops, KelvoDatagramNetwork &net)
{
    for (const auto &member : pops.Members()) {
        const std::string strCode = member.first.str();
        // The key's C-string length: a key with an embedded NUL counts up to it.
        size_t cch = strlen(strCode.c_str());
        if (cch != 3 && cch != 4) {
            AssertMsg(false, "Ignoring invalid POP name '%s'; must be exactly 3 or 4 characters", strCode.c_str());
            continue;
        }
        if (member.second.Type() != tjson::kObject) {
            AssertMsg(false, "Ignoring Empty POP '%s'", strCode.c_str());
            continue;
        }
        if (net.FindPOPIndexByScan(strCode.c_str()) >= 0) {
            AssertMsg(false, "Ignoring duplciate POP '%s'", strCode.c_str());
            continue;
        }
        net.m_vecPOPs.emplace_back();
        FillPOP(strCode, member.second, net.m_vecPOPs.back());
    }
}

void ParseCerts(const tjson::Value &doc, NetworkConfigCerts &certs)
{
    size_t nSkipped = 0;
    for (const tjson::String &cert : Member(doc, "certs", tjson::kArray).ElementsOfType<tjson::kString>()) {
        if (certs.m_vecCerts.size() < k_nMaxNetworkConfigCerts)
            certs.m_vecCerts.push_back(cert.str());
        else
            ++nSkipped;
    }
    if (nSkipped > 0)
        AssertMsg(false, "Config 'certs' array has %zu more than %zu certs; ignoring them", nSkipped,
                  k_nMaxNetworkConfigCerts);
    for (const tjson::Value &item : Member(doc, "revoked_keys", tjson::kArray).Elements()) {
        uint64 unKey = 0;
        bool bExactNumber = item.Type() != tjson::kNumber || item.Number() < k_flMaxExactInteger;
        if (bExactNumber && item.ToUint64(unKey) == 0 && unKey != 0) {
            certs.m_vecRevokedKeys.push_back(unKey);
            continue;
        }
        std::string strText;
        if (item.ToString(strText) != 0)
            strText = "??";
        AssertMsg(false, "Config 'revoked_keys' array has invalid item '%s'", strText.c_str());
    }
}

void ParseTypicalPings(const tjson::Value &doc, KelvoDatagramNetwork &net)
{
    int i = 0;
    for (const tjson::Value &item : Member(doc, "typical_pings", tjson::kArray).Elements()) {
        const tjson::Value &entry = item.Type() == tjson::kArray ? item : *tjson::Value::GetDummyEmptyArray();
        const tjson::Value *pCode1 = entry.FindArrayItem(0, tjson::kString);
        const tjson::Value *pCode2 = entry.FindArrayItem(1, tjson::kString);
        const tjson::Value *pPing = entry.FindArrayItem(2, tjson::kNumber);
        int idx1 = pCode1 ? net.GetPOPIndexFromString(pCode1->String().c_str()) : -1;
        int idx2 = pCode2 ? net.GetPOPIndexFromString(pCode2->String().c_str()) : -1;
        int64 nPing = pPing ? TruncateClamped(pPing->Number(), -1, INT32_MAX) : -1;
        // Indices are kept in 16 bits.
        if (pPing && idx1 >= 0 && idx2 >= 0 && idx1 <= INT16_MAX && idx2 <= INT16_MAX && nPing >= 0 &&
            nPing <= k_nMaxTypicalPing)
            net.m_vecTypicalPings.push_back({ int16(idx1), int16(idx2), int16(nPing) });
        else
            AssertMsg(false, "typical_ping element %d invalid", i);
        ++i;
    }
}

void ParseP2PShareIP(const tjson::Value &doc, KelvoDatagramNetwork &net)
{
    for (const auto &member : Member(doc, "p2p_share_ip", tjson::kObject).Members()) {
        if (member.second.Type() != tjson::kNumber)
            continue;
        int64 n = TruncateClamped(member.second.Number(), -1, INT32_MAX);
        if (n < 0)
            continue;
        std::string strKey = member.first.str();
        for (char &c : strKey)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if (strKey == "DEFAULT")
            net.m_nDefaultP2PShareIP = int32(n);
        else
            net.m_mapP2PShareIP[strKey] = int32(n);
    }
}

} // namespace

void SetNetworkConfigCertsInstaller(FnInstallNetworkConfigCerts pfn)
{
    s_pfnInstallCerts.store(pfn ? pfn : &InstallNetworkConfigCertsInCertStore);
}

void InstallNetworkConfigCertsInCertStore(const NetworkConfigCerts &certs)
{
    for (const std::string &strCert : certs.m_vecCerts) {
        char szErr[1024] = {};
        if (!CertStore_AddCertFromBase64(strCert.c_str(), szErr))
            AssertMsg(false, "Failed to add cert beginning with '%.32s'.  %s", strCert.c_str(), szErr);
    }
    for (uint64 keyID : certs.m_vecRevokedKeys)
        CertStore_AddKeyRevocation(keyID);
    CertStore_Check();
}

bool KelvoDatagramNetwork::RelayAddressRange::operator<(const RelayAddressRange &b) const
{
    if (m_unIP != b.m_unIP)
        return m_unIP < b.m_unIP;
    bool bOverlap = !(m_unMaxPort < b.m_unMinPort) && !(b.m_unMaxPort < m_unMinPort);
    AssertMsg(!bOverlap || (m_unMinPort == b.m_unMinPort && m_unMaxPort == b.m_unMaxPort),
              "m_unMinPort == rhs.m_unMinPort && m_unMaxPort == rhs.m_unMaxPort");
    // For ranges that do not overlap this is "wholly below"; overlapping ranges from a faulty
    // document still get a strict weak order, which std::sort needs to stay inside the array.
    if (m_unMinPort != b.m_unMinPort)
        return m_unMinPort < b.m_unMinPort;
    return m_unMaxPort < b.m_unMaxPort;
}

KelvoDatagramNetwork::POP &KelvoDatagramNetwork::POP::operator=(const POP &x)
{
    if (this == &x)
        return *this;
    memcpy(m_szCode, x.m_szCode, sizeof(m_szCode));
    m_id = x.m_id;
    m_nTier = x.m_nTier;
    m_flGeo[0] = x.m_flGeo[0];
    m_flGeo[1] = x.m_flGeo[1];
    m_vecRelays = x.m_vecRelays;
    m_nTotalRelayPorts = x.m_nTotalRelayPorts;
    m_ePOPMode = x.m_ePOPMode;
    m_vecAliases = x.m_vecAliases;
    m_relayPublicKey.CopyFrom(x.m_relayPublicKey);
    return *this;
}

CIPAndPort KelvoDatagramNetwork::POP::GetRelayAddressForShell(int n) const
{
    if (n < 0 || n >= m_nTotalRelayPorts) {
        AssertMsg(false, "false");
        return CIPAndPort();
    }
    for (const RelayAddressRange &r : m_vecRelays) {
        int nCount = int(r.m_unMaxPort) - int(r.m_unMinPort) + 1;
        if (n < nCount) {
            CIPAddress addr;
            addr.SetIPv4(r.m_unIP);
            return CIPAndPort(addr, static_cast<uint16>(r.m_unMinPort + n));
        }
        n -= nCount;
    }
    AssertMsg(false, "Something wrong with m_nTotalPorts!");
    return CIPAndPort();
}

KelvoDatagramNetwork &KelvoDatagramNetwork::operator=(const KelvoDatagramNetwork &x)
{
    if (this == &x)
        return *this;
    m_nRevision = x.m_nRevision;
    m_vecPOPs = x.m_vecPOPs;
    m_relayPublicKey.CopyFrom(x.m_relayPublicKey);
    m_nDefaultP2PShareIP = x.m_nDefaultP2PShareIP;
    m_mapP2PShareIP = x.m_mapP2PShareIP;
    m_vecTypicalPings = x.m_vecTypicalPings;
    m_vecRelayLookup = x.m_vecRelayLookup;
    m_mapPOPIndexByID = x.m_mapPOPIndexByID;
    return *this;
}

int KelvoDatagramNetwork::SetFromJSON(const void *pData, size_t cbData, char (&szErr)[k_cchNetworkConfigError])
{
    KelvoDatagramNetwork temp;
    temp.m_nRevision = m_nRevision;
    NetworkConfigCerts certs;
    int nResult = temp.ParseJSON(pData, cbData, certs, szErr);
    if (nResult != 1)
        return nResult;
    *this = temp;
    if (FnInstallNetworkConfigCerts pfn = s_pfnInstallCerts.load())
        pfn(certs);
    return 1;
}

int KelvoDatagramNetwork::ParseJSON(const void *pData, size_t cbData, NetworkConfigCerts &certs,
                                    char (&szErr)[k_cchNetworkConfigError])
{
    szErr[0] = '\0';
    if (!pData || cbData == 0) {
        snprintf(szErr, sizeof(szErr), "JSON file is empty");
        return -1;
    }
    tjson::Value doc;
    tjson::ParseContext ctx;
    ctx.max_depth = k_nNetworkConfigMaxDepth;
    const char *pText = static_cast<const char *>(pData);
    if (!doc.ParseObject(pText, pText + cbData, &ctx)) {
        snprintf(szErr, sizeof(szErr), "Failed to parse result JSON.  Line %d, offset %d: %s", ctx.error_line,
                 ctx.error_offset, ctx.error.c_str());
        return -1;
    }
    const tjson::Value &rev = Member(doc, "revision", tjson::kNumber);
    int64 nRevision = rev.Type() == tjson::kNumber ? TruncateClamped(rev.Number(), INT64_MIN, INT64_MAX) : 0;
    if (nRevision <= 0) {
        snprintf(szErr, sizeof(szErr), "Network config missing revision identifier.");
        return -1;
    }
    if (uint64(nRevision) <= m_nRevision) {
        snprintf(szErr, sizeof(szErr), "Data contains revision %lld, not newer than current revision %llu; ignoring.",
                 (long long)nRevision, (unsigned long long)m_nRevision);
        return 0;
    }
    m_nRevision = uint64(nRevision);
    m_vecPOPs.clear();
    ParsePOPs(Member(doc, "pops", tjson::kObject), *this);
    ParseCerts(doc, certs);
    const tjson::Value *pKey = doc.FindMemberOfType("relay_public_key", tjson::kString);
    if (!pKey || !m_relayPublicKey.SetFromHexString(pKey->String().c_str())) {
        snprintf(szErr, sizeof(szErr), "Missing/bad relay_public_key");
        return -1;
    }
    if (!BBuildLookupTables(szErr))
        return -1;
    ParseTypicalPings(doc, *this);
    ParseP2PShareIP(doc, *this);
    snprintf(szErr, sizeof(szErr), "Loaded revision %lld OK", (long long)nRevision);
    return 1;
}

bool KelvoDatagramNetwork::BBuildLookupTables(char (&szErr)[k_cchNetworkConfigError])
{
    m_vecRelayLookup.clear();
    m_mapPOPIndexByID.clear();
    if (m_vecPOPs.empty()) {
        snprintf(szErr, sizeof(szErr), "Network config has no POPs");
        return false;
    }
    for (int i = 0; i < int(m_vecPOPs.size()); ++i) {
        POP &pop = m_vecPOPs[size_t(i)];
        std::sort(pop.m_vecRelays.begin(), pop.m_vecRelays.end());
        pop.m_nTotalRelayPorts = 0;
        for (int j = 0; j < int(pop.m_vecRelays.size()); ++j) {
            const RelayAddressRange &r = pop.m_vecRelays[size_t(j)];
            m_vecRelayLookup.push_back({ r.m_unIP, r.m_unMinPort, r.m_unMaxPort, i, j, pop.m_nTotalRelayPorts + 1 });
            pop.m_nTotalRelayPorts += int(r.m_unMaxPort) - int(r.m_unMinPort) + 1;
        }
        if (!m_mapPOPIndexByID.emplace(pop.m_id, i).second) {
            snprintf(szErr, sizeof(szErr), "Pop ID '%s' appears more than once in the config.  (Possibly as an alias.)",
                     pop.m_szCode);
            return false;
        }
        for (KelvoNetworkingPOPID alias : pop.m_vecAliases) {
            if (m_mapPOPIndexByID.emplace(alias, i).second)
                continue;
            char szAlias[k_cchMaxPOPCodeText];
            GetKelvoNetworkingLocationPOPStringFromID(alias, szAlias);
            snprintf(szErr, sizeof(szErr), "Pop ID '%s' appears more than once in the config.  (Possibly as an alias.)",
                     szAlias);
            return false;
        }
    }
    if (m_vecRelayLookup.empty()) {
        snprintf(szErr, sizeof(szErr), "Network config has no relays");
        return false;
    }
    std::sort(m_vecRelayLookup.begin(), m_vecRelayLookup.end(), [](const RelayLookup &a, const RelayLookup &b) {
        return RelayAddressRange{ a.m_unIP, a.m_unMinPort, a.m_unMaxPort } < RelayAddressRange{ b.m_unIP, b.m_unMinPort, b.m_unMaxPort };
    });
    return true;
}

void KelvoDatagramNetwork::SetTestPOPRelays(const std::vector<RelayAddressRange> &vecRelays)
{
    int idx = FindPOPIndexByScan("test");
    if (vecRelays.empty()) {
        if (idx < 0)
            return;
        m_vecPOPs.erase(m_vecPOPs.begin() + idx);
    } else {
        if (idx < 0) {
            POP &pop = m_vecPOPs.emplace_back();
            snprintf(pop.m_szCode, sizeof(pop.m_szCode), "test");
            pop.m_id = CalculateKelvoNetworkingPOPIDFromString("test");
            pop.m_ePOPMode = k_EPOPMode_Relay;
            idx = int(m_vecPOPs.size()) - 1;
        } else if (std::equal(vecRelays.begin(), vecRelays.end(), m_vecPOPs[size_t(idx)].m_vecRelays.begin(),
                              m_vecPOPs[size_t(idx)].m_vecRelays.end(), [](const RelayAddressRange &a, const RelayAddressRange &b) {
                                  return a.m_unIP == b.m_unIP && a.m_unMinPort == b.m_unMinPort && a.m_unMaxPort == b.m_unMaxPort;
                              })) {
            return;
        }
        m_vecPOPs[size_t(idx)].m_vecRelays = vecRelays;
    }
    char szErr[k_cchNetworkConfigError];
    AssertMsg(BBuildLookupTables(szErr), "BUG!");
}

int KelvoDatagramNetwork::GetPOPIndex(KelvoNetworkingPOPID id) const
{
    auto it = m_mapPOPIndexByID.find(id);
    return it == m_mapPOPIndexByID.end() ? -1 : it->second;
}

int KelvoDatagramNetwork::GetPOPIndexFromString(const char *pszCode) const
{
    if (!pszCode)
        return -1;
    size_t cch = strlen(pszCode);
    if (cch != 3 && cch != 4)
        return -1;
    return GetPOPIndex(CalculateKelvoNetworkingPOPIDFromString(pszCode));
}

KelvoNetworkingPOPID KelvoDatagramNetwork::GetCanonicalPOPID(KelvoNetworkingPOPID id) const
{
    int idx = GetPOPIndex(id);
    return idx < 0 ? 0 : m_vecPOPs[size_t(idx)].m_id;
}

KelvoNetworkingPOPID KelvoDatagramNetwork::ResolvePOPAlias(KelvoNetworkingPOPID id) const
{
    int idx = GetPOPIndex(id);
    return idx < 0 ? id : m_vecPOPs[size_t(idx)].m_id;
}

int KelvoDatagramNetwork::FindPOPIndexByScan(const char *pszCode) const
{
    KelvoNetworkingPOPID id = CalculateKelvoNetworkingPOPIDFromString(pszCode);
    for (size_t i = 0; i < m_vecPOPs.size(); ++i)
        if (m_vecPOPs[i].m_id == id)
            return int(i);
    return -1;
}

int KelvoDatagramNetwork::FindRelayPOPByAddress(const CIPAndPort &adr, int *pnShell) const
{
    uint32 unIP = 0;
    if (adr.GetType() == k_EIPTypeV4)
        unIP = adr.GetIPv4();
    else
        AssertMsg(false, "CIPAndPort::GetIPv4 called on IPv6 address");
    uint16 usPort = adr.GetPort();
    int lo = 0, hi = int(m_vecRelayLookup.size()) - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        const RelayLookup &lookup = m_vecRelayLookup[size_t(mid)];
        if (unIP < lookup.m_unIP || (unIP == lookup.m_unIP && usPort < lookup.m_unMinPort)) {
            hi = mid - 1;
        } else if (unIP == lookup.m_unIP && usPort <= lookup.m_unMaxPort) {
            if (pnShell) {
                *pnShell = lookup.m_nFirstShell + usPort - lookup.m_unMinPort;
                AssertMsg(lookup.m_nFirstShell > 0, "lookup.m_nFirstShell > 0");
                AssertMsg(*pnShell <= m_vecPOPs[size_t(lookup.m_idxPOP)].m_nTotalRelayPorts,
                          "*poutnShell <= m_vecPOPs[ lookup.m_idxPOP ].m_nTotalRelayPorts");
            }
            return lookup.m_idxPOP;
        } else {
            lo = mid + 1;
        }
    }
    return -1;
}

int KelvoDatagramNetwork::GetRandomRelayAddress(CIPAndPort *pAdr) const
{
    if (m_vecRelayLookup.empty())
        return -1;
    const RelayLookup &lookup = m_vecRelayLookup[size_t(RandomInt(0, int(m_vecRelayLookup.size()) - 1))];
    pAdr->SetIPv4(lookup.m_unIP);
    pAdr->SetPort(uint16(RandomInt(lookup.m_unMinPort, lookup.m_unMaxPort)));
    return lookup.m_idxPOP;
}

int KelvoDatagramNetwork::FindPOPForRelayIP(const CIPAndPort &adr) const
{
    if (adr.GetType() != k_EIPTypeV4)
        return -1;
    for (const RelayLookup &lookup : m_vecRelayLookup)
        if (lookup.m_unIP == adr.GetIPv4())
            return lookup.m_idxPOP;
    return -1;
}

} // namespace KelvoNetworkingSocketsLib
