// CMiniProfileManager: the display name and avatar of every player of a shared session, per
// account or guest id. The host's group update names the players and two URL templates (an
// account's profile document, a guest's avatar image); the table fetches them through the
// web-request manager and keeps two caches in the preferences folder:
//   profiles/profile_<account>.json   the profile document as served
//   avatars/<first two>/<file>        the avatar image as served
// The overlays poll a change serial per player each frame and re-read name and avatar when it
// moved. Fetches complete on the web-request thread; their results are queued and applied on the
// main thread (RunFrame), so readers never see a name or avatar being replaced under them.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "kbase/ktypes.h"
#include "kutil/utlbuffer.h"
#include "kutil/utlhashmap.h"
#include "kutil/utlstring.h"

class CFarcastTogetherGroupUpdateMsg;
class CFarcastTogetherGroupUpdateMsg_Player;
class CMiniProfileManager;
class CWebRequestManager;

// The kinds of template BIsValidLocationURL checks.
enum EMiniProfileLocation {
    k_EMiniProfileLocationProfile = 0, // "...%u/json", filled with an account id
    k_EMiniProfileLocationAvatar = 1,  // "...%s_full.jpg" or "...%.2s/%s_full.jpg", filled with a hash
};

// The trusted hosts of profile and avatar templates: a setting (tests add their own server).
// A host matches a listed domain when it equals it or ends with "." and it, ignoring case.
void SetMiniProfileTrustedHosts(const char *const *ppszHosts, int nHosts);
void AddMiniProfileTrustedHost(const char *pszHost);
void ResetMiniProfileTrustedHosts();
// True when the URL's host equals pszDomain or ends with "." + pszDomain (ASCII case ignored).
// False for a null or empty domain and a URL without a host.
bool BURLHasDomain(const char *pszURL, const char *pszDomain);
// Whether a location template from the host may be used: its host is trusted and its
// placeholder, if any, is exactly the one of its kind ("%u/json"; "%s_full.jpg" or
// "%.2s/%s_full.jpg"). False for null, an untrusted host or any other placeholder.
bool BIsValidLocationURL(const char *pszURL, int eKind);
// The cache file name of an avatar URL: its last segment cut at "?" or "#"; empty (do not cache)
// unless it is made of letters, digits, ".", "_" and "-" only, does not start with "." and has at
// most 200 characters.
CUtlString GetAvatarFileName(const char *pszURL);

// The built-in default avatar: a 184x184 baseline JPEG, its size into *pcub; never null.
const uint8 *GetDefaultAvatarJPEG(uint32 *pcub);

// A new value of the process-wide change counter (starts at 1; each value is handed out once,
// from any thread). Never 0, which means "never changed".
uint32 NextMiniProfileChangeSerial();

class CMiniProfile {
public:
    CMiniProfile(CMiniProfileManager *pManager, CWebRequestManager *pWebRequests)
        : m_pManager(pManager), m_pWebRequests(pWebRequests)
    {
    }
    virtual ~CMiniProfile() {}
    virtual void OnChanged() = 0;

    // Cache first, else a fetch.
    void LoadAvatar(const char *pszURL);
    // The avatar's file under the preferences folder ("avatars/xx/name"); never fails (a path
    // over 1023 characters is cut).
    CUtlString GetAvatarCachePath() const;

    CMiniProfileManager *m_pManager;
    CWebRequestManager *m_pWebRequests;
    uint32 m_unChangeSerial = 0;
    CUtlString m_sName;
    CUtlString m_sAvatarFile;
    CUtlBuffer m_bufAvatar;
};

class CMiniProfileAccount : public CMiniProfile {
public:
    CMiniProfileAccount(CMiniProfileManager *pManager, CWebRequestManager *pWebRequests, uint32 unAccountID)
        : CMiniProfile(pManager, pWebRequests), m_unAccountID(unAccountID)
    {
    }
    void OnChanged() override;
    void LoadProfile(const char *pszLocation);
    void LoadCachedProfile();
    // Takes the name and avatar of a profile document (as fetched, or the cached file's text).
    void ApplyProfileDocument(const char *pchText, size_t cchText);
    // "profiles/profile_<id>.json" under the preferences folder; never fails (cut as above).
    CUtlString GetProfileCachePath() const;

    uint32 m_unAccountID;
};

class CMiniProfileGuest : public CMiniProfile {
public:
    CMiniProfileGuest(CMiniProfileManager *pManager, CWebRequestManager *pWebRequests, uint32 unGuestID)
        : CMiniProfile(pManager, pWebRequests), m_unGuestID(unGuestID)
    {
    }
    void OnChanged() override;
    void Init(const char *pszAvatarURL);

    uint32 m_unGuestID;
};

class CMiniProfileManager {
public:
    explicit CMiniProfileManager(CWebRequestManager *pWebRequests);
    ~CMiniProfileManager();
    CMiniProfileManager(const CMiniProfileManager &) = delete;
    CMiniProfileManager &operator=(const CMiniProfileManager &) = delete;

    void OnGroupUpdate(const CFarcastTogetherGroupUpdateMsg &update);
    // Main thread, once per frame: applies the fetches that completed since the last call.
    void RunFrame();

    // A profile's change serial (0 when it was never added) and persona name ("" when unknown,
    // never null).
    uint32 GetAccountChangeSerial(uint32 unAccountID);
    uint32 GetGuestChangeSerial(uint32 unGuestID);
    const char *GetAccountPersonaName(uint32 unAccountID);
    const char *GetGuestPersonaName(uint32 unGuestID);
    void GetAccountAvatar(uint32 unAccountID, CUtlBuffer &out);
    void GetGuestAvatar(uint32 unGuestID, CUtlBuffer &out);

    static void GetPlayerID(const CFarcastTogetherGroupUpdateMsg_Player &player, uint32 *punID, bool *pbGuest);
    // As the account or guest versions for the player's id: 0 and "" when unknown.
    uint32 GetPlayerChangeSerial(const CFarcastTogetherGroupUpdateMsg_Player &player);
    const char *GetPlayerPersonaName(const CFarcastTogetherGroupUpdateMsg_Player &player);
    void GetPlayerAvatar(const CFarcastTogetherGroupUpdateMsg_Player &player, CUtlBuffer &out);

    void UpdateAccountChangeSerial(uint32 unAccountID);
    void UpdateGuestChangeSerial(uint32 unGuestID);
    void AddAccount(const char *pszLocation, uint32 unAccountID);
    void AddGuest(const char *pszAvatarURL, uint32 unGuestID);

    // Profiles known; 0 when none.
    int GetAccountCount() const { return m_mapAccounts.Count(); }
    int GetGuestCount() const { return m_mapGuests.Count(); }

    // --- used by the profiles: fetches and their hand-over to the main thread ---
    enum ECompletion { k_ECompletionProfile, k_ECompletionAvatar };
    // Starts a GET whose successful body (done, non-empty, not starting with "<") is queued for
    // the main thread. False when the request could not start.
    bool BFetch(CMiniProfile *pProfile, ECompletion eKind, const char *pszURL);

private:
    struct Completion_t {
        bool m_bGuest = false;
        uint32 m_unID = 0;
        ECompletion m_eKind = k_ECompletionProfile;
        CUtlString m_sURL;
        std::string m_strBody;
    };
    // Null when no profile of that kind and id was added.
    CMiniProfile *FindProfile(bool bGuest, uint32 unID);

    CWebRequestManager *m_pWebRequests;
    CUtlHashMap<uint32, CMiniProfileAccount *> m_mapAccounts;
    CUtlHashMap<uint32, CMiniProfileGuest *> m_mapGuests;
    // Filled on the web-request thread, drained on the main thread.
    std::mutex m_mutexCompletions;
    std::deque<Completion_t> m_queueCompletions;
};
