// Shared-object loading with per-module reference counts, and the in-process registry of named
// interfaces.
#pragma once

#include "kbase/files.h"

class CUtlString;

typedef void *HMODULE_KL;
typedef void *(*CreateInterfaceFn)(const char *pszName, int *pReturnCode);
typedef void *(*InstantiateInterfaceFn)();

enum ELoadModuleFlags {
    LOAD_MODULE_NOLOAD = 0x01,
    LOAD_MODULE_OPTIONAL = 0x04,
    LOAD_MODULE_NEW_NAMESPACE = 0x08,
    LOAD_MODULE_QUIET = 0x10,
    // Only the absolute path or the executable's folder: never the dynamic loader's search path
    // (whose empty or "." entries would reach the current folder).
    LOAD_MODULE_NO_SEARCH_PATH = 0x20,
};

enum { IFACE_OK = 0, IFACE_FAILED = 1 };

struct InterfaceRegistration {
    InstantiateInterfaceFn m_CreateFn;
    const char *m_pName;
    InterfaceRegistration *m_pNext;
};
// Pushes a record at the front of the process-wide list (the record must outlive its use).
void RegisterInterface(InterfaceRegistration *pRecord);

// Loads a module. An absolute name is used as it is; a relative name is looked up in the folder
// of the running executable (never the current folder, where anyone could plant a library), and
// then by its last component through the dynamic loader's own search path (unless
// LOAD_MODULE_NO_SEARCH_PATH). ".so" is added to a name that holds none. Each load counts one
// reference (LOAD_MODULE_NOLOAD: a module already loaded is returned and not counted).
// Null when the name is null or empty or no try opened the module (with no executable folder
// known, only the search path is tried). Logged unless LOAD_MODULE_QUIET: "dlmopen PATH failed:
// REASON" for a file in the executable's folder that exists and does not load, and for the
// search-path try the same line, or "Failed to load optional module NAME" with
// LOAD_MODULE_OPTIONAL. After a failure dlerror still holds the open's own reason.
HMODULE_KL LoadModule(const char *pszName, int nFlags);
// Drops one reference (the module leaves the list at 0) and closes the loader's handle; null
// does nothing.
void UnloadModule(HMODULE_KL hModule);
// The symbol's address in the module (a null module searches the whole process); null when it
// is not found (dlerror tells why).
void *GetModuleProcAddress(HMODULE_KL hModule, const char *pszSymbol);
// Reference count of a module in the loaded-module list (0 when not listed); for tests.
int GetModuleRefCountForTesting(HMODULE_KL hModule);
// Every path LoadModule tried on its last call, in order, one a line; empty when its name was
// null or empty. For tests.
const char *GetLastModulePathsTriedForTesting();

// Where an installed program keeps its own modules: the folder the build's install puts them in
// (KL_INSTALL_MODULEDIR, PREFIX/lib/kelvolink by default), named relative to the executable's
// folder so that the installed tree can move as a whole. Sets sPath to the absolute path of the
// plain file name there and returns true; false (sPath empty) when the name is not a plain file
// name or the executable's path is unknown. Nothing is opened or checked.
bool BGetInstalledModulePath(const char *pszFileName, CUtlString &sPath);

// Makes the interface registered last under pszName (*pReturnCode IFACE_OK). Null, with
// *pReturnCode IFACE_FAILED, when no interface has that name or the name is null; null with
// IFACE_OK when the registered maker itself gave null.
void *CreateInterface(const char *pszName, int *pReturnCode);
// CreateInterface itself; never null.
CreateInterfaceFn GetInternalFactory();
// The module's exported "CreateInterface"; null for a null module or one that exports none.
CreateInterfaceFn GetModuleFactory(HMODULE_KL hModule);
// Loads the module (as LoadModule with no flags, logging alike) and makes the interface through
// its factory. False when the module does not load, has no factory or the factory gives null;
// the module is then unloaded again and neither output is written.
bool BCreateInterfaceFromModule(const char *pszModule, const char *pszInterface, HMODULE_KL *phModule, void **ppInterface);
// Whether the file loads as a shared object (it is unloaded again). False prints "DLOPEN
// Error:REASON" on stdout.
bool BCanLoadModule(const char *pszPath);
// The "CreateInterface" of the module at the path, which stays loaded for good (no reference is
// counted); null when it does not load or exports none. Nothing is logged.
CreateInterfaceFn GetFactoryFromPath(const char *pszPath);

// The full path of a loaded object whose file name is pszFileName; empty when none is loaded
// (and IsValid false, unlike a path of "").
CFilePath GetModulePath(const char *pszFileName);
// The file mapped at a load address, from /proc/self/maps (empty when none or missing).
void GetMappedFilePath(const void *pLoadAddress, CUtlString &sOut);
