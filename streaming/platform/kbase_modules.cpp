// Shared-object loading and named interfaces.
#include "kbase/modules.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kbase/dbg.h"
#include "kbase/sysinfo.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"
#include "tstdlib/strtools.h"

namespace {

struct LoadedModule {
    HMODULE_KL m_hModule;
    int32 m_nRefCount;
};

CUtlVector<LoadedModule> &LoadedModules()
{
    static CUtlVector<LoadedModule> s_modules;
    return s_modules;
}

// The install's module folder relative to the folder it puts the programs in (the build
// computes it from its install folders: "../lib/kelvolink" by default).
constexpr const char *k_pszInstalledModuleFolder = KL_INSTALLED_MODULE_FOLDER;

InterfaceRegistration *s_pInterfaceList = nullptr;
std::string s_lastPathsTried;

int FindModule(HMODULE_KL hModule)
{
    CUtlVector<LoadedModule> &list = LoadedModules();
    for (int i = 0; i < list.Count(); ++i)
        if (list[i].m_hModule == hModule)
            return i;
    return -1;
}

// The folder of the running executable without a trailing "/"; "." only when unknown.
std::string ExecutableFolder()
{
    char szExe[4096];
    if (!BGetExecutablePath(szExe, int(sizeof(szExe))))
        return std::string();
    V_StripFilename(szExe);
    return szExe;
}

void *TryOpen(Lmid_t lmid, const std::string &path, int nMode)
{
    if (!s_lastPathsTried.empty())
        s_lastPathsTried += '\n';
    s_lastPathsTried += path;
    return dlmopen(lmid, path.c_str(), nMode);
}

void LogOpenFailure(const std::string &path, int nFlags)
{
    if (nFlags & LOAD_MODULE_QUIET)
        return;
    if (V_IsAbsolutePath(path.c_str()) && BPathExists(path.c_str()) && !BIsDirectory(path.c_str())) {
        const char *pszError = dlerror();
        LogMessageInternal("dlmopen %s failed: %s\n", path.c_str(), pszError ? pszError : "");
    }
}

} // namespace

void RegisterInterface(InterfaceRegistration *pRecord)
{
    if (!pRecord)
        return;
    pRecord->m_pNext = s_pInterfaceList;
    s_pInterfaceList = pRecord;
}

HMODULE_KL LoadModule(const char *pszName, int nFlags)
{
    s_lastPathsTried.clear();
    if (!pszName || !*pszName)
        return nullptr;
    const char *pszSuffix = strstr(pszName, ".so") ? "" : ".so";

    std::string path;
    bool bHaveFolder = true;
    if (V_IsAbsolutePath(pszName)) {
        path = std::string(pszName) + pszSuffix;
    } else {
        std::string folder = ExecutableFolder();
        if (folder.empty())
            bHaveFolder = false; // never fall back to the current folder
        else
            path = folder + "/" + pszName + pszSuffix;
    }
    if (bHaveFolder) {
        std::vector<char> fixed(path.begin(), path.end());
        fixed.push_back('\0');
        V_FixSlashes(fixed.data(), '/');
        path = fixed.data();
    }

    Lmid_t lmid = (nFlags & LOAD_MODULE_NEW_NAMESPACE) ? LM_ID_NEWLM : LM_ID_BASE;
    int nMode = RTLD_NOW | ((nFlags & LOAD_MODULE_NOLOAD) ? RTLD_NOLOAD : 0);

    void *hModule = nullptr;
    if (bHaveFolder) {
        hModule = TryOpen(lmid, path, nMode);
        if (!hModule) {
            LogOpenFailure(path, nFlags);
            // The platform module extension is empty here, so the same path is tried again.
            hModule = TryOpen(lmid, path, nMode);
            if (!hModule)
                LogOpenFailure(path, nFlags);
        }
    }
    if (!hModule && !(nFlags & LOAD_MODULE_NO_SEARCH_PATH)) {
        // The last component alone, through the dynamic loader's own search path.
        const char *pszBase = V_UnqualifiedFileName(pszName);
        hModule = TryOpen(lmid, pszBase, nMode);
        if (!hModule) {
            const char *pszError = dlerror();
            if (nFlags & LOAD_MODULE_QUIET) {
            } else if (nFlags & LOAD_MODULE_OPTIONAL) {
                LogMessageInternal("Failed to load optional module %s\n", pszName);
            } else {
                LogMessageInternal("dlmopen %s failed: %s\n", pszBase, pszError ? pszError : "");
            }
        }
    }

    if (hModule && !(nFlags & LOAD_MODULE_NOLOAD)) {
        int i = FindModule(hModule);
        if (i >= 0)
            ++LoadedModules()[i].m_nRefCount;
        else
            LoadedModules().AddToTail(LoadedModule{hModule, 1});
    }

    // Only a loaded module is announced: after a failed open the loader's text (dlerror) stays the
    // open's own, for the caller to report, instead of the hook lookup's.
    typedef void (*GdbHook_t)(const char *);
    if (hModule)
        if (GdbHook_t pfnHook = reinterpret_cast<GdbHook_t>(dlsym(RTLD_DEFAULT, "WORKAROUND_GdbSymbolLoadHook")))
            pfnHook(path.c_str());
    return hModule;
}

void UnloadModule(HMODULE_KL hModule)
{
    if (!hModule)
        return;
    int i = FindModule(hModule);
    if (i >= 0) {
        CUtlVector<LoadedModule> &list = LoadedModules();
        if (--list[i].m_nRefCount <= 0) {
            list.Remove(i);
            if (list.Count() == 0)
                list.Purge();
        }
    }
    dlclose(hModule);
}

void *GetModuleProcAddress(HMODULE_KL hModule, const char *pszSymbol)
{
    return dlsym(hModule ? hModule : RTLD_DEFAULT, pszSymbol);
}

int GetModuleRefCountForTesting(HMODULE_KL hModule)
{
    int i = FindModule(hModule);
    return i >= 0 ? LoadedModules()[i].m_nRefCount : 0;
}

const char *GetLastModulePathsTriedForTesting()
{
    return s_lastPathsTried.c_str();
}

bool BGetInstalledModulePath(const char *pszFileName, CUtlString &sPath)
{
    sPath.Set("");
    if (!pszFileName || !*pszFileName || strchr(pszFileName, '/') || strcmp(pszFileName, ".") == 0 ||
        strcmp(pszFileName, "..") == 0)
        return false;
    const std::string folder = ExecutableFolder();
    if (folder.empty())
        return false;
    const std::string path = folder + "/" + k_pszInstalledModuleFolder + "/" + pszFileName;
    sPath.Set(path.c_str());
    return true;
}

void *CreateInterface(const char *pszName, int *pReturnCode)
{
    for (InterfaceRegistration *p = s_pInterfaceList; p; p = p->m_pNext) {
        if (pszName && strcmp(p->m_pName, pszName) == 0) {
            if (pReturnCode)
                *pReturnCode = IFACE_OK;
            return p->m_CreateFn();
        }
    }
    if (pReturnCode)
        *pReturnCode = IFACE_FAILED;
    return nullptr;
}

CreateInterfaceFn GetInternalFactory()
{
    return CreateInterface;
}

CreateInterfaceFn GetModuleFactory(HMODULE_KL hModule)
{
    if (!hModule)
        return nullptr;
    return reinterpret_cast<CreateInterfaceFn>(dlsym(hModule, "CreateInterface"));
}

bool BCreateInterfaceFromModule(const char *pszModule, const char *pszInterface, HMODULE_KL *phModule, void **ppInterface)
{
    HMODULE_KL hModule = LoadModule(pszModule, 0);
    if (!hModule)
        return false;
    CreateInterfaceFn pfnFactory = GetModuleFactory(hModule);
    void *pInterface = pfnFactory ? pfnFactory(pszInterface, nullptr) : nullptr;
    if (!pInterface) {
        UnloadModule(hModule);
        return false;
    }
    if (ppInterface)
        *ppInterface = pInterface;
    if (phModule)
        *phModule = hModule;
    return true;
}

bool BCanLoadModule(const char *pszPath)
{
    void *h = dlopen(pszPath, RTLD_NOW);
    if (!h) {
        const char *pszError = dlerror();
        printf("DLOPEN Error:%s\n", pszError ? pszError : "");
        return false;
    }
    dlclose(h);
    return true;
}

CreateInterfaceFn GetFactoryFromPath(const char *pszPath)
{
    void *h = dlopen(pszPath, RTLD_NOW);
    if (!h)
        return nullptr;
    return reinterpret_cast<CreateInterfaceFn>(dlsym(h, "CreateInterface"));
}

void GetMappedFilePath(const void *pLoadAddress, CUtlString &sOut)
{
    sOut.Set("");
    FILE *fp = fopen("/proc/self/maps", "r");
    if (!fp)
        return;
    static thread_local char s_szLine[16584];
    static thread_local char s_szPath[16384];
    uintptr_t addr = reinterpret_cast<uintptr_t>(pLoadAddress);
    while (fgets(s_szLine, sizeof(s_szLine), fp)) {
        unsigned long nStart = 0, nEnd = 0;
        if (sscanf(s_szLine, "%lx-%lx %*c%*c%*c%*c %*x %*x:%*x %*u %16383[^\n]", &nStart, &nEnd, s_szPath) != 3)
            continue;
        if (addr >= nStart && addr < nEnd) {
            if (BPathExists(s_szPath))
                sOut.Set(s_szPath);
            break;
        }
    }
    fclose(fp);
}

namespace {
struct ModuleSearch {
    const char *m_pszFileName;
    bool m_bFound;
    std::string m_path;
};

int FindObject(struct dl_phdr_info *pInfo, size_t, void *pData)
{
    ModuleSearch *pSearch = static_cast<ModuleSearch *>(pData);
    if (!pInfo->dlpi_name || !pInfo->dlpi_name[0])
        return 0;
    if (strcmp(V_UnqualifiedFileName(pInfo->dlpi_name), pSearch->m_pszFileName) != 0)
        return 0;
    pSearch->m_bFound = true;
    if (V_IsAbsolutePath(pInfo->dlpi_name)) {
        pSearch->m_path = pInfo->dlpi_name;
    } else {
        CUtlString mapped;
        GetMappedFilePath(reinterpret_cast<const void *>(pInfo->dlpi_addr), mapped);
        pSearch->m_path = mapped.Length() ? mapped.Get() : pInfo->dlpi_name;
    }
    return 1;
}
} // namespace

CFilePath GetModulePath(const char *pszFileName)
{
    ModuleSearch search{pszFileName ? pszFileName : "", false, std::string()};
    dl_iterate_phdr(FindObject, &search);
    // Not CFilePath(""): that is the current folder, which would pass for a found path.
    if (!search.m_bFound)
        return CFilePath();
    return CFilePath(search.m_path.c_str());
}
