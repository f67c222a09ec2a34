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
// LOAD_MODULE_NO_SEARCH_PATH).
HMODULE_KL LoadModule(const char *pszName, int nFlags);
void UnloadModule(HMODULE_KL hModule);
void *GetModuleProcAddress(HMODULE_KL hModule, const char *pszSymbol);
// Reference count of a module in the loaded-module list (0 when not listed); for tests.
int GetModuleRefCountForTesting(HMODULE_KL hModule);
// Every path LoadModule tried on its last call, in order; for tests.
const char *GetLastModulePathsTriedForTesting();

// Where an installed program keeps its own modules: the folder the build's install puts them in
// (KL_INSTALL_MODULEDIR, PREFIX/lib/kelvolink by default), named relative to the executable's
// folder so that the installed tree can move as a whole. Sets sPath to the absolute path of the
// plain file name there and returns true; false (sPath empty) when the name is not a plain file
// name or the executable's path is unknown. Nothing is opened or checked.
bool BGetInstalledModulePath(const char *pszFileName, CUtlString &sPath);

void *CreateInterface(const char *pszName, int *pReturnCode);
CreateInterfaceFn GetInternalFactory();
CreateInterfaceFn GetModuleFactory(HMODULE_KL hModule);
bool BCreateInterfaceFromModule(const char *pszModule, const char *pszInterface, HMODULE_KL *phModule, void **ppInterface);
bool BCanLoadModule(const char *pszPath);
CreateInterfaceFn GetFactoryFromPath(const char *pszPath);

CFilePath GetModulePath(const char *pszFileName);
// The file mapped at a load address, from /proc/self/maps (empty when none or missing).
void GetMappedFilePath(const void *pLoadAddress, CUtlString &sOut);
