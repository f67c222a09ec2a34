// The panels' pure rules, without Qt widgets: which text a request result shows, what the main
// panel says of a host, how a network test is planned and what its results offer, and how the
// test's samples become graph items. The panels translate the returned source texts in their
// own context (the texts are marked for translation where they are defined).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct ServerInfo_t;

// The connect panel's failure text for a request result (context "CPanelConnect").
const char *GetConnectFailureText(int eResult);
// The computers panel's Internet-pairing failure text (context "CPanelComputers").
const char *GetPairingFailureText(int eResult);

// What the main panel's host row says of a host that is in the table (context "CPanelMain").
struct HostStatus_t
{
    const char *m_pszText; // empty: no status line
    bool m_bReady;
};
// The first that holds of: streaming unsupported, disabled, screen locked (these three not
// ready), VR mode, Farcast active, a game running (ready); otherwise no status line and ready.
// Never fails.
HostStatus_t GetListedHostStatus(const ServerInfo_t &info);
// A host that is not in the table: "Checking..." while a scan runs, otherwise by the service's
// state ("Unavailable" when it is off, "Offline" when it is connected, "Kelvo Unavailable" when
// it is not). Never null.
const char *GetUnlistedHostStatus(bool bScanning, bool bServiceEnabled, bool bServiceConnected);

// The network row's text for a rating (0 poor, 1 fair, 2 excellent); the mark shows only for 2.
// Any other number gets the excellent text; never null.
const char *GetNetworkRatingText(int eRating);
// Every text the two functions above (with GetListedHostStatus) can give but the empty one, so
// that the main panel can keep room for the widest; never fails.
std::vector<const char *> GetHostStatusTexts();
std::vector<const char *> GetNetworkRatingTexts();

// The network test a connect panel runs for the stored bit rate and quality.
enum ENetworkTestKind
{
    k_ENetworkTestKindNone = 0,
    k_ENetworkTestKindFixed = 1,
    k_ENetworkTestKindSearch = 2,
};
struct NetworkTestPlan_t
{
    int m_eKind;
    uint32_t m_unTargetKbps;
};
// -1 (automatic, and any other negative number) searches from a start rate by quality, 0
// (unlimited) searches from 250000; a positive number is a fixed test at that rate. Never
// fails, never kind None.
NetworkTestPlan_t PlanNetworkTest(int nDesiredBitrateKbps, int eQuality);

enum ENetworkTestOffer
{
    k_ENetworkTestOfferNone = 0,
    k_ENetworkTestOfferLowBandwidth = 1,
    k_ENetworkTestOfferHighQuality = 2,
};
// The offer after a bit-rate search whose last good rate was unLastGoodKbps: below 100000 the
// low-bandwidth preset, from there the high-quality one; none when the quality set already is
// that preset's (fast or beautiful).
ENetworkTestOffer GetSearchOffer(uint32_t unLastGoodKbps, int eQuality);
// The exclamation of a fixed test's result for its rating and the clock's remainder (ms % 3).
// Never fails: a rating outside 0-2 is clamped into it and any remainder is taken modulo 3.
const char *GetRatingExclamation(int eRating, int nRemainder);

// Graph items of the network test, in scene coordinates: x = sample number, y = 100 - ms / 2.
struct NetworkGraphItem_t
{
    bool m_bLost;              // a red dot at (m_x1, m_y1) sized 1x1; else a white line
    float m_x1, m_y1, m_x2, m_y2;
};

// Turns samples (ms, or -1 for a lost frame) into graph items. The first sample after a start
// or a loss draws nothing; a loss draws a dot. Single-threaded; the owner holds the samples.
class CNetworkGraphBuilder
{
public:
    static constexpr float k_flLostSample = -1.0f;
    void Reset()
    {
        m_nSamplesDrawn = 0;
        m_flLastSample = k_flLostSample;
    }
    // False when the sample draws nothing (the first after a start or a loss; *pItem untouched);
    // else *pItem is the item to add. Either way the sample is counted.
    bool BAddSample(float flSample, NetworkGraphItem_t *pItem);
    uint32_t SamplesDrawn() const { return m_nSamplesDrawn; }

private:
    uint32_t m_nSamplesDrawn = 0;
    float m_flLastSample = k_flLostSample;
};

// Keeps the graph's scene items bounded: at most k_cMaxItems are kept, the oldest (leftmost,
// long scrolled out of a view k_nVisibleFrames wide) giving way. T is the item handle; the
// owner deletes what Push hands back.
template <class T>
class CBoundedGraphItems
{
public:
    static constexpr unsigned k_nVisibleFrames = 600;
    // Four views' width of items: the oldest kept one is three views left of the newest view.
    static constexpr size_t k_cMaxItems = 4 * k_nVisibleFrames;
    // Adds an item; returns the one that fell out (T{}, e.g. null, while the bound is not reached).
    T Push(T item)
    {
        m_items.push_back(item);
        if (m_items.size() <= k_cMaxItems)
            return T{};
        T oldest = m_items.front();
        m_items.pop_front();
        return oldest;
    }
    // The items kept, at most k_cMaxItems.
    size_t Size() const { return m_items.size(); }
    // The oldest item; needs Size() > 0 (no check is made).
    T Front() const { return m_items.front(); }
    // Moves the oldest item to the newest end and returns it (the caller reuses it); needs
    // Size() > 0: no check is made.
    T Rotate()
    {
        T oldest = m_items.front();
        m_items.pop_front();
        m_items.push_back(oldest);
        return oldest;
    }
    void Clear() { m_items.clear(); }

private:
    std::deque<T> m_items;
};
