// The process-wide client objects (create, find, destroy), the universe, realm, application id
// and root-key setters, the module loader of the library's optional modules, and the program's concrete
// sockets and utils classes.
#include "kelvonetworkingsockets/clientlib/api/kelvodatagram_client.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "common/web/webrequest.h"
#include "kbase/modules.h"
#include "kutil/utlstring.h"
#include "kelvonetworkingsockets/kelvonetworkingsockets_certstore.h"
#include "tstdlib/strtools.h"

namespace KelvoNetworkingSocketsLib {

namespace {
CKelvoNetworkingSocketsQRN *s_pClientSockets = nullptr;
CKelvoNetworkingSocketsQRN *s_pGameServerSockets = nullptr;
// Read without the lock by CreateKelvoNetworkingUtils, written under it.
std::atomic<CKelvoNetworkingUtilsQRN *> s_pUtils{ nullptr };

constexpr size_t k_cbConfigURLBuffer = 256;
char s_szNetworkConfigURL[k_cbConfigURLBuffer] = {};

// Creates a sockets object into *ppSlot once. See KelvoDatagramClient_Init.
bool BInitSocketsSlot(CKelvoNetworkingSocketsQRN **ppSlot, bool bGameServer, const char *pszTwice, char *errMsg)
{
    if (*ppSlot) {
        snprintf(errMsg, 1024, "%s", pszTwice);
        return true;
    }
    *ppSlot = CreateKelvoNetworkingSocketsStreamingClient(bGameServer, errMsg);
    return *ppSlot != nullptr;
}

// Destroys *ppSlot if set, then the utils object when no initialised sockets object remains.
void KillSocketsSlot(CKelvoNetworkingSocketsQRN **ppSlot)
{
    if (*ppSlot) {
        (*ppSlot)->Destroy();
        *ppSlot = nullptr;
    }
    CKelvoNetworkingUtilsQRN *pUtils = s_pUtils.load();
    if (pUtils && !GetInitializedKelvoNetworkingSockets()) {
        s_pUtils.store(nullptr);
        delete pUtils;
    }
}
} // namespace

bool KelvoDatagramClient_Init(char *errMsg)
{
    KelvoNetworkingGlobalLock lock("KelvoDatagramClient_Init");
    return BInitSocketsSlot(&s_pClientSockets, false, "KelvoDatagram_InitClient called more than once.", errMsg);
}

void KelvoDatagramClient_Kill()
{
    KelvoNetworkingGlobalLock lock("KelvoDatagramClient_Kill");
    KillSocketsSlot(&s_pClientSockets);
}

bool KelvoDatagramServer_Init(char *errMsg)
{
    KelvoNetworkingGlobalLock lock("KelvoDatagramServer_Init");
    return BInitSocketsSlot(&s_pGameServerSockets, true, "KelvoDatagramServer_Init called more than once.", errMsg);
}

void KelvoDatagramServer_Kill()
{
    KelvoNetworkingGlobalLock lock("KelvoDatagramServer_Kill");
    KillSocketsSlot(&s_pGameServerSockets);
}

CKelvoNetworkingUtilsQRN *CreateKelvoNetworkingUtils()
{
    if (CKelvoNetworkingUtilsQRN *p = s_pUtils.load())
        return p;
    KelvoNetworkingGlobalLock lock("CreateKelvoNetworkingUtils");
    if (!s_pUtils.load())
        s_pUtils.store(NewKelvoNetworkingUtilsStreamingClient());
    return s_pUtils.load();
}

CKelvoNetworkingUtilsQRN *GetKelvoNetworkingUtils() { return CreateKelvoNetworkingUtils(); }

CKelvoNetworkingSocketsQRN *GetKelvoNetworkingSocketsClient()
{
    KelvoNetworkingGlobalLock lock("GetKelvoNetworkingSocketsClient");
    return s_pClientSockets;
}

CKelvoNetworkingSocketsQRN *GetKelvoNetworkingSocketsGameServer()
{
    KelvoNetworkingGlobalLock lock("GetKelvoNetworkingSocketsGameServer");
    return s_pGameServerSockets;
}

CKelvoNetworkingSocketsQRN *GetInitializedKelvoNetworkingSockets()
{
    KelvoNetworkingGlobalLock lock("GetInitializedKelvoNetworkingSockets");
    if (s_pClientSockets && s_pClientSockets->BHaveLowLevelRef())
        return s_pClientSockets;
    if (s_pGameServerSockets && s_pGameServerSockets->BHaveLowLevelRef())
        return s_pGameServerSockets;
    return nullptr;
}

void SetAppID(uint32 nAppID)
{
    KelvoNetworkingGlobalLock lock("SetAppID");
    CKelvoNetworkingUtilsQRN *pUtils = CreateKelvoNetworkingUtils();
    AssertMsg(pUtils->GetAppID() == 0 || pUtils->GetAppID() == nAppID, "m_nAppID == 0 || m_nAppID == nAppID");
    pUtils->SetApplicationID(nAppID);
}

void SetUniverseAndRealm(bool bChinaRealm, int nUniverse)
{
    KelvoNetworkingGlobalLock lock("SetUniverseAndRealm");
    if (g_nPlatformUniverse != 0 && g_nPlatformUniverse != nUniverse)
        AssertMsg(false, "Universe changing %d -> %d?", g_nPlatformUniverse, nUniverse);
    g_nPlatformUniverse = nUniverse;
    const int nRealm = bChinaRealm ? 2 : 1;
    if (bChinaRealm)
        g_bChinaRealmRequested = true;
    if (g_nPlatformRealm != 0 && g_nPlatformRealm != nRealm)
        AssertMsg(false, "Realm changing %d -> %d?", g_nPlatformRealm, nRealm);
    g_nPlatformRealm = nRealm;
}

void KelvoDatagram_SetEnvVar(const char *pszName, const char *pszValue)
{
    KelvoNetworkingGlobalLock lock("KelvoDatagram_SetEnvVar");
    SetEnvVarOverride(pszName, pszValue);
}

void KelvoDatagram_SetRootKeyText(const char *pszOpenSSHText)
{
    KelvoNetworkingGlobalLock lock("KelvoDatagram_SetRootKeyText");
    CertStore_SetHardcodedRootKey(pszOpenSSHText);
}

void *KelvoNetworkingMessages_LibV2()
{
    AssertMsg(false, "Library compiled without IKelvoNetworkingMessages support");
    return nullptr;
}

void *KelvoGameServerNetworkingMessages_LibV2()
{
    AssertMsg(false, "Library compiled without IKelvoNetworkingMessages support");
    return nullptr;
}

bool KelvoDatagram_SetNetworkConfig(const void *pData, size_t cbData, char *errMsg)
{
    KelvoNetworkingGlobalLock lock("KelvoDatagram_SetNetworkConfig");
    return SetNetworkConfig(pData, cbData, errMsg);
}

const char *KelvoDatagram_GetNetworkConfigURL()
{
    KelvoNetworkingGlobalLock lock("KelvoDatagram_GetNetworkConfigURL");
    if (!s_szNetworkConfigURL[0])
        BuildNetworkConfigURL(CreateKelvoNetworkingUtils()->GetAppID(), s_szNetworkConfigURL, sizeof(s_szNetworkConfigURL), false);
    return s_szNetworkConfigURL;
}

void *LoadLibraryModuleExport(const char *pszModule, const char *pszExport, HMODULE_KL *phModule)
{
    if (phModule)
        *phModule = nullptr;
    if (!pszModule || !*pszModule || !pszExport)
        return nullptr;
    // A relative name must be a plain file name: no folder of its own, so it stays in the
    // executable's folder.
    if (!V_IsAbsolutePath(pszModule) && strchr(pszModule, '/'))
        return nullptr;
    HMODULE_KL hModule = LoadModule(pszModule, LOAD_MODULE_QUIET | LOAD_MODULE_NO_SEARCH_PATH);
    if (!hModule)
        return nullptr;
    void *pfn = GetModuleProcAddress(hModule, pszExport);
    if (!pfn) {
        UnloadModule(hModule);
        return nullptr;
    }
    if (phModule)
        *phModule = hModule;
    return pfn;
}

void *LoadProgramModuleExport(const char *pszModule, const char *pszExport, HMODULE_KL *phModule)
{
    if (void *pfn = LoadLibraryModuleExport(pszModule, pszExport, phModule))
        return pfn;
    CUtlString sInstalled;
    if (!pszModule || V_IsAbsolutePath(pszModule) || !BGetInstalledModulePath(pszModule, sInstalled))
        return nullptr;
    return LoadLibraryModuleExport(sInstalled.Get(), pszExport, phModule);
}

// ---------------------------------------------------------------------------------------------
// The program's classes
// ---------------------------------------------------------------------------------------------

CKelvoNetworkingUtilsStreamingClient::CKelvoNetworkingUtilsStreamingClient()
{
    m_nAppID = k_nStreamingClientAppID;
}

CQRNHTTPRequest *CKelvoNetworkingUtilsStreamingClient::CreateHTTPRequest(const char *pszURL)
{
    return new CQRNHTTPRequest_StreamingClient(pszURL);
}

CKelvoNetworkingSocketsStreamingClient::CKelvoNetworkingSocketsStreamingClient(CKelvoNetworkingUtilsQRN *pUtils)
    : CKelvoNetworkingSocketsQRN(pUtils, false)
{
}

bool CKelvoNetworkingSocketsStreamingClient::BInit(char *errMsg)
{
    if (!BInitLowLevelAndRegister(errMsg))
        return false;
    if (!m_bHaveWebRef) {
        m_bHaveWebRef = true;
        CCURLRequestManager::GlobalAddRef();
    }
    return true;
}

void CKelvoNetworkingSocketsStreamingClient::ResetIdentityState()
{
    KelvoNetworkingIPAddr addr;
    addr.SetIPv6LocalHost(0);
    m_identity.SetIPAddr(addr);
}

void CKelvoNetworkingSocketsStreamingClient::FreeResources()
{
    CKelvoNetworkingSocketsQRN::FreeResources();
    if (m_bHaveWebRef) {
        m_bHaveWebRef = false;
        CCURLRequestManager::GlobalRelease();
    }
}

CKelvoNetworkingUtilsStreamingClient *NewKelvoNetworkingUtilsStreamingClient()
{
    return new CKelvoNetworkingUtilsStreamingClient;
}

CKelvoNetworkingSocketsQRN *CreateKelvoNetworkingSocketsStreamingClient(bool bGameServer, char *errMsg)
{
    AssertMsg(!bGameServer, "!bGameServer");
    auto *pSockets = new CKelvoNetworkingSocketsStreamingClient(CreateKelvoNetworkingUtils());
    if (!pSockets->BInit(errMsg)) {
        pSockets->Destroy();
        return nullptr;
    }
    return pSockets;
}

} // namespace KelvoNetworkingSocketsLib
