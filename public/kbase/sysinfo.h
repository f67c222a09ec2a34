// Facts about the machine and the process: processor, operating system, memory, executable path
// and environment predicates. The process helpers (spawning, waiting, exit codes) are in
// kbase/process.h, included here for the callers that reach them through this header.
//
// Every query degrades to a default rather than failing: "Unknown" texts, counts of 1, the
// operating-system code k_eOSTypeLinuxUnknown, memory 0, platform number 0.
#pragma once

#include <sys/types.h>

#include "kbase/ktypes.h"
#include "kbase/process.h"

// ---------------------------------------------------------------------------------------------
// Processor

// Bits of CPUInformation::m_nFeatures1.
enum {
    k_nCPUFeature1Always = 1 << 0,
    k_nCPUFeature1SSE = 1 << 3,
    k_nCPUFeature1SSE2 = 1 << 4,
    k_nCPUFeature1SSE3 = 1 << 5,
    k_nCPUFeature1SSE41 = 1 << 7,
};
// Bits of CPUInformation::m_nFeatures2 (bit 2 is always clear).
enum {
    k_nCPUFeature2SSE42 = 1 << 0,
    k_nCPUFeature2MMX = 1 << 3,
    k_nCPUFeature2AVX = 1 << 6,
};

// One process-wide record, filled on the first GetCPUInfo call.
struct CPUInformation {
    int32 m_Size;                 // 56 once filled
    uint8 m_nFeatures1;
    uint8 m_nFeatures2;
    uint8 m_nLogicalProcessors;   // "processor" lines of /proc/cpuinfo (8-bit, wraps)
    uint8 m_nPhysicalProcessors;  // distinct core ids x distinct physical ids, else the logical count
    int64 m_Speed;                // Hz; always 0
    const char *m_szProcessorID;    // vendor (process-wide 13-byte buffer)
    const char *m_szProcessorBrand; // model name (process-wide 48-byte buffer)
    uint64 m_nReserved1;
    uint64 m_nReserved2;
};

// Never fails: without /proc/cpuinfo both processor counts are 1 (after a failed assertion);
// the feature bits come from SDL. The first call logs as GetProcessorModelName does.
const CPUInformation &GetCPUInfo();
// Vendor text from /proc/cpuinfo "vendor_id", else processor identification leaf 0, else
// "Generic_x86", then "Unknown". Never null, never empty.
const char *GetProcessorVendor();
// Model text from /proc/cpuinfo "model name", else the processor brand string, else "Unknown"
// (never null, never empty). Each call logs "Hardware: %s".
const char *GetProcessorModelName();

// ---------------------------------------------------------------------------------------------
// Operating system

// Operating-system type codes of Linux kernels (the platform's values).
enum {
    k_eOSTypeLinuxUnknown = -203, // kernels from 4 on, 3.0, 3.1, unreadable or odd text
    k_eOSTypeLinux22 = -202,
    k_eOSTypeLinux24 = -201,
    k_eOSTypeLinux26 = -200,
    k_eOSTypeLinux32 = -199,      // 3.2 to 3.4
    k_eOSTypeLinux35 = -198,
    k_eOSTypeLinux36 = -197,      // 3.6 to 3.9
    k_eOSTypeLinux310 = -196,     // 3.10 and later 3.x
    k_eOSTypeUnknown = -1,
};

// The code of the running kernel, from the first line of /proc/version (cached once read). Never
// fails: k_eOSTypeLinuxUnknown for an unexpected line, and without caching when the file cannot
// be opened.
int GetOSType();
// The code for the first line of a /proc/version text; k_eOSTypeLinuxUnknown for a null,
// short or unexpected line.
int OSTypeFromKernelVersionLine(const char *pszLine);
// Whether nCurrent is nWanted or a later version of the same family (codes at or above 0, and
// the negative families -2 ... -102, -103 ... -203, -401 ... -500, -501 ... -600); -300, -700
// and -675 match only themselves, -1 (unknown) matches everything, and false for any other code
// or a different family.
bool BIsOSVersionAtLeast(int nCurrent, int nWanted);
// As BIsOSVersionAtLeast for the running kernel's code.
bool BIsRunningOSVersionAtLeast(int nWanted);
// The small platform number: Linux 3 (64-bit) or 6; Windows 1 or 2; macOS 4; 0 for unknown codes.
int OSTypeToPlatformType(int nOSType, bool b64Bit);
// Whether uname's machine begins with "x86_64" or "aarch64" (cached); false when uname fails.
bool BIs64BitOS();
// "MemTotal:" of /proc/meminfo in MiB, capped at 131072; 0 when missing.
int GetPhysicalMemoryMB();

// ---------------------------------------------------------------------------------------------
// Process and environment

// readlink of /proc/self/exe into at most nSize - 1 bytes, NUL-terminated; false (and an empty
// buffer) on failure, and false without touching the buffer when it is null or nSize is below
// 1. A longer path is cut to fit, and that is still true.
bool BGetExecutablePath(char *pszBuffer, int nSize);
bool BGetExecutablePath(char *pszBuffer, uint32 nSize);

// Whether PANEO_WAYLAND_DISPLAY is set and not empty (asked once).
bool BIsRunningUnderPaneo();
// Platform predicates of device classes this system never runs on; each is always false (never
// fails). A device with a fixed special display:
bool BIsSpecialDisplayPlatform();
// The two device classes the gaming device type is taken from before the operating system
// (EGamingDeviceType 541 and 320 when true).
bool BIsFirstPlatformClassDevice();
bool BIsSecondPlatformClassDevice();
// A third such class, which nothing here asks about.
bool BIsThirdPlatformClassDevice();


// ---------------------------------------------------------------------------------------------
// Test seams

// Reads /proc and /sys facts below pszRoot instead of "/" (nullptr: the real files) and forgets
// every cached answer (processor, OS, 64-bit, paneo, device type).
void SetSystemFactsRootForTesting(const char *pszRoot);
