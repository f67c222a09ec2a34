// The panels' pure rules: result texts, host status, network-test planning, offers and graph items.
#include "shell/panels/panelrules.h"

#include "kelvomessages_farcast.pb.h"
#include "shell/core/translatable.h"
#include "streaming/client/servers/servermanager.h"

namespace {

struct ResultText_t
{
    int m_eResult;
    const char *m_pszText;
};

const ResultText_t k_rgConnectTexts[] = {
    {k_EServerRequestResultDenied, KL_TR_NOOP("CPanelConnect", "Authorization denied")},
    {k_EServerRequestResultNotLoggedIn, KL_TR_NOOP("CPanelConnect", "Kelvo client is not logged in")},
    {k_EServerRequestResultOffline, KL_TR_NOOP("CPanelConnect", "Kelvo client is offline")},
    {k_EServerRequestResultBusy, KL_TR_NOOP("CPanelConnect", "Kelvo client is currently authorizing another device")},
    {k_EServerRequestResultTimedOut, KL_TR_NOOP("CPanelConnect", "Authorization timed out")},
    {k_EServerRequestResultCanceled, KL_TR_NOOP("CPanelConnect", "Streaming canceled on the remote computer")},
    {k_EServerRequestResultDisabled, KL_TR_NOOP("CPanelConnect", "Streaming is disabled in the settings on the remote computer")},
    {k_EServerRequestResultDriversNotInstalled,
     KL_TR_NOOP("CPanelConnect", "Streaming requires additional driver installation.\n\nPlease follow the Kelvo prompts on the remote computer.")},
    {k_EServerRequestResultScreenLocked, KL_TR_NOOP("CPanelConnect", "The screen is locked on the remote computer")},
    {k_EServerRequestResultBroadcastingActive, KL_TR_NOOP("CPanelConnect", "Kelvo client is currently broadcasting a video stream")},
    {k_EServerRequestResultVRActive, KL_TR_NOOP("CPanelConnect", "Kelvo client is currently in VR mode")},
    {k_EServerRequestResultTransportUnavailable, KL_TR_NOOP("CPanelConnect", "Kelvo Link Anywhere is not currently available")},
    {k_EServerRequestResultStreamingFailed, KL_TR_NOOP("CPanelConnect", "Couldn't start streaming on the remote computer")},
    {k_EServerRequestResultGameLaunchFailed,
     KL_TR_NOOP("CPanelConnect", "Quick launch isn't possible.\n\nStart streaming normally and then launch the game from Kelvo.")},
    {k_EServerRequestResultNotConnected, KL_TR_NOOP("CPanelConnect", "Please make sure it is turned on and Kelvo is running.")},
};

const ResultText_t k_rgPairingTexts[] = {
    {k_EServerRequestResultDenied, KL_TR_NOOP("CPanelComputers", "Authorization denied")},
    {k_EServerRequestResultNotLoggedIn, KL_TR_NOOP("CPanelComputers", "Remote Kelvo client is not logged in")},
    {k_EServerRequestResultOffline, KL_TR_NOOP("CPanelComputers", "Remote Kelvo client is offline")},
    {k_EServerRequestResultBusy, KL_TR_NOOP("CPanelComputers", "Remote Kelvo client is currently authorizing another device")},
    {k_EServerRequestResultTimedOut, KL_TR_NOOP("CPanelComputers", "Authorization timed out")},
    {k_EServerRequestResultNotConnected, KL_TR_NOOP("CPanelComputers", "Couldn't connect to Kelvo servers")},
};

template <size_t N>
const char *FindText(const ResultText_t (&rg)[N], int eResult, const char *pszUnknown)
{
    for (const ResultText_t &entry : rg) {
        if (entry.m_eResult == eResult)
            return entry.m_pszText;
    }
    return pszUnknown;
}

} // namespace

const char *GetConnectFailureText(int eResult)
{
    return FindText(k_rgConnectTexts, eResult, KL_TR_NOOP("CPanelConnect", "Unknown error"));
}
const char *GetPairingFailureText(int eResult)
{
    return FindText(k_rgPairingTexts, eResult, KL_TR_NOOP("CPanelComputers", "Unknown error"));
}

namespace {

// The main panel's row texts, in one place so that the panel can keep room for the widest.
const char *const k_pszHostUnsupported = KL_TR_NOOP("CPanelMain", "Unsupported");
const char *const k_pszHostDisabled = KL_TR_NOOP("CPanelMain", "Disabled");
const char *const k_pszHostLocked = KL_TR_NOOP("CPanelMain", "Locked");
const char *const k_pszHostVRMode = KL_TR_NOOP("CPanelMain", "VR Mode");
const char *const k_pszHostFarcast = KL_TR_NOOP("CPanelMain", "Farcast active");
const char *const k_pszHostGameRunning = KL_TR_NOOP("CPanelMain", "Game in progress");
const char *const k_pszHostChecking = KL_TR_NOOP("CPanelMain", "Checking...");
const char *const k_pszHostUnavailable = KL_TR_NOOP("CPanelMain", "Unavailable");
const char *const k_pszHostOffline = KL_TR_NOOP("CPanelMain", "Offline");
const char *const k_pszHostServiceUnavailable = KL_TR_NOOP("CPanelMain", "Kelvo Unavailable");
const char *const k_pszNetworkSlow = KL_TR_NOOP("CPanelMain", "Slow Connection");
const char *const k_pszNetworkFair = KL_TR_NOOP("CPanelMain", "Fair Connection");
const char *const k_pszNetworkGood = KL_TR_NOOP("CPanelMain", "Good Connection");

} // namespace

HostStatus_t GetListedHostStatus(const ServerInfo_t &info)
{
    if (!info.m_bSupportsStreaming)
        return {k_pszHostUnsupported, false};
    if (!info.m_bStreamingEnabled)
        return {k_pszHostDisabled, false};
    if (info.m_bScreenLocked)
        return {k_pszHostLocked, false};
    if (info.m_bVRActive)
        return {k_pszHostVRMode, true};
    if (info.m_bFarcastActive)
        return {k_pszHostFarcast, true};
    if (info.m_bGamesRunning)
        return {k_pszHostGameRunning, true};
    return {"", true};
}

const char *GetUnlistedHostStatus(bool bScanning, bool bServiceEnabled, bool bServiceConnected)
{
    if (bScanning)
        return k_pszHostChecking;
    if (!bServiceEnabled)
        return k_pszHostUnavailable;
    if (bServiceConnected)
        return k_pszHostOffline;
    return k_pszHostServiceUnavailable;
}

const char *GetNetworkRatingText(int eRating)
{
    switch (eRating) {
    case 0:
        return k_pszNetworkSlow;
    case 1:
        return k_pszNetworkFair;
    default:
        return k_pszNetworkGood;
    }
}

std::vector<const char *> GetHostStatusTexts()
{
    return {k_pszHostUnsupported, k_pszHostDisabled,    k_pszHostLocked,  k_pszHostVRMode,
            k_pszHostFarcast,     k_pszHostGameRunning, k_pszHostChecking, k_pszHostUnavailable,
            k_pszHostOffline,     k_pszHostServiceUnavailable};
}

std::vector<const char *> GetNetworkRatingTexts() { return {k_pszNetworkSlow, k_pszNetworkFair, k_pszNetworkGood}; }

NetworkTestPlan_t PlanNetworkTest(int nDesiredBitrateKbps, int eQuality)
{
    // Search start rates of an automatic bit rate by quality, and of an unlimited one.
    constexpr uint32_t k_unFastSearchKbps = 10000, k_unBeautifulSearchKbps = 30000, k_unBalancedSearchKbps = 15000;
    constexpr uint32_t k_unUnlimitedSearchKbps = 250000;
    // -1 is what the settings store for automatic; any other negative number (a damaged file)
    // is shown as automatic by the settings panel and is planned as automatic too.
    if (nDesiredBitrateKbps < 0) {
        uint32_t unKbps = eQuality == k_EStreamQualityFast        ? k_unFastSearchKbps
                          : eQuality == k_EStreamQualityBeautiful ? k_unBeautifulSearchKbps
                                                                  : k_unBalancedSearchKbps;
        return {k_ENetworkTestKindSearch, unKbps};
    }
    if (nDesiredBitrateKbps == 0)
        return {k_ENetworkTestKindSearch, k_unUnlimitedSearchKbps};
    return {k_ENetworkTestKindFixed, (uint32_t)nDesiredBitrateKbps};
}

ENetworkTestOffer GetSearchOffer(uint32_t unLastGoodKbps, int eQuality)
{
    // At or above this the network counts as great for streaming.
    constexpr uint32_t k_unHighQualityKbps = 100000;
    if (unLastGoodKbps < k_unHighQualityKbps)
        return eQuality == k_EStreamQualityFast ? k_ENetworkTestOfferNone : k_ENetworkTestOfferLowBandwidth;
    return eQuality == k_EStreamQualityBeautiful ? k_ENetworkTestOfferNone : k_ENetworkTestOfferHighQuality;
}

const char *GetRatingExclamation(int eRating, int nRemainder)
{
    static const char *const k_rgExclamations[3][3] = {
        // remainder 0, 1, 2
        {KL_TR_NOOP("CPanelConnect", "Bummer..."), KL_TR_NOOP("CPanelConnect", "Oh snap!"), KL_TR_NOOP("CPanelConnect", "Darn...")},
        {KL_TR_NOOP("CPanelConnect", "Okay..."), KL_TR_NOOP("CPanelConnect", "Hmm..."), KL_TR_NOOP("CPanelConnect", "Not bad...")},
        {KL_TR_NOOP("CPanelConnect", "Fantastic!"), KL_TR_NOOP("CPanelConnect", "Awesome!"), KL_TR_NOOP("CPanelConnect", "Great!")},
    };
    int nRating = eRating < 0 ? 0 : eRating > 2 ? 2 : eRating;
    int nIndex = ((nRemainder % 3) + 3) % 3;
    return k_rgExclamations[nRating][nIndex];
}

bool CNetworkGraphBuilder::BAddSample(float flSample, NetworkGraphItem_t *pItem)
{
    const float n = (float)m_nSamplesDrawn;
    bool bDraw = false;
    if (flSample == k_flLostSample) {
        *pItem = {true, n + 0.5f, 99.75f, 1.0f, 1.0f};
        bDraw = true;
    } else if (m_flLastSample != k_flLostSample) {
        *pItem = {false, n - 1.0f, 100.0f - 0.5f * m_flLastSample, n, 100.0f - 0.5f * flSample};
        bDraw = true;
    }
    ++m_nSamplesDrawn;
    m_flLastSample = flSample;
    return bDraw;
}
