// Shows the system facts, the preferences folder and the command line: prints what the machine
// and the process report, writes a file into the preferences folder and reads it back, and
// expands "@file" arguments. Its files stay in the build tree's demo-prefs folder unless the
// caller set XDG_DATA_HOME; --help only prints how to use it.
#include <cstdio>
#include <cstring>

#include "kbase/commandline.h"
#include "kbase/devicetype.h"
#include "kbase/files.h"
#include "kbase/sysinfo.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/player/processstartup.h"
#include "tools/common/demoprefs.h"

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--") == 0)
            break;
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            printf("usage: kldemo [arguments ...] [@file ...]\n"
                   "Prints the system facts, writes kldemo/note.txt into the preferences folder\n"
                   "(BUILD/demo-prefs/data/... unless XDG_DATA_HOME is set) and reads it back,\n"
                   "then prints the command line with @file arguments expanded.\n");
            return 0;
        }
    }
    if (!BKeepDemoFilesInTheBuildTree()) {
        fprintf(stderr, "kldemo: cannot find the build tree it runs from\n");
        return 1;
    }
    RunProcessStartup(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);

    const CPUInformation &cpu = GetCPUInfo();
    printf("processor:        %s, %s\n", cpu.m_szProcessorID, cpu.m_szProcessorBrand);
    printf("processors:       %d logical, %d physical\n", cpu.m_nLogicalProcessors, cpu.m_nPhysicalProcessors);
    printf("features:         %s%s%s%s%s%s%s\n", (cpu.m_nFeatures2 & k_nCPUFeature2MMX) ? "MMX " : "",
           (cpu.m_nFeatures1 & k_nCPUFeature1SSE) ? "SSE " : "", (cpu.m_nFeatures1 & k_nCPUFeature1SSE2) ? "SSE2 " : "",
           (cpu.m_nFeatures1 & k_nCPUFeature1SSE3) ? "SSE3 " : "", (cpu.m_nFeatures1 & k_nCPUFeature1SSE41) ? "SSE4.1 " : "",
           (cpu.m_nFeatures2 & k_nCPUFeature2SSE42) ? "SSE4.2 " : "", (cpu.m_nFeatures2 & k_nCPUFeature2AVX) ? "AVX" : "");
    int nOSType = GetOSType();
    printf("OS type:          %d (platform %d, %s)\n", nOSType, OSTypeToPlatformType(nOSType, BIs64BitOS()),
           BIs64BitOS() ? "64-bit" : "32-bit");
    printf("memory:           %d MiB\n", GetPhysicalMemoryMB());
    char szExe[4096];
    printf("executable:       %s\n", BGetExecutablePath(szExe, int(sizeof(szExe))) ? szExe : "(unknown)");
    printf("under paneo:      %s\n", BIsRunningUnderPaneo() ? "yes" : "no");
    printf("device type:      %u (variant %d)\n", GetGamingDeviceType(), GetGamingDeviceVariant());

    const char *pszPrefs = GetPrefPath();
    printf("preferences:      %s\n", pszPrefs);
    CUtlBuffer out;
    const char szNote[] = "written by kldemo";
    out.Put(szNote, int(strlen(szNote)));
    CUtlBuffer in;
    if (!BWriteFile(pszPrefs, "kldemo/note.txt", out) || !BReadFile(pszPrefs, "kldemo/note.txt", in)) {
        printf("could not write and read back %skldemo/note.txt\n", pszPrefs);
        return 1;
    }
    printf("read back:        \"%s\" (%d bytes)\n", static_cast<const char *>(in.Base()), in.TellPut());
    if (in.TellPut() != int(strlen(szNote)) || memcmp(in.Base(), szNote, strlen(szNote)) != 0)
        return 1;

    KelvoStdLib::CCommandLine *pCommandLine = GetCommandLineObject();
    printf("command line:     %s\n", pCommandLine->GetCommandLineString());
    pCommandLine->ExpandParameterFiles();
    printf("expanded:         %s\n", pCommandLine->GetCommandLineString());
    for (int i = 1; i < pCommandLine->GetParmCount(); ++i)
        printf("  argument %d:     %s\n", i, pCommandLine->GetParm(i));
    return 0;
}
