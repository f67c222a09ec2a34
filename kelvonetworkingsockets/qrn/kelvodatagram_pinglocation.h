// Ping locations: where a host sits in the relay network, as up to 12 POPs with the direct and
// the relayed ping to each. Two hosts that swap their locations as text can estimate the ping
// between them without sending a packet. Pure functions over caller-owned values: no locks, no
// allocation in the estimate, callable from any thread.
#pragma once

#include <vector>

#include "kbase/ktypes.h"
#include "kelvonetworkingsockets/kelvonetworkingtypes.h"

// The opaque value the application holds and passes around by value.
struct alignas(8) KelvoNetworkPingLocation_t {
    uint8 m_data[512];
};

namespace KelvoNetworkingSocketsLib {

// Pings above this are not believed.
constexpr int k_nMaxReasonablePing = 5000;
// One marker as text is at most this many characters ("abcd=5000-9999/5000-9999").
constexpr int k_cchMaxEncodedMarker = 24;
constexpr int k_nMaxPingLocationMarkers = 12;
// Penalties read from text lie within +-this.
constexpr int k_nMaxPingPenalty = 9999;
// The direct ping of a POP that has no direct route.
constexpr int16 k_nNoDirectPing = INT16_MAX;
// A print buffer smaller than this may truncate.
constexpr int k_cchPingLocationString = 1024;

// The contents of a KelvoNetworkPingLocation_t: the used markers first, sorted by id, no id
// twice; the first marker with id 0 ends the list; every other byte 0.
struct KelvoNetworkPingLocationInternal_t {
    struct Marker {
        KelvoNetworkingPOPID m_nID;
        int16 m_nDirectPing;
        int16 m_nDirectPenalty;
        int16 m_nIndirectPing;
        int16 m_nIndirectPenalty;
    };
    Marker m_arMarker[k_nMaxPingLocationMarkers];
    uint8 m_pad[sizeof(KelvoNetworkPingLocation_t) - k_nMaxPingLocationMarkers * sizeof(Marker)];
};
static_assert(sizeof(KelvoNetworkPingLocationInternal_t) == sizeof(KelvoNetworkPingLocation_t));

typedef KelvoNetworkPingLocationInternal_t::Marker PingLocationMarker;

// Clears the location and writes at most 12 of the candidates: the anchor POPs first, then the
// four best through the relay network, then up to four best direct ones, then the rest by
// relayed ping. Candidates with id 0 or pings out of range are reported through the assertion
// hook and still used. Never fails; an empty vector gives the empty location.
void BuildPingLocation(const std::vector<PingLocationMarker> &vecCandidates, KelvoNetworkPingLocation_t &location);

// Estimated ping in ms between the two hosts, or -2 when either location is empty or they share
// no POP with a direct ping on one side.
int EstimatePingBetweenPingLocations(const KelvoNetworkPingLocation_t &a, const KelvoNetworkPingLocation_t &b);

// Writes the text form ("abc=25+3/40+0,xyz=/61+5") into pszBuf, best relayed ping first. Never
// fails: a buffer too small for a marker ends the text before that marker (reported through the
// assertion hook); the text is always NUL-terminated when cchBuf > 0.
void PingLocationToString(const KelvoNetworkPingLocation_t &location, char *pszBuf, int cchBuf);

// Reads a text form. True when at least one marker was read (at most 12 survive, chosen as
// BuildPingLocation chooses); false on null, empty or malformed text, and the location is then
// empty. The text is outside input: every read stops at its terminating NUL.
bool BParsePingLocationString(const char *pszText, KelvoNetworkPingLocation_t &location);

// Sorts the used markers by id when they are not sorted; equal neighbours are reported through
// the assertion hook.
void SortPingLocationMarkers(KelvoNetworkPingLocation_t &location);

// The marker for the POP among the used markers, or null. The pointer is into location.
const PingLocationMarker *FindPingLocationMarker(const KelvoNetworkPingLocation_t &location, KelvoNetworkingPOPID id);

// The direct ping of the nearest POP (direct ping + penalty) and its code in pszCode; -2 for an
// empty location (pszCode then empty).
int GetNearestPOPFromPingLocation(const KelvoNetworkPingLocation_t &location, char *pszCode, int cchCode);

} // namespace KelvoNetworkingSocketsLib
