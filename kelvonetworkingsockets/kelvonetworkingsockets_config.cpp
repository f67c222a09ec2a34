// The configuration registry: one entry per value, the id-ordered table, value blocks and their
// inheritance, and the typed Set/Get/Info/Iterate operations with their conversions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelvonetworkingsockets/kelvonetworkingsockets_internal.h"

namespace KelvoNetworkingSocketsLib {

// Filled by the entries' constructors before main; emptied when the table is built.
static GlobalConfigValueEntry *s_pFirstRegisteredEntry = nullptr;
static bool s_bConfigValueTableInitted = false;
static std::vector<GlobalConfigValueEntry *> *s_pvecEntriesById = nullptr;
static std::vector<GlobalConfigValueEntry *> *s_pvecConnectionEntries = nullptr;
static ConfigScopeLookup s_configScopeLookup;

// A block used only to measure where each value sits in ConnectionConfig.
static ConnectionConfig &LayoutBlock()
{
    static ConnectionConfig s_block;
    return s_block;
}
#define KNL_BLOCK_OFFSET(name)                                                                  \
    int(reinterpret_cast<char *>(&LayoutBlock().name) - reinterpret_cast<char *>(&LayoutBlock()))

GlobalConfigValueEntry::GlobalConfigValueEntry(EKelvoNetworkingConfigValue eValue, const char *pszName,
                                               EKelvoNetworkingConfigDataType eDataType,
                                               EKelvoNetworkingConfigScope eScope, int cbOffsetOf,
                                               ConfigValueBase *pGlobal, double flMin, double flMax)
    : m_eValue(eValue), m_pszName(pszName), m_eDataType(eDataType), m_eScope(eScope), m_cbOffsetOf(cbOffsetOf),
      m_flMin(flMin), m_flMax(flMax), m_pGlobal(pGlobal)
{
    if (s_bConfigValueTableInitted)
        AssertMsg(false, "Attempt to register more config values after table is already initialized");
    m_pNextEntry = s_pFirstRegisteredEntry;
    s_pFirstRegisteredEntry = this;
    s_bConfigValueTableInitted = false;
}

namespace GlobalConfig {
#define KNL_CONFIG_INT32(scope, name, def, lo, hi) GlobalConfigValue<int32> name(def);
#define KNL_CONFIG_INT64(scope, name, def) GlobalConfigValue<int64> name(def);
#define KNL_CONFIG_FLOAT(scope, name, def, lo, hi) GlobalConfigValue<float> name(def);
#define KNL_CONFIG_STRING(scope, name, def) GlobalConfigValue<std::string> name(def);
#define KNL_CONFIG_PTR(scope, name) GlobalConfigValue<void *> name(nullptr);
#include "kelvonetworkingsockets/kelvonetworkingsockets_configtable.inc"
#undef KNL_CONFIG_INT32
#undef KNL_CONFIG_INT64
#undef KNL_CONFIG_FLOAT
#undef KNL_CONFIG_STRING
#undef KNL_CONFIG_PTR
} // namespace GlobalConfig

#define KNL_SCOPE_CONN k_EKelvoNetworkingConfigScope_Connection
#define KNL_SCOPE_GLOBAL k_EKelvoNetworkingConfigScope_Global
#define KNL_OFFSET_CONN(name) KNL_BLOCK_OFFSET(name)
#define KNL_OFFSET_GLOBAL(name) -1
#define KNL_ENTRY(scope, name, type, lo, hi)                                                         \
    static GlobalConfigValueEntry s_entry_##name(k_EKelvoNetworkingConfig_##name, #name, type, KNL_SCOPE_##scope, \
                                                 KNL_OFFSET_##scope(name), &GlobalConfig::name, lo, hi);
#define KNL_CONFIG_INT32(scope, name, def, lo, hi) KNL_ENTRY(scope, name, k_EKelvoNetworkingConfigType_Int32, lo, hi)
#define KNL_CONFIG_INT64(scope, name, def) KNL_ENTRY(scope, name, k_EKelvoNetworkingConfigType_Int64, 0, 0)
#define KNL_CONFIG_FLOAT(scope, name, def, lo, hi) KNL_ENTRY(scope, name, k_EKelvoNetworkingConfigType_Float, lo, hi)
#define KNL_CONFIG_STRING(scope, name, def) KNL_ENTRY(scope, name, k_EKelvoNetworkingConfigType_String, 0, 0)
#define KNL_CONFIG_PTR(scope, name) KNL_ENTRY(scope, name, k_EKelvoNetworkingConfigType_Ptr, 0, 0)
#include "kelvonetworkingsockets/kelvonetworkingsockets_configtable.inc"
#undef KNL_CONFIG_INT32
#undef KNL_CONFIG_INT64
#undef KNL_CONFIG_FLOAT
#undef KNL_CONFIG_STRING
#undef KNL_CONFIG_PTR

void EnsureConfigValueTableInitted()
{
    if (s_bConfigValueTableInitted)
        return;
    static std::vector<GlobalConfigValueEntry *> s_vecById, s_vecConnection;
    s_vecById.clear();
    s_vecConnection.clear();
    for (GlobalConfigValueEntry *p = s_pFirstRegisteredEntry; p; p = p->m_pNextEntry) {
        s_vecById.push_back(p);
        if (p->m_eScope == k_EKelvoNetworkingConfigScope_Connection)
            s_vecConnection.push_back(p);
    }
    std::sort(s_vecById.begin(), s_vecById.end(),
              [](const GlobalConfigValueEntry *a, const GlobalConfigValueEntry *b) { return a->m_eValue < b->m_eValue; });
    std::sort(s_vecConnection.begin(), s_vecConnection.end(),
              [](const GlobalConfigValueEntry *a, const GlobalConfigValueEntry *b) {
                  return a->m_cbOffsetOf < b->m_cbOffsetOf;
              });
    for (size_t i = 0; i < s_vecById.size(); ++i) {
        if (i > 0 && s_vecById[i]->m_eValue <= s_vecById[i - 1]->m_eValue)
            AssertMsg(false, "Registered duplicate config value %d", (int)s_vecById[i]->m_eValue);
        s_vecById[i]->m_pNextEntry = i + 1 < s_vecById.size() ? s_vecById[i + 1] : nullptr;
    }
    s_pvecEntriesById = &s_vecById;
    s_pvecConnectionEntries = &s_vecConnection;
    s_pFirstRegisteredEntry = nullptr;
    s_bConfigValueTableInitted = true;
}

GlobalConfigValueEntry *FindConfigValueEntry(int eValue)
{
    Assert(s_bConfigValueTableInitted);
    if (!s_pvecEntriesById)
        return nullptr;
    auto it = std::lower_bound(s_pvecEntriesById->begin(), s_pvecEntriesById->end(), eValue,
                               [](const GlobalConfigValueEntry *p, int v) { return p->m_eValue < v; });
    if (it == s_pvecEntriesById->end() || (*it)->m_eValue != eValue)
        return nullptr;
    return *it;
}

void InitConfigBlockInheritance(ConnectionConfig *pBlock, ConnectionConfig *pParent)
{
    Assert(s_bConfigValueTableInitted);
    if (!s_pvecConnectionEntries)
        return;
    for (GlobalConfigValueEntry *pEntry : *s_pvecConnectionEntries) {
        ConfigValueBase *pVal = pEntry->GetBlockValue(pBlock);
        pVal->m_pInherit = pParent ? pEntry->GetBlockValue(pParent) : pEntry->m_pGlobal;
    }
}

void SetConfigScopeLookup(const ConfigScopeLookup &lookup)
{
    s_configScopeLookup = lookup;
}

ConfigValueBase *GlobalConfigValueEntry::GetValuePtr(EKelvoNetworkingConfigScope eScope, intptr_t scopeObj,
                                                     ConnectionScopeLock *pConnectionLock) const
{
    if (eScope == k_EKelvoNetworkingConfigScope_Global)
        return m_pGlobal;
    if (m_eScope != k_EKelvoNetworkingConfigScope_Connection)
        return nullptr;
    ConnectionConfig *pBlock = nullptr;
    switch (eScope) {
    case k_EKelvoNetworkingConfigScope_Interface:
        if (s_configScopeLookup.m_pfnInterfaceConfig)
            pBlock = s_configScopeLookup.m_pfnInterfaceConfig(scopeObj);
        break;
    case k_EKelvoNetworkingConfigScope_ListenSocket:
        if (s_configScopeLookup.m_pfnListenSocketConfig)
            pBlock = s_configScopeLookup.m_pfnListenSocketConfig(scopeObj);
        break;
    case k_EKelvoNetworkingConfigScope_Connection:
        if (s_configScopeLookup.m_pfnConnectionConfig && pConnectionLock)
            pBlock = s_configScopeLookup.m_pfnConnectionConfig(scopeObj, pConnectionLock);
        break;
    default:
        break;
    }
    return pBlock ? GetBlockValue(pBlock) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------------------------

// Rounds a float argument for an integer entry: NaN refused, clamped in double (so the
// conversion is always defined), then floor(x + 0.5).
static bool BRoundFloatArg(float fl, double flLo, double flHi, double *pOut)
{
    if (std::isnan(fl))
        return false;
    double d = std::floor(std::clamp((double)fl, flLo, flHi) + 0.5);
    *pOut = std::clamp(d, flLo, flHi);
    return true;
}

// Largest doubles that convert to int64 without overflow.
constexpr double k_flInt64Lo = -9223372036854775808.0;
constexpr double k_flInt64Hi = 9223372036854774784.0;

static bool BConvertToInt64(EKelvoNetworkingConfigDataType eDataType, const void *pArg, int64 *pOut)
{
    switch (eDataType) {
    case k_EKelvoNetworkingConfigType_Int32:
        *pOut = *(const int32 *)pArg;
        return true;
    case k_EKelvoNetworkingConfigType_Int64:
        *pOut = *(const int64 *)pArg;
        return true;
    case k_EKelvoNetworkingConfigType_Float: {
        double d;
        if (!BRoundFloatArg(*(const float *)pArg, k_flInt64Lo, k_flInt64Hi, &d))
            return false;
        *pOut = (int64)d;
        return true;
    }
    case k_EKelvoNetworkingConfigType_String:
        return BParseStrictInt64(static_cast<const char *>(pArg), true, INT64_MIN, INT64_MAX, pOut);
    default:
        return false;
    }
}

static bool BConvertToInt32(EKelvoNetworkingConfigDataType eDataType, const void *pArg, int32 *pOut)
{
    int64 n;
    switch (eDataType) {
    case k_EKelvoNetworkingConfigType_Int32:
        *pOut = *(const int32 *)pArg;
        return true;
    case k_EKelvoNetworkingConfigType_Int64:
        n = *(const int64 *)pArg;
        if (n < INT32_MIN || n > INT32_MAX)
            return false;
        *pOut = (int32)n;
        return true;
    case k_EKelvoNetworkingConfigType_Float: {
        double d;
        if (!BRoundFloatArg(*(const float *)pArg, INT32_MIN, INT32_MAX, &d))
            return false;
        *pOut = (int32)d;
        return true;
    }
    case k_EKelvoNetworkingConfigType_String:
        if (!BParseStrictInt64(static_cast<const char *>(pArg), true, INT32_MIN, INT32_MAX, &n))
            return false;
        *pOut = (int32)n;
        return true;
    default:
        return false;
    }
}

// A float text: the whole text must be a number (no leading blanks), NaN refused.
static bool BParseStrictDouble(const char *psz, double *pOut)
{
    if (!psz || !*psz || isspace((unsigned char)*psz))
        return false;
    char *pEnd = nullptr;
    double d = strtod(psz, &pEnd);
    if (pEnd == psz || *pEnd != '\0' || std::isnan(d))
        return false;
    *pOut = d;
    return true;
}

static bool BConvertToDouble(EKelvoNetworkingConfigDataType eDataType, const void *pArg, double *pOut)
{
    switch (eDataType) {
    case k_EKelvoNetworkingConfigType_Int32:
        *pOut = *(const int32 *)pArg;
        return true;
    case k_EKelvoNetworkingConfigType_Int64:
        *pOut = (double)*(const int64 *)pArg;
        return true;
    case k_EKelvoNetworkingConfigType_Float:
        if (std::isnan(*(const float *)pArg))
            return false;
        *pOut = *(const float *)pArg;
        return true;
    case k_EKelvoNetworkingConfigType_String:
        return BParseStrictDouble(static_cast<const char *>(pArg), pOut);
    default:
        return false;
    }
}

static bool BConvertToString(EKelvoNetworkingConfigDataType eDataType, const void *pArg, std::string *pOut)
{
    char szTemp[64];
    switch (eDataType) {
    case k_EKelvoNetworkingConfigType_Int32:
        snprintf(szTemp, sizeof(szTemp), "%d", *(const int32 *)pArg);
        break;
    case k_EKelvoNetworkingConfigType_Int64:
        snprintf(szTemp, sizeof(szTemp), "%lld", (long long)*(const int64 *)pArg);
        break;
    case k_EKelvoNetworkingConfigType_Float:
        snprintf(szTemp, sizeof(szTemp), "%g", (double)*(const float *)pArg);
        break;
    case k_EKelvoNetworkingConfigType_String: {
        const char *psz = static_cast<const char *>(pArg);
        if (!psz)
            return false;
        *pOut = psz;
        return true;
    }
    default:
        return false;
    }
    *pOut = szTemp;
    return true;
}

// Stores the converted argument in pVal (an entry of pEntry's type). False: refused, unchanged.
static bool BSetValueFromArg(const GlobalConfigValueEntry *pEntry, ConfigValueBase *pVal,
                             EKelvoNetworkingConfigDataType eDataType, const void *pArg)
{
    switch (pEntry->m_eDataType) {
    case k_EKelvoNetworkingConfigType_Int32: {
        int32 n;
        if (!BConvertToInt32(eDataType, pArg, &n))
            return false;
        n = (int32)std::clamp((double)n, pEntry->m_flMin, pEntry->m_flMax);
        static_cast<ConfigValue<int32> *>(pVal)->Set(n);
        return true;
    }
    case k_EKelvoNetworkingConfigType_Int64: {
        int64 n;
        if (!BConvertToInt64(eDataType, pArg, &n))
            return false;
        static_cast<ConfigValue<int64> *>(pVal)->Set(n);
        return true;
    }
    case k_EKelvoNetworkingConfigType_Float: {
        double d;
        if (!BConvertToDouble(eDataType, pArg, &d))
            return false;
        static_cast<ConfigValue<float> *>(pVal)->Set((float)std::clamp(d, pEntry->m_flMin, pEntry->m_flMax));
        return true;
    }
    case k_EKelvoNetworkingConfigType_String: {
        std::string s;
        if (!BConvertToString(eDataType, pArg, &s))
            return false;
        static_cast<ConfigValue<std::string> *>(pVal)->Set(s);
        return true;
    }
    case k_EKelvoNetworkingConfigType_Ptr:
        if (eDataType != k_EKelvoNetworkingConfigType_Ptr)
            return false;
        static_cast<ConfigValue<void *> *>(pVal)->Set(*(void *const *)pArg);
        return true;
    }
    Assert(false);
    return false;
}

static void ResetGlobalValue(const GlobalConfigValueEntry *pEntry)
{
    ConfigValueBase *pGlobal = pEntry->m_pGlobal;
    Assert(pGlobal->m_pInherit == nullptr);
    Assert(pGlobal->IsSet());
    switch (pEntry->m_eDataType) {
    case k_EKelvoNetworkingConfigType_Int32:
        static_cast<GlobalConfigValue<int32> *>(pGlobal)->ResetToDefault();
        break;
    case k_EKelvoNetworkingConfigType_Int64:
        static_cast<GlobalConfigValue<int64> *>(pGlobal)->ResetToDefault();
        break;
    case k_EKelvoNetworkingConfigType_Float:
        static_cast<GlobalConfigValue<float> *>(pGlobal)->ResetToDefault();
        break;
    case k_EKelvoNetworkingConfigType_String:
        static_cast<GlobalConfigValue<std::string> *>(pGlobal)->ResetToDefault();
        break;
    case k_EKelvoNetworkingConfigType_Ptr:
        static_cast<GlobalConfigValue<void *> *>(pGlobal)->ResetToDefault();
        break;
    }
}

bool SetConfigValue(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigScope eScopeType, intptr_t scopeObj,
                    EKelvoNetworkingConfigDataType eDataType, const void *pArg)
{
    if (eValue == k_EKelvoNetworkingConfig_MTU_DataSize) {
        SpewWarning("MTU_DataSize is readonly");
        return false;
    }
    if (eValue == k_EKelvoNetworkingConfig_ConnectionUserData &&
        eScopeType == k_EKelvoNetworkingConfigScope_Connection) {
        // The message path's value: only the connection's own lock is taken.
        if (!pArg) {
            SpewError("Cannot clear connection user data\n");
            return false;
        }
        int64 nUserData;
        if (!BConvertToInt64(eDataType, pArg, &nUserData))
            return false;
        if (!s_configScopeLookup.m_pfnSetConnectionUserData)
            return false;
        return s_configScopeLookup.m_pfnSetConnectionUserData(scopeObj, nUserData);
    }

    GlobalConfigValueEntry *pEntry = FindConfigValueEntry(eValue);
    if (!pEntry)
        return false;
    KelvoNetworkingGlobalLock lock("SetConfigValue");
    ConnectionScopeLock connectionLock;
    ConfigValueBase *pVal = pEntry->GetValuePtr(eScopeType, scopeObj, &connectionLock);
    if (!pVal || pVal->IsLocked())
        return false;
    if (pArg)
        return BSetValueFromArg(pEntry, pVal, eDataType, pArg);

    if (eScopeType == k_EKelvoNetworkingConfigScope_Global) {
        ResetGlobalValue(pEntry);
        return true;
    }
    if (eScopeType == k_EKelvoNetworkingConfigScope_Connection &&
        eValue == k_EKelvoNetworkingConfig_ConnectionUserData) {
        SpewError("Cannot clear connection user data\n");
        return false;
    }
    Assert(pVal->m_pInherit);
    pVal->Unset();
    return true;
}

// Writes a fixed-size value (cbNeed bytes).
static EKelvoNetworkingConfigResult ReturnFixed(const void *pData, size_t cbNeed, void *pResult, size_t *cbResult,
                                                EKelvoNetworkingConfigResult eOK)
{
    EKelvoNetworkingConfigResult eResult = eOK;
    if (pResult && *cbResult >= cbNeed)
        memcpy(pResult, pData, cbNeed);
    else
        eResult = k_EKelvoNetworkingConfigResult_BufferTooSmall;
    *cbResult = cbNeed;
    return eResult;
}

EKelvoNetworkingConfigResult GetConfigValue(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigScope eScopeType,
                                            intptr_t scopeObj, EKelvoNetworkingConfigDataType *pOutDataType,
                                            void *pResult, size_t *cbResult)
{
    if (!cbResult)
        return k_EKelvoNetworkingConfigResult_BadValue;
    KelvoNetworkingGlobalLock lock("GetConfigValue");

    if (eValue == k_EKelvoNetworkingConfig_MTU_DataSize) {
        int32 nPacketSize = 0;
        size_t cbPacketSize = sizeof(nPacketSize);
        EKelvoNetworkingConfigResult r = GetConfigValue(k_EKelvoNetworkingConfig_MTU_PacketSize, eScopeType, scopeObj,
                                                        nullptr, &nPacketSize, &cbPacketSize);
        if (r < 0)
            return r;
        int32 nDataSize = nPacketSize - 100;
        if (nDataSize < 0)
            nDataSize = 0;
        if (pResult && *cbResult >= sizeof(int32)) {
            memcpy(pResult, &nDataSize, sizeof(int32));
            *cbResult = sizeof(int32);
            return r;
        }
        *cbResult = sizeof(int32);
        return k_EKelvoNetworkingConfigResult_BufferTooSmall;
    }

    GlobalConfigValueEntry *pEntry = FindConfigValueEntry(eValue);
    if (!pEntry)
        return k_EKelvoNetworkingConfigResult_BadValue;
    if (pOutDataType)
        *pOutDataType = pEntry->m_eDataType;

    ConnectionScopeLock connectionLock;
    const ConfigValueBase *pVal = pEntry->GetValuePtr(eScopeType, scopeObj, &connectionLock);
    if (!pVal) {
        *cbResult = 0;
        return k_EKelvoNetworkingConfigResult_BadScopeObject;
    }
    EKelvoNetworkingConfigResult eOK =
        pVal->IsSet() ? k_EKelvoNetworkingConfigResult_OK : k_EKelvoNetworkingConfigResult_OKInherited;
    while (!pVal->IsSet()) {
        Assert(pVal->m_pInherit);
        if (!pVal->m_pInherit)
            return k_EKelvoNetworkingConfigResult_BadValue;
        pVal = pVal->m_pInherit;
    }

    switch (pEntry->m_eDataType) {
    case k_EKelvoNetworkingConfigType_Int32:
        return ReturnFixed(&static_cast<const ConfigValue<int32> *>(pVal)->m_data, 4, pResult, cbResult, eOK);
    case k_EKelvoNetworkingConfigType_Float:
        return ReturnFixed(&static_cast<const ConfigValue<float> *>(pVal)->m_data, 4, pResult, cbResult, eOK);
    case k_EKelvoNetworkingConfigType_Int64:
        return ReturnFixed(&static_cast<const ConfigValue<int64> *>(pVal)->m_data, 8, pResult, cbResult, eOK);
    case k_EKelvoNetworkingConfigType_Ptr:
        return ReturnFixed(&static_cast<const ConfigValue<void *> *>(pVal)->m_data, 8, pResult, cbResult, eOK);
    case k_EKelvoNetworkingConfigType_String: {
        const std::string &s = static_cast<const ConfigValue<std::string> *>(pVal)->m_data;
        size_t cbNeed = s.size() + 1;
        if (!pResult || *cbResult < cbNeed) {
            *cbResult = cbNeed;
            return k_EKelvoNetworkingConfigResult_BufferTooSmall;
        }
        memcpy(pResult, s.c_str(), cbNeed);
        *cbResult = cbNeed;
        return eOK;
    }
    }
    Assert(false);
    return k_EKelvoNetworkingConfigResult_BadValue;
}

const char *GetConfigValueInfo(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigDataType *pOutDataType,
                               EKelvoNetworkingConfigScope *pOutScope)
{
    const GlobalConfigValueEntry *pEntry = FindConfigValueEntry(eValue);
    if (!pEntry)
        return nullptr;
    if (pOutDataType)
        *pOutDataType = pEntry->m_eDataType;
    if (pOutScope)
        *pOutScope = pEntry->m_eScope;
    return pEntry->m_pszName;
}

EKelvoNetworkingConfigValue IterateConfigValues(EKelvoNetworkingConfigValue eCurrent, bool bEnumerateDevVars)
{
    const GlobalConfigValueEntry *pEntry;
    if (eCurrent == k_EKelvoNetworkingConfig_Invalid) {
        pEntry = s_pvecEntriesById && !s_pvecEntriesById->empty() ? s_pvecEntriesById->front() : nullptr;
    } else {
        pEntry = FindConfigValueEntry(eCurrent);
        if (!pEntry)
            return k_EKelvoNetworkingConfig_Invalid;
        pEntry = pEntry->m_pNextEntry;
    }
    for (; pEntry; pEntry = pEntry->m_pNextEntry) {
        if (pEntry->m_eDataType == k_EKelvoNetworkingConfigType_Ptr)
            continue;
        switch (pEntry->m_eValue) {
        case k_EKelvoNetworkingConfig_SymmetricConnect:
        case k_EKelvoNetworkingConfig_LocalVirtualPort:
        case k_EKelvoNetworkingConfig_ConnectionUserData:
            continue;
        case k_EKelvoNetworkingConfig_IP_AllowWithoutAuth:
        case k_EKelvoNetworkingConfig_Unencrypted:
        case k_EKelvoNetworkingConfig_QRNClient_FakeClusterPing:
            if (!bEnumerateDevVars)
                continue;
            break;
        default:
            break;
        }
        return pEntry->m_eValue;
    }
    return k_EKelvoNetworkingConfig_Invalid;
}

} // namespace KelvoNetworkingSocketsLib
