// Ping locations: choosing markers, estimating between two locations, and the text form.
#include "kelvonetworkingsockets/qrn/kelvodatagram_pinglocation.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <unordered_set>

#include "kbase/dbg.h"
#include "kelvonetworkingsockets/qrn/kelvodatagram_popid.h"

namespace KelvoNetworkingSocketsLib {

namespace {

// A marker's text is formatted into a buffer this large before its length is checked.
constexpr int k_cchMarkerScratch = 88;
// The POPs that every location keeps when it has them.
const char *const k_rgszAnchorPOPs[] = { "iad", "fra", "gru", "sgp" };
// Priority classes while choosing markers: anchors, best relayed, best direct, the rest.
constexpr int k_nClassAnchor = 0;
constexpr int k_nClassBestIndirect = 1;
constexpr int k_nClassBestDirect = 2;
constexpr int k_nClassOther = 4;
constexpr int k_nBestPerClass = 4;
// The best direct routes are taken only while the direct ping stays below this.
constexpr int k_nMaxBestDirectPing = 4999;

KelvoNetworkPingLocationInternal_t &Internal(KelvoNetworkPingLocation_t &location)
{
    return *reinterpret_cast<KelvoNetworkPingLocationInternal_t *>(&location);
}

const KelvoNetworkPingLocationInternal_t &Internal(const KelvoNetworkPingLocation_t &location)
{
    return *reinterpret_cast<const KelvoNetworkPingLocationInternal_t *>(&location);
}

int CountMarkers(const KelvoNetworkPingLocationInternal_t &loc)
{
    int n = 0;
    while (n < k_nMaxPingLocationMarkers && loc.m_arMarker[n].m_nID != 0)
        ++n;
    return n;
}

auto IndirectKey(const PingLocationMarker &m)
{
    return std::make_tuple(m.m_nIndirectPing, m.m_nIndirectPenalty, m.m_nDirectPing, m.m_nDirectPenalty, m.m_nID);
}

auto DirectKey(const PingLocationMarker &m)
{
    return std::make_tuple(m.m_nDirectPing, m.m_nDirectPenalty, m.m_nIndirectPing, m.m_nIndirectPenalty, m.m_nID);
}

bool IndirectLess(const PingLocationMarker &a, const PingLocationMarker &b) { return IndirectKey(a) < IndirectKey(b); }

struct Candidate {
    PingLocationMarker m;
    int nClass;
};

bool BIsAnchorPOP(KelvoNetworkingPOPID id)
{
    for (const char *psz : k_rgszAnchorPOPs)
        if (CalculateKelvoNetworkingPOPIDFromString(psz) == id)
            return true;
    return false;
}

void CheckCandidate(const PingLocationMarker &d)
{
    AssertMsg(d.m_nID != 0, "d.m_nID");
    AssertMsg(d.m_nIndirectPing <= k_nMaxReasonablePing, "d.m_nIndirectPing <= k_nMaxReasonablePing");
    AssertMsg(d.m_nDirectPing <= k_nMaxReasonablePing || d.m_nDirectPing == k_nNoDirectPing,
              "d.m_nDirectPing <= k_nMaxReasonablePing || d.m_nDirectPing == INT16_MAX");
}

// Gives the first k_nBestPerClass candidates by relayed ping class 1 and up to that many of the
// best direct ones class 2.
void RankCandidates(std::vector<Candidate> &vec)
{
    std::sort(vec.begin(), vec.end(), [](const Candidate &a, const Candidate &b) { return IndirectKey(a.m) < IndirectKey(b.m); });
    for (size_t i = 0; i < vec.size() && i < size_t(k_nBestPerClass); ++i)
        vec[i].nClass = std::min(vec[i].nClass, k_nClassBestIndirect);
    std::sort(vec.begin(), vec.end(), [](const Candidate &a, const Candidate &b) { return DirectKey(a.m) < DirectKey(b.m); });
    for (size_t i = 0; i < vec.size() && i < size_t(k_nBestPerClass); ++i) {
        if (vec[i].m.m_nDirectPing > k_nMaxBestDirectPing)
            break;
        vec[i].nClass = std::min(vec[i].nClass, k_nClassBestDirect);
    }
    std::sort(vec.begin(), vec.end(), [](const Candidate &a, const Candidate &b) {
        return std::tuple_cat(std::make_tuple(a.nClass), IndirectKey(a.m)) < std::tuple_cat(std::make_tuple(b.nClass), IndirectKey(b.m));
    });
}

// Reads decimal digits at p into *pn; false when there is none or the value passes nMax.
bool BReadDecimal(const char *&p, int nMax, int *pn)
{
    if (*p < '0' || *p > '9')
        return false;
    int n = 0;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p - '0');
        if (n > nMax)
            return false;
        ++p;
    }
    *pn = n;
    return true;
}

void SkipSpace(const char *&p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
}

// A ping value: optional space, 0..5000, optional space, optional "+n"/"-n" penalty.
bool BReadPingValue(const char *&p, int16 *pnPing, int16 *pnPenalty)
{
    SkipSpace(p);
    int nPing;
    if (!BReadDecimal(p, k_nMaxReasonablePing, &nPing))
        return false;
    SkipSpace(p);
    int nPenalty = 0;
    if (*p == '+' || *p == '-') {
        bool bNegative = *p == '-';
        ++p;
        if (!BReadDecimal(p, k_nMaxPingPenalty, &nPenalty))
            return false;
        if (bNegative)
            nPenalty = -nPenalty;
    }
    *pnPing = static_cast<int16>(nPing);
    *pnPenalty = static_cast<int16>(nPenalty);
    return true;
}

// A POP code of 3 or 4 letters or digits directly followed by "=".
bool BReadPOPCode(const char *&p, KelvoNetworkingPOPID *pid)
{
    char szCode[k_cchMaxPOPCodeText] = {};
    int n = 0;
    while (n < 4 && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')))
        szCode[n++] = *p++;
    if (n < 3 || *p != '=')
        return false;
    ++p;
    *pid = CalculateKelvoNetworkingPOPIDFromString(szCode);
    return true;
}

// The value after "=": "/indirect", "direct", or "direct/indirect".
bool BReadMarkerValue(const char *&p, PingLocationMarker *pm)
{
    SkipSpace(p);
    if (*p == '/') {
        ++p;
        pm->m_nDirectPing = k_nNoDirectPing;
        pm->m_nDirectPenalty = 0;
        return BReadPingValue(p, &pm->m_nIndirectPing, &pm->m_nIndirectPenalty);
    }
    if (!BReadPingValue(p, &pm->m_nDirectPing, &pm->m_nDirectPenalty))
        return false;
    SkipSpace(p);
    if (*p != '/') {
        pm->m_nIndirectPing = pm->m_nDirectPing;
        pm->m_nIndirectPenalty = pm->m_nDirectPenalty;
        return true;
    }
    ++p;
    if (!BReadPingValue(p, &pm->m_nIndirectPing, &pm->m_nIndirectPenalty))
        return false;
    SkipSpace(p);
    return true;
}

// Formats one marker into szOut; returns its length.
int FormatMarker(const PingLocationMarker &m, char (&szOut)[k_cchMarkerScratch])
{
    char szCode[k_cchMaxPOPCodeText];
    GetKelvoNetworkingLocationPOPStringFromID(m.m_nID, szCode);
    char szValue[k_cchMarkerScratch];
    if (m.m_nDirectPing > k_nMaxReasonablePing)
        snprintf(szValue, sizeof(szValue), "/%d%+d", m.m_nIndirectPing, m.m_nIndirectPenalty);
    else if (m.m_nDirectPing == m.m_nIndirectPing && m.m_nDirectPenalty == m.m_nIndirectPenalty)
        snprintf(szValue, sizeof(szValue), "%d%+d", m.m_nIndirectPing, m.m_nIndirectPenalty);
    else
        snprintf(szValue, sizeof(szValue), "%d%+d/%d%+d", m.m_nDirectPing, m.m_nDirectPenalty, m.m_nIndirectPing,
                 m.m_nIndirectPenalty);
    int c = snprintf(szOut, sizeof(szOut), "%s=%s", szCode, szValue);
    c = std::clamp(c, 0, k_cchMarkerScratch - 1);
    AssertMsg(c <= k_cchMaxEncodedMarker, "c <= k_cchMaxEncodedMarker");
    return c;
}

} // namespace

void BuildPingLocation(const std::vector<PingLocationMarker> &vecCandidates, KelvoNetworkPingLocation_t &location)
{
    memset(&location, 0, sizeof(location));
    std::vector<Candidate> vec;
    vec.reserve(vecCandidates.size());
    for (const PingLocationMarker &d : vecCandidates) {
        CheckCandidate(d);
        vec.push_back({ d, BIsAnchorPOP(d.m_nID) ? k_nClassAnchor : k_nClassOther });
    }
    RankCandidates(vec);
    KelvoNetworkPingLocationInternal_t &loc = Internal(location);
    for (size_t i = 0; i < vec.size() && i < size_t(k_nMaxPingLocationMarkers); ++i)
        loc.m_arMarker[i] = vec[i].m;
    SortPingLocationMarkers(location);
}

void SortPingLocationMarkers(KelvoNetworkPingLocation_t &location)
{
    KelvoNetworkPingLocationInternal_t &loc = Internal(location);
    int n = CountMarkers(loc);
    auto byID = [](const PingLocationMarker &a, const PingLocationMarker &b) { return a.m_nID < b.m_nID; };
    if (!std::is_sorted(loc.m_arMarker, loc.m_arMarker + n, byID))
        std::sort(loc.m_arMarker, loc.m_arMarker + n, byID);
    for (int i = 1; i < n; ++i)
        AssertMsg(loc.m_arMarker[i - 1].m_nID != loc.m_arMarker[i].m_nID, "m_arMarker[n-1].m_nID != m_arMarker[n].m_nID");
}

int EstimatePingBetweenPingLocations(const KelvoNetworkPingLocation_t &locA, const KelvoNetworkPingLocation_t &locB)
{
    const KelvoNetworkPingLocationInternal_t &A = Internal(locA);
    const KelvoNetworkPingLocationInternal_t &B = Internal(locB);
    int nA = CountMarkers(A), nB = CountMarkers(B);
    int nBestScore = INT_MAX, nResult = -2;
    int i = 0, j = 0;
    while (i < nA && j < nB) {
        const PingLocationMarker &a = A.m_arMarker[i], &b = B.m_arMarker[j];
        AssertMsg((i == 0 || A.m_arMarker[i - 1].m_nID < a.m_nID) && (j == 0 || B.m_arMarker[j - 1].m_nID < b.m_nID),
                  "KelvoNetworkPingLocation lists not sorted!");
        if (a.m_nID < b.m_nID) {
            ++i;
            continue;
        }
        if (b.m_nID < a.m_nID) {
            ++j;
            continue;
        }
        if (a.m_nDirectPing <= k_nMaxReasonablePing) {
            int nScore = a.m_nDirectPing + a.m_nDirectPenalty + b.m_nIndirectPing + b.m_nIndirectPenalty;
            if (nScore < nBestScore) {
                nBestScore = nScore;
                nResult = a.m_nDirectPing + b.m_nIndirectPing;
            }
        }
        if (b.m_nDirectPing <= k_nMaxReasonablePing) {
            int nScore = b.m_nDirectPing + b.m_nDirectPenalty + a.m_nIndirectPing + a.m_nIndirectPenalty;
            if (nScore < nBestScore) {
                nBestScore = nScore;
                nResult = b.m_nDirectPing + a.m_nIndirectPing;
            }
        }
        ++i;
        ++j;
    }
    return nResult;
}

void PingLocationToString(const KelvoNetworkPingLocation_t &location, char *pszBuf, int cchBuf)
{
    if (!pszBuf || cchBuf <= 0)
        return;
    AssertMsg(cchBuf >= k_cchPingLocationString, "Your ping location string buffer is too small, truncation is possible");
    pszBuf[0] = '\0';
    const KelvoNetworkPingLocationInternal_t &loc = Internal(location);
    int n = CountMarkers(loc);
    PingLocationMarker rgSorted[k_nMaxPingLocationMarkers];
    std::copy(loc.m_arMarker, loc.m_arMarker + n, rgSorted);
    std::sort(rgSorted, rgSorted + n, IndirectLess);
    int cchUsed = 0;
    for (int i = 0; i < n; ++i) {
        const PingLocationMarker &m = rgSorted[i];
        AssertMsg(m.m_nIndirectPing >= 0, "m.m_nIndirectPing >= 0");
        if (m.m_nIndirectPing > k_nMaxReasonablePing - 1) {
            AssertMsg(false, "false");
            break;
        }
        char szMarker[k_cchMarkerScratch];
        int c = FormatMarker(m, szMarker);
        // Room for the marker, its separator and the NUL.
        if (cchUsed + c + 2 > cchBuf) {
            AssertMsg(false, "KelvoNetworkPingLocation_t truncated while printing to string.  Use a bigger buffer!");
            break;
        }
        if (cchUsed > 0)
            pszBuf[cchUsed++] = ',';
        memcpy(pszBuf + cchUsed, szMarker, size_t(c));
        cchUsed += c;
        pszBuf[cchUsed] = '\0';
    }
}

bool BParsePingLocationString(const char *pszText, KelvoNetworkPingLocation_t &location)
{
    memset(&location, 0, sizeof(location));
    if (!pszText || !*pszText)
        return false;
    std::vector<PingLocationMarker> vecMarkers;
    std::unordered_set<KelvoNetworkingPOPID> setSeen;
    const char *p = pszText;
    for (;;) {
        SkipSpace(p);
        if (!*p)
            break;
        PingLocationMarker m = {};
        if (!BReadPOPCode(p, &m.m_nID) || !BReadMarkerValue(p, &m))
            return false;
        if (setSeen.insert(m.m_nID).second)
            vecMarkers.push_back(m);
        if (!*p)
            break;
        const char *pComma = strchr(p, ',');
        if (!pComma)
            break;
        p = pComma + 1;
    }
    if (vecMarkers.empty())
        return false;
    BuildPingLocation(vecMarkers, location);
    return true;
}

const PingLocationMarker *FindPingLocationMarker(const KelvoNetworkPingLocation_t &location, KelvoNetworkingPOPID id)
{
    const KelvoNetworkPingLocationInternal_t &loc = Internal(location);
    for (const PingLocationMarker &m : loc.m_arMarker)
        if (m.m_nID == id && id != 0)
            return &m;
    return nullptr;
}

int GetNearestPOPFromPingLocation(const KelvoNetworkPingLocation_t &location, char *pszCode, int cchCode)
{
    if (pszCode && cchCode > 0)
        pszCode[0] = '\0';
    const KelvoNetworkPingLocationInternal_t &loc = Internal(location);
    int n = CountMarkers(loc);
    if (n == 0)
        return -2;
    const PingLocationMarker *pBest = &loc.m_arMarker[0];
    for (int i = 0; i < n; ++i) {
        const PingLocationMarker &m = loc.m_arMarker[i];
        AssertMsg(i == 0 || loc.m_arMarker[i - 1].m_nID < m.m_nID, "KelvoNetworkPingLocation lists not sorted!");
        if (m.m_nDirectPing <= k_nMaxReasonablePing &&
            m.m_nDirectPing + m.m_nDirectPenalty < pBest->m_nDirectPing + pBest->m_nDirectPenalty)
            pBest = &m;
    }
    if (pszCode && cchCode > 0) {
        char szCode[k_cchMaxPOPCodeText];
        GetKelvoNetworkingLocationPOPStringFromID(pBest->m_nID, szCode);
        snprintf(pszCode, size_t(cchCode), "%s", szCode);
    }
    return pBest->m_nDirectPing;
}

} // namespace KelvoNetworkingSocketsLib
