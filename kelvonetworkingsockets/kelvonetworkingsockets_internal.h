// The networking library's internal header: the global lock, named locks and their scope
// holder, the local clock, the library log, the configuration registry and value blocks, and
// the hooks through which the connection layer plugs into the service loop. Everything here is
// in namespace KelvoNetworkingSocketsLib and not part of the library's public interfaces.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <mutex>
#include <string>

#include "kbase/dbg.h"
#include "kelvonetworkingsockets/kelvonetworkingtypes.h"

namespace KelvoNetworkingSocketsLib {

// ---------------------------------------------------------------------------------------------
// Locks
// ---------------------------------------------------------------------------------------------

// A statically allocated lock with a name used only in diagnostics. M is std::mutex,
// std::recursive_mutex or std::recursive_timed_mutex. Mutex failures throw std::system_error.
template <typename M> struct NamedLock
{
    explicit NamedLock(const char *pszName) : m_pszName(pszName) {}
    NamedLock(const NamedLock &) = delete;
    NamedLock &operator=(const NamedLock &) = delete;

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    // True when the lock was free (or, recursive, already ours) and is now held; never waits.
    bool try_lock() { return m_mutex.try_lock(); }
    // Waits at most msTimeout ms against the steady clock; 0 tries once. Plain mutexes can only
    // try once, whatever the time-out. False: the time ran out and nothing is held.
    bool try_lock_for_ms(int msTimeout);

    const char *const m_pszName;
    M m_mutex;
};

using NamedPlainLock = NamedLock<std::mutex>;
using NamedRecursiveLock = NamedLock<std::recursive_mutex>;

// The lock every connection owns (and the shared "connection" lock of pipe pairs).
struct ConnectionLock : NamedRecursiveLock
{
    ConnectionLock() : NamedRecursiveLock("connection") {}
};

// Holds at most one lock of type L; releases it when it goes. Taking a second lock while one is
// held reports that and releases the first.
template <typename L> class ScopeLock
{
public:
    ScopeLock() = default;
    explicit ScopeLock(L &lock, const char *pszTag = nullptr) { Lock(lock, pszTag); }
    ~ScopeLock() { Unlock(); }
    ScopeLock(const ScopeLock &) = delete;
    ScopeLock &operator=(const ScopeLock &) = delete;

    void Lock(L &lock, const char *pszTag = nullptr)
    {
        if (m_pLock) {
            AssertMsg(false, "Scopelock already holding %s, while locking %s!  tag=%s", m_pLock->m_pszName,
                      lock.m_pszName, pszTag ? pszTag : "???");
            Unlock();
        }
        lock.lock();
        m_pLock = &lock;
    }
    // True when taken within msTimeout ms (see NamedLock::try_lock_for_ms).
    bool TryLock(L &lock, int msTimeout, const char *pszTag = nullptr)
    {
        if (m_pLock) {
            AssertMsg(false, "Scopelock already holding %s, while trylock %s!  tag=%s", m_pLock->m_pszName,
                      lock.m_pszName, pszTag ? pszTag : "???");
            Unlock();
        }
        if (!lock.try_lock_for_ms(msTimeout))
            return false;
        m_pLock = &lock;
        return true;
    }
    void Unlock()
    {
        if (m_pLock) {
            m_pLock->unlock();
            m_pLock = nullptr;
        }
    }
    // Whether a lock is held (GetHeldLock names it; null when none).
    bool BHoldsLock() const { return m_pLock != nullptr; }
    L *GetHeldLock() const { return m_pLock; }
    // Hands the held lock to the caller, who must unlock it.
    L *Abandon()
    {
        L *p = m_pLock;
        m_pLock = nullptr;
        return p;
    }

private:
    L *m_pLock = nullptr;
};

using ConnectionScopeLock = ScopeLock<ConnectionLock>;

// The mutex of the global lock, for code that must name it (lock order checks, benchmarks).
extern NamedLock<std::recursive_timed_mutex> g_lockGlobal;

// The process-wide recursive timed lock under which the library does most of its work. The tag
// names the caller and is not recorded.
struct KelvoNetworkingGlobalLock
{
    // Blocks until held; recursive. Mutex failures throw std::system_error.
    static void Lock(const char *) { g_lockGlobal.m_mutex.lock(); }
    // Waits at most msTimeout ms on the steady clock; 0 succeeds only when the lock is free or
    // already held by this thread. False: not taken, nothing changed.
    static bool TryLock(const char *pszTag, int msTimeout);
    static void Unlock() { g_lockGlobal.m_mutex.unlock(); }

    KelvoNetworkingGlobalLock() = default;
    explicit KelvoNetworkingGlobalLock(const char *pszTag) { Lock(pszTag); m_bHeld = true; }
    ~KelvoNetworkingGlobalLock()
    {
        if (m_bHeld)
            Unlock();
    }
    KelvoNetworkingGlobalLock(const KelvoNetworkingGlobalLock &) = delete;
    KelvoNetworkingGlobalLock &operator=(const KelvoNetworkingGlobalLock &) = delete;

private:
    bool m_bHeld = false;
};

// The service thread reports a wait for the global lock at or above this many microseconds
// (initially 50,000).
void SetLockWaitWarningThreshold(int64 usecThreshold);
int64 GetLockWaitWarningThreshold();

// ---------------------------------------------------------------------------------------------
// Local clock
// ---------------------------------------------------------------------------------------------

// Microseconds on the library's clock: the kbase boot clock (through the test-clock seam) plus
// an offset that starts at 3e12. Never lower than a value already returned to any thread; while
// the low-level support is referenced a forward step above 1.1 s is cut to exactly 1.1 s.
// Any thread, no lock, no allocation; never fails.
int64 GetLocalTimestampUsec();

constexpr int64 k_nMillion = 1000000;
constexpr int64 k_usecLocalClockMaxStep = 1100000;

// Reference count of the low-level support (0 = not initialised); BLowLevelSupportInitted:
// whether it is above 0.
extern std::atomic<int> s_nLowLevelSupportRefCount;
inline bool BLowLevelSupportInitted() { return s_nLowLevelSupportRefCount.load(std::memory_order_acquire) > 0; }

// ---------------------------------------------------------------------------------------------
// Library log
// ---------------------------------------------------------------------------------------------

enum ESpewLevel
{
    k_ESpewLevel_None = 0,
    k_ESpewLevel_Bug = 1,
    k_ESpewLevel_Error = 2,
    k_ESpewLevel_Important = 3,
    k_ESpewLevel_Warning = 4,
    k_ESpewLevel_Msg = 5,
    k_ESpewLevel_Verbose = 6,
    k_ESpewLevel_Debug = 7,
    k_ESpewLevel_Everything = 8,
};

// The global output level: a message at level N is produced only when N <= this. Read
// without a lock; callers test it before formatting.
extern std::atomic<int> g_nSpewOutputLevel;
// Whether a message at nLevel would be produced now.
inline bool BSpewLevelEnabled(int nLevel) { return nLevel <= g_nSpewOutputLevel.load(std::memory_order_relaxed); }

// The output handler: (level, format flag, source file or null, line, message or format, args).
typedef void (*FSpewHandler)(int nLevel, bool bFormat, const char *pszFile, int nLine, const char *pszMsg,
                             va_list ap);

// Hands a message to the current handler (callers test the level first).
void SpewAtLevel(int nLevel, const char *pszFormat, ...) KBASE_PRINTF_FORMAT(2, 3);
void SpewAtLevelV(int nLevel, const char *pszFormat, va_list ap);
// Formats into 2048 bytes (cut), strips trailing white space, writes "%8.3f %s\n" to the log
// file when its level allows (levels below 3 flushed at once), then calls the application's
// function without any lock. Any thread.
void DefaultSpewHandler(int nLevel, bool bFormat, const char *pszFile, int nLine, const char *pszMsg, va_list ap);
// Reads KELVONETWORKINGSOCKETS_LOG_LEVEL / _LOG_FILE once per opening, opens the file, and
// recomputes the global output level. A file that cannot be opened means no file.
void OpenLogFile();
// Closes the file and forgets the levels and the application's function.
void CloseLogFile();
// Flushes the file when lines were written since the last flush.
void FlushLogFile();
// Level <= 0 or a null function removes the application's function; then OpenLogFile.
void InternalSetDebugOutputFunction(int nLevel, FKelvoNetworkingSocketsDebugOutput pfnFunc);
// Replaces the handler and the global output level (nothing in the library calls it).
void SetSpewHandler(int nLevel, FSpewHandler pfnHandler);

#define KNL_SPEW(lvl, ...)                                                                   \
    do {                                                                                     \
        if (::KelvoNetworkingSocketsLib::BSpewLevelEnabled(lvl))                             \
            ::KelvoNetworkingSocketsLib::SpewAtLevel((lvl), __VA_ARGS__);                    \
    } while (0)
#define SpewBug(...) KNL_SPEW(::KelvoNetworkingSocketsLib::k_ESpewLevel_Bug, __VA_ARGS__)
#define SpewError(...) KNL_SPEW(::KelvoNetworkingSocketsLib::k_ESpewLevel_Error, __VA_ARGS__)
#define SpewImportant(...) KNL_SPEW(::KelvoNetworkingSocketsLib::k_ESpewLevel_Important, __VA_ARGS__)
#define SpewWarning(...) KNL_SPEW(::KelvoNetworkingSocketsLib::k_ESpewLevel_Warning, __VA_ARGS__)
#define SpewMsg(...) KNL_SPEW(::KelvoNetworkingSocketsLib::k_ESpewLevel_Msg, __VA_ARGS__)
#define SpewVerbose(...) KNL_SPEW(::KelvoNetworkingSocketsLib::k_ESpewLevel_Verbose, __VA_ARGS__)
#define SpewDebug(...) KNL_SPEW(::KelvoNetworkingSocketsLib::k_ESpewLevel_Debug, __VA_ARGS__)

// ---------------------------------------------------------------------------------------------
// Configuration values
// ---------------------------------------------------------------------------------------------

// The part of a value that does not depend on its type: parent link and state.
struct ConfigValueBase
{
    enum EState
    {
        kENotSet = 0,
        kESet = 1,
        kELocked = 2,
    };

    // The parent value of the same id; null only for a global value.
    ConfigValueBase *m_pInherit = nullptr;
    int32 m_eState = kENotSet;

    // Whether the value is set in this block (set or locked); false: it inherits.
    bool IsSet() const { return m_eState > kENotSet; }
    // Whether the value may no longer change (Set asserts then).
    bool IsLocked() const { return m_eState == kELocked; }
    void Lock() { m_eState = kELocked; }
    void Unset() { m_eState = kENotSet; }
};

template <typename T> struct ConfigValue : ConfigValueBase
{
    T m_data{};

    // The effective value: follows m_pInherit while not set. A chain in which nothing is set (a
    // fault) is asserted and gives the last value's stored data.
    const T &Get() const
    {
        const ConfigValueBase *p = this;
        while (!p->IsSet() && p->m_pInherit)
            p = p->m_pInherit;
        Assert(p->IsSet());
        return static_cast<const ConfigValue<T> *>(p)->m_data;
    }
    void Set(const T &value)
    {
        Assert(!IsLocked());
        m_data = value;
        m_eState = kESet;
    }
};

// A global value: starts set, to its default.
template <typename T> struct GlobalConfigValue : ConfigValue<T>
{
    explicit GlobalConfigValue(const T &def) : m_defaultValue(def)
    {
        this->m_data = def;
        this->m_eState = ConfigValueBase::kESet;
    }
    void ResetToDefault()
    {
        this->m_data = m_defaultValue;
        this->m_eState = ConfigValueBase::kESet;
    }
    T m_defaultValue;
};

// Every connection-scoped value, in block order. Every sockets interface object, listen socket
// and connection owns one as m_connectionConfig.
struct ConnectionConfig
{
    ConfigValue<int32> TimeoutInitial;
    ConfigValue<int32> TimeoutConnected;
    ConfigValue<int32> SendBufferSize;
    ConfigValue<int32> RecvBufferSize;
    ConfigValue<int32> RecvBufferMessages;
    ConfigValue<int32> RecvMaxMessageSize;
    ConfigValue<int32> RecvMaxSegmentsPerPacket;
    ConfigValue<int32> SendRateMin;
    ConfigValue<int32> SendRateMax;
    ConfigValue<int32> MTU_PacketSize;
    ConfigValue<int32> NagleTime;
    ConfigValue<int32> IP_AllowWithoutAuth;
    ConfigValue<int32> IPLocalHost_AllowWithoutAuth;
    ConfigValue<int32> Unencrypted;
    ConfigValue<int32> SymmetricConnect;
    ConfigValue<int32> LocalVirtualPort;
    ConfigValue<int64> ConnectionUserData;
    ConfigValue<int32> SendTimeSincePreviousPacket;
    ConfigValue<int32> LogLevel_AckRTT;
    ConfigValue<int32> LogLevel_PacketDecode;
    ConfigValue<int32> LogLevel_Message;
    ConfigValue<int32> LogLevel_PacketGaps;
    ConfigValue<int32> LogLevel_P2PRendezvous;
    ConfigValue<void *> Callback_ConnectionStatusChanged;
    ConfigValue<std::string> P2P_STUN_ServerList;
    ConfigValue<int32> P2P_Transport_ICE_Enable;
    ConfigValue<int32> P2P_Transport_ICE_Penalty;
    ConfigValue<std::string> P2P_TURN_ServerList;
    ConfigValue<std::string> P2P_TURN_UserList;
    ConfigValue<std::string> P2P_TURN_PassList;
    ConfigValue<int32> P2P_Transport_ICE_Implementation;
    ConfigValue<std::string> QRNClient_DevTicket;
    ConfigValue<int32> P2P_Transport_QRN_Penalty;
};

// The global values: the connection-scoped ones (the parents of every block) and the global-only
// ones, named after their entries.
namespace GlobalConfig {
#define KNL_DECLARE_GLOBAL(type, name) extern GlobalConfigValue<type> name;
#define KNL_CONFIG_INT32(scope, name, def, lo, hi) KNL_DECLARE_GLOBAL(int32, name)
#define KNL_CONFIG_INT64(scope, name, def) KNL_DECLARE_GLOBAL(int64, name)
#define KNL_CONFIG_FLOAT(scope, name, def, lo, hi) KNL_DECLARE_GLOBAL(float, name)
#define KNL_CONFIG_STRING(scope, name, def) KNL_DECLARE_GLOBAL(std::string, name)
#define KNL_CONFIG_PTR(scope, name) KNL_DECLARE_GLOBAL(void *, name)
#include "kelvonetworkingsockets/kelvonetworkingsockets_configtable.inc"
#undef KNL_CONFIG_INT32
#undef KNL_CONFIG_INT64
#undef KNL_CONFIG_FLOAT
#undef KNL_CONFIG_STRING
#undef KNL_CONFIG_PTR
#undef KNL_DECLARE_GLOBAL
} // namespace GlobalConfig

// One registered value: id, name, type, registered scope (1 global only, 4 connection scoped),
// position in ConnectionConfig, range of Int32 and Float values, and its global value.
struct GlobalConfigValueEntry
{
    GlobalConfigValueEntry(EKelvoNetworkingConfigValue eValue, const char *pszName,
                           EKelvoNetworkingConfigDataType eDataType, EKelvoNetworkingConfigScope eScope,
                           int cbOffsetOf, ConfigValueBase *pGlobal, double flMin, double flMax);

    const EKelvoNetworkingConfigValue m_eValue;
    const char *const m_pszName;
    const EKelvoNetworkingConfigDataType m_eDataType;
    const EKelvoNetworkingConfigScope m_eScope;
    const int m_cbOffsetOf; // -1 for global-only values
    GlobalConfigValueEntry *m_pNextEntry = nullptr;
    const double m_flMin, m_flMax; // used for Int32 and Float
    ConfigValueBase *const m_pGlobal;

    // The value of this entry in the place named by (scope, scope object); null when there is
    // none. For scope 4 the connection's lock is left held in *pConnectionLock.
    ConfigValueBase *GetValuePtr(EKelvoNetworkingConfigScope eScope, intptr_t scopeObj,
                                 ConnectionScopeLock *pConnectionLock) const;
    ConfigValueBase *GetBlockValue(ConnectionConfig *pBlock) const
    {
        return reinterpret_cast<ConfigValueBase *>(reinterpret_cast<char *>(pBlock) + m_cbOffsetOf);
    }
};

// Sorts the registered entries into the id table the first time (the utilities object's first
// construction calls it). Later calls do nothing.
void EnsureConfigValueTableInitted();
// The entry or null.
GlobalConfigValueEntry *FindConfigValueEntry(int eValue);
// Every connection-scoped value of pBlock inherits from pParent's (or from the global value
// when pParent is null).
void InitConfigBlockInheritance(ConnectionConfig *pBlock, ConnectionConfig *pParent);

// How scope objects name their blocks; filled by the sockets interface layer (each may be null,
// which makes that scope answer "no such object").
struct ConfigScopeLookup
{
    // Scope 2: the scope object is an interface object.
    ConnectionConfig *(*m_pfnInterfaceConfig)(intptr_t scopeObj) = nullptr;
    // Scope 3: a listen-socket handle. Called with the global lock held.
    ConnectionConfig *(*m_pfnListenSocketConfig)(intptr_t hListenSocket) = nullptr;
    // Scope 4: a connection handle; the connection's lock stays held in *pLock on success.
    ConnectionConfig *(*m_pfnConnectionConfig)(intptr_t hConn, ConnectionScopeLock *pLock) = nullptr;
    // ConnectionUserData at scope 4 (no global lock): false for an unknown handle.
    bool (*m_pfnSetConnectionUserData)(intptr_t hConn, int64 nUserData) = nullptr;
};
void SetConfigScopeLookup(const ConfigScopeLookup &lookup);

// The configuration API of the utilities object (see EKelvoNetworkingConfigResult).
// SetConfigValue: false when the id is unknown or read-only, the place or value refused, or
// the value locked; the value is then unchanged. A null pArg resets the value.
bool SetConfigValue(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigScope eScopeType, intptr_t scopeObj,
                    EKelvoNetworkingConfigDataType eDataType, const void *pArg);
EKelvoNetworkingConfigResult GetConfigValue(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigScope eScopeType,
                                            intptr_t scopeObj, EKelvoNetworkingConfigDataType *pOutDataType,
                                            void *pResult, size_t *cbResult);
const char *GetConfigValueInfo(EKelvoNetworkingConfigValue eValue, EKelvoNetworkingConfigDataType *pOutDataType,
                               EKelvoNetworkingConfigScope *pOutScope);
EKelvoNetworkingConfigValue IterateConfigValues(EKelvoNetworkingConfigValue eCurrent, bool bEnumerateDevVars);

// Strict number texts of outside input: optional '-' (when bAllowSign), then decimal digits to
// the end of the text, the value within [nMin, nMax]. False for anything else.
bool BParseStrictInt64(const char *psz, bool bAllowSign, int64 nMin, int64 nMax, int64 *pnOut);

// ---------------------------------------------------------------------------------------------
// Small shared functions
// ---------------------------------------------------------------------------------------------

// A tab before the first character and after every CR or LF followed by a character that is
// no line end; empty for a null or empty text.
std::string IndentText(const char *pszText);
// MurmurHash3 x86 32-bit with seed 0: the hash of the library's hash maps.
uint32 MurmurHash3_x86_32(const void *pData, size_t cbData);
// The availability's text; "???" for an unknown value, after a failed assertion.
const char *GetAvailabilityString(EKelvoNetworkingAvailability a);

// ---------------------------------------------------------------------------------------------
// Hooks the connection layer fills
// ---------------------------------------------------------------------------------------------

// Deletes the connections queued for deferred deletion. Called by every service iteration and
// by the last low-level release, with the global lock held. Null until connections exist.
extern void (*g_pfnProcessDeferredDeletes)();
// Makes a message object with a payload buffer of cbSize bytes (the utilities object's
// AllocateMessage). Null until message objects exist.
extern KelvoNetworkingMessage_t *(*g_pfnAllocateMessage)(int cbSize);

} // namespace KelvoNetworkingSocketsLib
