#include "streaming/client/overlay/dialogs/miniprofiles.h"

#include <picojson.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/web/webrequestmanager.h"
#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kelvomessages_farcast.pb.h"
#include "tstdlib/langs.h"

namespace {

// A profile or avatar document larger than this is not taken (avatars are small JPEGs).
constexpr size_t k_cubMaxDocument = 4 * 1024 * 1024;

std::mutex g_mutexTrustedHosts;

// The platform's community, content-delivery and own domains.
std::vector<std::string> DefaultTrustedHosts()
{
    return {"kelvocommunity.example",     "kelvostatic.example",      "kelvocdn.example",
            "community.kelvocdn.example", "avatars.kelvocdn.example", "kelvopowered.example",
            "kelvousercontent.example",   "kelvogames.example",       "kelvoserver.example",
            "kelvo.example"};
}

std::vector<std::string> &TrustedHosts()
{
    static std::vector<std::string> s_vecHosts = DefaultTrustedHosts();
    return s_vecHosts;
}

std::atomic<uint32> g_unNextChangeSerial{1};

// The host part of a URL ("" when there is none).
std::string GetURLHost(const char *pszURL)
{
    if (!pszURL)
        return "";
    const char *pszScheme = strstr(pszURL, "://");
    if (!pszScheme)
        return "";
    const char *pszStart = pszScheme + 3;
    size_t cubAuthority = strcspn(pszStart, "/?#");
    std::string strAuthority(pszStart, cubAuthority);
    size_t nAt = strAuthority.rfind('@');
    if (nAt != std::string::npos)
        strAuthority.erase(0, nAt + 1);
    if (!strAuthority.empty() && strAuthority[0] == '[') {
        size_t nClose = strAuthority.find(']');
        return nClose == std::string::npos ? "" : strAuthority.substr(1, nClose - 1);
    }
    size_t nColon = strAuthority.find(':');
    if (nColon != std::string::npos)
        strAuthority.erase(nColon);
    return strAuthority;
}

bool BHostIsTrusted(const char *pszURL)
{
    std::lock_guard<std::mutex> lock(g_mutexTrustedHosts);
    for (const std::string &strDomain : TrustedHosts()) {
        if (BURLHasDomain(pszURL, strDomain.c_str()))
            return true;
    }
    return false;
}

std::string HexLower(const std::string &strBytes)
{
    static const char k_szHex[] = "0123456789abcdef";
    std::string s;
    size_t cub = std::min<size_t>(strBytes.size(), 20);
    for (size_t i = 0; i < cub; ++i) {
        uint8 b = (uint8)strBytes[i];
        s += k_szHex[b >> 4];
        s += k_szHex[b & 15];
    }
    return s;
}

// The preferences folder without its trailing "/".
std::string PrefFolder()
{
    std::string s = GetPrefPath();
    while (!s.empty() && s.back() == '/')
        s.pop_back();
    return s;
}

bool BWriteCacheFile(const char *pszPath, const void *pData, size_t cub)
{
    if (!BCreateDirectoriesForFile(pszPath)) {
        LogMessage("Couldn't create the folder for %s\n", pszPath);
        return false;
    }
    CUtlBuffer buf;
    buf.Put(pData, (int)cub);
    return BWriteFileToPath(pszPath, buf);
}

} // namespace

// --- trusted hosts and templates ---

void SetMiniProfileTrustedHosts(const char *const *ppszHosts, int nHosts)
{
    std::lock_guard<std::mutex> lock(g_mutexTrustedHosts);
    TrustedHosts().clear();
    for (int i = 0; i < nHosts; ++i)
        TrustedHosts().push_back(ppszHosts[i]);
}

void AddMiniProfileTrustedHost(const char *pszHost)
{
    std::lock_guard<std::mutex> lock(g_mutexTrustedHosts);
    TrustedHosts().push_back(pszHost);
}

void ResetMiniProfileTrustedHosts()
{
    std::lock_guard<std::mutex> lock(g_mutexTrustedHosts);
    TrustedHosts() = DefaultTrustedHosts();
}

bool BURLHasDomain(const char *pszURL, const char *pszDomain)
{
    std::string strHost = GetURLHost(pszURL);
    size_t cubDomain = pszDomain ? strlen(pszDomain) : 0;
    if (strHost.empty() || cubDomain == 0 || strHost.size() < cubDomain)
        return false;
    if (strHost.size() == cubDomain)
        return strcasecmp(strHost.c_str(), pszDomain) == 0;
    size_t nDot = strHost.size() - cubDomain - 1;
    return strHost[nDot] == '.' && strcasecmp(strHost.c_str() + nDot + 1, pszDomain) == 0;
}

bool BIsValidLocationURL(const char *pszURL, int eKind)
{
    if (!pszURL || !BHostIsTrusted(pszURL))
        return false;
    const char *pszPercent = strchr(pszURL, '%');
    if (!pszPercent)
        return true;
    if (eKind == k_EMiniProfileLocationProfile)
        return strcmp(pszPercent, "%u/json") == 0;
    return strcmp(pszPercent, "%s_full.jpg") == 0 || strcmp(pszPercent, "%.2s/%s_full.jpg") == 0;
}

CUtlString GetAvatarFileName(const char *pszURL)
{
    std::string s = pszURL ? pszURL : "";
    s.erase(std::min(s.find('?'), s.find('#')) == std::string::npos ? s.size() : std::min(s.find('?'), s.find('#')));
    size_t nSlash = s.rfind('/');
    std::string strName = nSlash == std::string::npos ? s : s.substr(nSlash + 1);
    if (strName.empty() || strName[0] == '.' || strName.size() > 200)
        return CUtlString();
    for (char c : strName) {
        if (!isalnum((unsigned char)c) && c != '.' && c != '_' && c != '-')
            return CUtlString();
    }
    CUtlString strResult;
    strResult.Set(strName.c_str());
    return strResult;
}

uint32 NextMiniProfileChangeSerial()
{
    uint32 un = g_unNextChangeSerial.fetch_add(1);
    if (un == 0) // after a wrap: 0 means "never changed"
        un = g_unNextChangeSerial.fetch_add(1);
    return un;
}

// --- profiles ---

CUtlString CMiniProfile::GetAvatarCachePath() const
{
    CUtlString strPath;
    // No preferences folder: no cache path (never one below "/").
    if (PrefFolder().empty())
        return strPath;
    char szPath[1024];
    snprintf(szPath, sizeof(szPath), "%s/avatars/%.2s/%s", PrefFolder().c_str(), m_sAvatarFile.Get(), m_sAvatarFile.Get());
    strPath.Set(szPath);
    return strPath;
}

void CMiniProfile::LoadAvatar(const char *pszURL)
{
    if (m_sAvatarFile.IsEmpty()) {
        LogMessage("Avatar URL has no usable file name; it is not cached: %s\n", pszURL);
    } else {
        CUtlBuffer buf;
        if (BReadFileFromPath(GetAvatarCachePath().Get(), buf) && buf.TellPut() > 0) {
            m_bufAvatar.Swap(buf);
            OnChanged();
            return;
        }
    }
    m_pManager->BFetch(this, CMiniProfileManager::k_ECompletionAvatar, pszURL);
}

void CMiniProfileAccount::OnChanged()
{
    m_pManager->UpdateAccountChangeSerial(m_unAccountID);
}

CUtlString CMiniProfileAccount::GetProfileCachePath() const
{
    CUtlString strPath;
    if (PrefFolder().empty())
        return strPath;
    char szPath[1024];
    snprintf(szPath, sizeof(szPath), "%s/profiles/profile_%u.json", PrefFolder().c_str(), m_unAccountID);
    strPath.Set(szPath);
    return strPath;
}

void CMiniProfileAccount::LoadProfile(const char *pszLocation)
{
    LoadCachedProfile();
    std::string strURL = pszLocation ? pszLocation : "";
    size_t nPercent = strURL.find('%');
    if (nPercent != std::string::npos)
        strURL = strURL.substr(0, nPercent) + std::to_string(m_unAccountID) + "/json";
    m_pManager->BFetch(this, CMiniProfileManager::k_ECompletionProfile, strURL.c_str());
}

void CMiniProfileAccount::LoadCachedProfile()
{
    CUtlBuffer buf;
    CUtlString strPath = GetProfileCachePath();
    if (!BPathExists(strPath.Get()) || !BReadFileFromPath(strPath.Get(), buf))
        return;
    ApplyProfileDocument((const char *)buf.Base(), (size_t)buf.TellPut());
}

void CMiniProfileAccount::ApplyProfileDocument(const char *pchText, size_t cchText)
{
    std::string strText(pchText, cchText);
    picojson::value v;
    std::string strError;
    try {
        strError = picojson::parse(v, strText);
    } catch (const std::overflow_error &) {
        // The reader throws on a number beyond a double's range (1e999) instead of reporting
        // it; the document comes from a web server or its cache, so it is refused like any
        // other text that does not parse.
        strError = "number out of range";
    }
    if (!strError.empty() || !v.is<picojson::object>()) {
        LogMessage("Couldn't parse profile data: %s\n", strError.c_str());
        return;
    }
    const picojson::object &obj = v.get<picojson::object>();
    auto itName = obj.find("persona_name");
    if (itName == obj.end() || !itName->second.is<std::string>()) {
        LogMessage("Couldn't find persona_name in profile\n");
        return;
    }
    auto itAvatar = obj.find("avatar_url");
    if (itAvatar == obj.end() || !itAvatar->second.is<std::string>()) {
        LogMessage("Couldn't find avatar_url in profile\n");
        return;
    }
    const std::string &strName = itName->second.get<std::string>();
    const std::string &strAvatarURL = itAvatar->second.get<std::string>();
    CUtlString strFile = GetAvatarFileName(strAvatarURL.c_str());
    if (strcmp(strName.c_str(), m_sName.Get()) == 0 && strcmp(strFile.Get(), m_sAvatarFile.Get()) == 0)
        return;
    m_sName.Set(strName.c_str());
    m_sAvatarFile = strFile;
    // The document comes from the network: its avatar URL gets the same host check as the
    // templates of the group update.
    if (!BIsValidLocationURL(strAvatarURL.c_str(), k_EMiniProfileLocationAvatar) || strchr(strAvatarURL.c_str(), '%')) {
        LogMessage("Invalid avatar URL in profile: %s\n", strAvatarURL.c_str());
        return;
    }
    LoadAvatar(strAvatarURL.c_str());
}

void CMiniProfileGuest::OnChanged()
{
    m_pManager->UpdateGuestChangeSerial(m_unGuestID);
}

void CMiniProfileGuest::Init(const char *pszAvatarURL)
{
    char szName[128];
    snprintf(szName, sizeof(szName), Localize(GetCurrentLocale(), "Guest %d"), (int)m_unGuestID);
    m_sName.Set(szName);
    m_sAvatarFile = GetAvatarFileName(pszAvatarURL);
    LoadAvatar(pszAvatarURL);
}

// --- the table ---

CMiniProfileManager::CMiniProfileManager(CWebRequestManager *pWebRequests) : m_pWebRequests(pWebRequests) {}

CMiniProfileManager::~CMiniProfileManager()
{
    for (int i = 0; i < m_mapAccounts.MaxElement(); ++i)
        if (m_mapAccounts.IsValidIndex(i))
            delete m_mapAccounts[i];
    for (int i = 0; i < m_mapGuests.MaxElement(); ++i)
        if (m_mapGuests.IsValidIndex(i))
            delete m_mapGuests[i];
    m_mapAccounts.Purge();
    m_mapGuests.Purge();
}

bool CMiniProfileManager::BFetch(CMiniProfile *pProfile, ECompletion eKind, const char *pszURL)
{
    if (!m_pWebRequests || !pszURL || !*pszURL)
        return false;
    Completion_t completion;
    auto *pGuest = dynamic_cast<CMiniProfileGuest *>(pProfile);
    completion.m_bGuest = pGuest != nullptr;
    completion.m_unID = pGuest ? pGuest->m_unGuestID : static_cast<CMiniProfileAccount *>(pProfile)->m_unAccountID;
    completion.m_eKind = eKind;
    completion.m_sURL.Set(pszURL);
    // Runs on the web-request thread: it only queues the answer. The owner releases the
    // outstanding requests before it destroys this table.
    return m_pWebRequests->BStart(pszURL, [this, completion](IWebRequest *pRequest) mutable {
        if (pRequest->GetState() != k_EWebRequestDone)
            return;
        CUtlBuffer &body = pRequest->GetResponseBody();
        int cub = body.TellPut();
        if (cub <= 0 || (size_t)cub > k_cubMaxDocument || ((const char *)body.Base())[0] == '<')
            return;
        completion.m_strBody.assign((const char *)body.Base(), (size_t)cub);
        std::lock_guard<std::mutex> lock(m_mutexCompletions);
        m_queueCompletions.push_back(std::move(completion));
    }, (uint32)k_cubMaxDocument);
}

void CMiniProfileManager::RunFrame()
{
    std::deque<Completion_t> queue;
    {
        std::lock_guard<std::mutex> lock(m_mutexCompletions);
        queue.swap(m_queueCompletions);
    }
    for (Completion_t &c : queue) {
        CMiniProfile *pProfile = FindProfile(c.m_bGuest, c.m_unID);
        if (!pProfile)
            continue;
        if (c.m_eKind == k_ECompletionProfile) {
            auto *pAccount = static_cast<CMiniProfileAccount *>(pProfile);
            BWriteCacheFile(pAccount->GetProfileCachePath().Get(), c.m_strBody.data(), c.m_strBody.size());
            pAccount->ApplyProfileDocument(c.m_strBody.data(), c.m_strBody.size());
        } else {
            if (!pProfile->m_sAvatarFile.IsEmpty())
                BWriteCacheFile(pProfile->GetAvatarCachePath().Get(), c.m_strBody.data(), c.m_strBody.size());
            CUtlBuffer buf;
            buf.Put(c.m_strBody.data(), (int)c.m_strBody.size());
            pProfile->m_bufAvatar.Swap(buf);
            pProfile->OnChanged();
        }
    }
}

CMiniProfile *CMiniProfileManager::FindProfile(bool bGuest, uint32 unID)
{
    if (bGuest) {
        int i = m_mapGuests.Find(unID);
        return i >= 0 ? m_mapGuests[i] : nullptr;
    }
    int i = m_mapAccounts.Find(unID);
    return i >= 0 ? m_mapAccounts[i] : nullptr;
}

void CMiniProfileManager::OnGroupUpdate(const CFarcastTogetherGroupUpdateMsg &update)
{
    const std::string &strProfile = update.miniprofile_location();
    const std::string &strAvatar = update.avatar_location();
    if (!BIsValidLocationURL(strProfile.c_str(), k_EMiniProfileLocationProfile)) {
        LogMessage("Invalid miniprofile location URL: %s\n", strProfile.c_str());
        return;
    }
    if (!BIsValidLocationURL(strAvatar.c_str(), k_EMiniProfileLocationAvatar)) {
        LogMessage("Invalid avatar location URL: %s\n", strAvatar.c_str());
        return;
    }
    for (const CFarcastTogetherGroupUpdateMsg_Player &player : update.players()) {
        uint32 unID = 0;
        bool bGuest = false;
        GetPlayerID(player, &unID, &bGuest);
        if (bGuest) {
            std::string strHash = HexLower(player.avatar_hash());
            std::string strURL = strAvatar;
            size_t nPercent = strAvatar.find('%');
            if (nPercent != std::string::npos) {
                std::string strPrefix = strAvatar.substr(0, nPercent);
                if (strcmp(strAvatar.c_str() + nPercent, "%s_full.jpg") == 0)
                    strURL = strPrefix + strHash + "_full.jpg";
                else
                    strURL = strPrefix + strHash.substr(0, 2) + "/" + strHash + "_full.jpg";
            }
            AddGuest(strURL.c_str(), unID);
        } else if (unID != 0) {
            AddAccount(strProfile.c_str(), unID);
        }
    }
}

void CMiniProfileManager::AddAccount(const char *pszLocation, uint32 unAccountID)
{
    if (m_mapAccounts.HasElement(unAccountID))
        return;
    auto *pProfile = new CMiniProfileAccount(this, m_pWebRequests, unAccountID);
    m_mapAccounts.Insert(unAccountID, pProfile);
    pProfile->LoadProfile(pszLocation);
}

void CMiniProfileManager::AddGuest(const char *pszAvatarURL, uint32 unGuestID)
{
    if (m_mapGuests.HasElement(unGuestID))
        return;
    auto *pProfile = new CMiniProfileGuest(this, m_pWebRequests, unGuestID);
    m_mapGuests.Insert(unGuestID, pProfile);
    pProfile->Init(pszAvatarURL);
}

void CMiniProfileManager::UpdateAccountChangeSerial(uint32 unAccountID)
{
    if (CMiniProfile *p = FindProfile(false, unAccountID))
        p->m_unChangeSerial = NextMiniProfileChangeSerial();
}

void CMiniProfileManager::UpdateGuestChangeSerial(uint32 unGuestID)
{
    if (CMiniProfile *p = FindProfile(true, unGuestID))
        p->m_unChangeSerial = NextMiniProfileChangeSerial();
}

uint32 CMiniProfileManager::GetAccountChangeSerial(uint32 unAccountID)
{
    CMiniProfile *p = FindProfile(false, unAccountID);
    return p ? p->m_unChangeSerial : 0;
}

uint32 CMiniProfileManager::GetGuestChangeSerial(uint32 unGuestID)
{
    CMiniProfile *p = FindProfile(true, unGuestID);
    return p ? p->m_unChangeSerial : 0;
}

const char *CMiniProfileManager::GetAccountPersonaName(uint32 unAccountID)
{
    CMiniProfile *p = FindProfile(false, unAccountID);
    return p ? p->m_sName.Get() : "";
}

const char *CMiniProfileManager::GetGuestPersonaName(uint32 unGuestID)
{
    CMiniProfile *p = FindProfile(true, unGuestID);
    return p ? p->m_sName.Get() : "";
}

static void CopyAvatar(CMiniProfile *p, CUtlBuffer &out)
{
    out.Clear();
    if (p && p->m_bufAvatar.TellPut() > 0)
        out.Put(p->m_bufAvatar.Base(), p->m_bufAvatar.TellPut());
    if (out.TellPut() == 0) {
        uint32 cub = 0;
        const uint8 *pDefault = GetDefaultAvatarJPEG(&cub);
        out.Put(pDefault, (int)cub);
    }
}

void CMiniProfileManager::GetAccountAvatar(uint32 unAccountID, CUtlBuffer &out)
{
    CopyAvatar(FindProfile(false, unAccountID), out);
}

void CMiniProfileManager::GetGuestAvatar(uint32 unGuestID, CUtlBuffer &out)
{
    CopyAvatar(FindProfile(true, unGuestID), out);
}

void CMiniProfileManager::GetPlayerID(const CFarcastTogetherGroupUpdateMsg_Player &player, uint32 *punID, bool *pbGuest)
{
    if (player.accountid() == 0 && player.guestid() != 0 && player.has_avatar_hash()) {
        *punID = player.guestid();
        *pbGuest = true;
    } else {
        *punID = player.accountid();
        *pbGuest = false;
    }
}

uint32 CMiniProfileManager::GetPlayerChangeSerial(const CFarcastTogetherGroupUpdateMsg_Player &player)
{
    uint32 unID;
    bool bGuest;
    GetPlayerID(player, &unID, &bGuest);
    return bGuest ? GetGuestChangeSerial(unID) : GetAccountChangeSerial(unID);
}

const char *CMiniProfileManager::GetPlayerPersonaName(const CFarcastTogetherGroupUpdateMsg_Player &player)
{
    uint32 unID;
    bool bGuest;
    GetPlayerID(player, &unID, &bGuest);
    return bGuest ? GetGuestPersonaName(unID) : GetAccountPersonaName(unID);
}

void CMiniProfileManager::GetPlayerAvatar(const CFarcastTogetherGroupUpdateMsg_Player &player, CUtlBuffer &out)
{
    uint32 unID;
    bool bGuest;
    GetPlayerID(player, &unID, &bGuest);
    if (bGuest)
        GetGuestAvatar(unID, out);
    else
        GetAccountAvatar(unID, out);
}
