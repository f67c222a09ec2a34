// The kbase command-line store.
#include "kbase/commandline.h"

#include <cstdlib>
#include <cstring>

#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "kutil/utlssostring.h"
#include "tstdlib/strsplit.h"
#include "tstdlib/strtools.h"

namespace {

KelvoStdLib::CCommandLine *s_pProcessStore = nullptr;
int s_nSavedArgc = 0;
char **s_ppSavedArgv = nullptr;

char *CopyArg(const char *psz)
{
    // An empty argument is stored as null and read back as an empty text.
    if (!psz || !*psz)
        return nullptr;
    return strdup(psz);
}

void AppendQuoted(CUtlSSOString &text, const char *pszArg)
{
    V_AppendCommandLineArg(text, pszArg ? pszArg : "", false);
}

} // namespace

namespace KelvoStdLib {

CCommandLine::CCommandLine()
{
    s_pProcessStore = this;
}

CCommandLine::~CCommandLine()
{
    if (s_pProcessStore == this)
        s_pProcessStore = nullptr;
    m_listCommandLineOption.Purge();
    FreeParms();
}

CCommandLine *CCommandLine::GetProcessStore()
{
    return s_pProcessStore;
}

void CCommandLine::FreeParms()
{
    for (int i = 0; i < m_vecParms.Count(); ++i)
        free(m_vecParms[i]);
    m_vecParms.Purge();
    m_sCommandLine.Set(nullptr);
}

void CCommandLine::RebuildText()
{
    CUtlSSOString text;
    for (int i = 0; i < m_vecParms.Count(); ++i)
        AppendQuoted(text, m_vecParms[i]);
    m_sCommandLine.Set(text.Get());
}

void CCommandLine::InitFromArgs(int argc, char **argv)
{
    FreeParms();
    for (int i = 0; i < argc; ++i)
        m_vecParms.AddToTail(CopyArg(argv ? argv[i] : nullptr));
    RebuildText();
    m_bInitialized = true;
    m_bParameterFilesExpanded = false;
}

void CCommandLine::ExpandParameterFiles()
{
    AssertMsg(m_bInitialized, "m_bInitialized");
    if (m_bParameterFilesExpanded || m_vecParms.Count() == 0)
        return;
    m_bParameterFilesExpanded = true;

    CUtlVector<char *> vecNew;
    CUtlSSOString text;
    bool bReadAny = false;
    vecNew.AddToTail(CopyArg(m_vecParms[0]));
    AppendQuoted(text, m_vecParms[0]);
    for (int i = 1; i < m_vecParms.Count(); ++i) {
        const char *pszArg = m_vecParms[i] ? m_vecParms[i] : "";
        if (pszArg[0] == '@') {
            CUtlBuffer buf(0, 0, CUtlBuffer::TEXT_BUFFER);
            if (BReadFileKbase(pszArg + 1, buf, true)) {
                bReadAny = true;
                char *pszContents = buf.TellPut() > 0 ? static_cast<char *>(buf.Base()) : nullptr;
                const char *pszText = pszContents ? pszContents : "";
                if (pszContents) {
                    V_ReplaceChar(pszContents, '\r', ' ');
                    V_ReplaceChar(pszContents, '\n', ' ');
                }
                // The file's words go into the text as they stand, after one space.
                text.Append(" ");
                text.Append(pszText);
                CUtlVector<CUtlString> args;
                V_SplitCommandLinePosix(pszText, args);
                for (int k = 0; k < args.Count(); ++k)
                    vecNew.AddToTail(CopyArg(args[k].Get()));
                continue;
            }
            LogMessageInternal("Parameter file '%s' not found, skipping...\n", pszArg + 1);
        }
        vecNew.AddToTail(CopyArg(pszArg));
        AppendQuoted(text, pszArg);
    }
    if (!bReadAny) {
        for (int i = 0; i < vecNew.Count(); ++i)
            free(vecNew[i]);
        return;
    }
    for (int i = 0; i < m_vecParms.Count(); ++i)
        free(m_vecParms[i]);
    m_vecParms.Purge();
    for (int i = 0; i < vecNew.Count(); ++i)
        m_vecParms.AddToTail(vecNew[i]);
    m_sCommandLine.Set(text.Get());
}

const char *CCommandLine::GetCommandLineString() const
{
    return m_sCommandLine.Get();
}

const char *CCommandLine::OptionNameOrNull(CommandLineHandle_t hOption) const
{
    const char *pszName = GetOptionNameForHandle(hOption);
    return (pszName && *pszName) ? pszName : nullptr;
}

const char *CCommandLine::CheckOption(CommandLineHandle_t hOption, const char **ppszValue) const
{
    if (ppszValue)
        *ppszValue = nullptr;
    const char *pszName = OptionNameOrNull(hOption);
    if (!pszName)
        return nullptr;
    size_t cchName = strlen(pszName);
    bool bNameTakesValue = pszName[cchName - 1] == '=';
    for (int i = 1; i < m_vecParms.Count(); ++i) {
        const char *pszArg = m_vecParms[i] ? m_vecParms[i] : "";
        if (strcmp(pszArg, "--") == 0)
            return nullptr;
        const char *pszAfter = V_AfterPrefixCaseless(pszArg, pszName);
        if (!pszAfter)
            continue;
        if (!bNameTakesValue && *pszAfter != '\0' && *pszAfter != '=')
            continue;
        if (ppszValue) {
            if (bNameTakesValue) {
                *ppszValue = pszAfter;
            } else if (*pszAfter == '=') {
                *ppszValue = pszAfter + 1;
            } else if (i + 1 < m_vecParms.Count()) {
                const char *pszNext = m_vecParms[i + 1] ? m_vecParms[i + 1] : "";
                if (pszNext[0] != '+' && pszNext[0] != '-')
                    *ppszValue = pszNext;
            }
        }
        return pszArg;
    }
    return nullptr;
}

const char *CCommandLine::GetOptionString(CommandLineHandle_t hOption, const char *pszDefault) const
{
    const char *pszValue = nullptr;
    CheckOption(hOption, &pszValue);
    return pszValue ? pszValue : pszDefault;
}

int CCommandLine::GetOptionInt(CommandLineHandle_t hOption, int nDefault) const
{
    const char *pszValue = nullptr;
    CheckOption(hOption, &pszValue);
    return pszValue ? V_atoi(pszValue) : nDefault;
}

float CCommandLine::GetOptionFloat(CommandLineHandle_t hOption, float flDefault) const
{
    const char *pszValue = nullptr;
    CheckOption(hOption, &pszValue);
    return pszValue ? V_atof(pszValue) : flDefault;
}

int CCommandLine::GetParmCount() const
{
    return m_vecParms.Count();
}

int CCommandLine::FindOption(CommandLineHandle_t hOption) const
{
    const char *pszName = OptionNameOrNull(hOption);
    if (!pszName)
        return 0;
    bool bNameTakesValue = pszName[strlen(pszName) - 1] == '=';
    for (int i = 1; i < m_vecParms.Count(); ++i) {
        const char *pszAfter = V_AfterPrefixCaseless(m_vecParms[i] ? m_vecParms[i] : "", pszName);
        if (pszAfter && (bNameTakesValue || *pszAfter == '\0' || *pszAfter == '='))
            return i;
    }
    return 0;
}

const char *CCommandLine::GetParm(int nIndex) const
{
    if (!m_vecParms.IsValidIndex(nIndex)) {
        AssertMsg(false, "m_vecParms.IsValidIndex( nIndex )");
        return "";
    }
    return m_vecParms[nIndex] ? m_vecParms[nIndex] : "";
}

void CCommandLine::RemoveOption(CommandLineHandle_t hOption)
{
    int i = FindOption(hOption);
    if (i <= 0)
        return;
    free(m_vecParms[i]);
    m_vecParms.Remove(i);
    RebuildText();
}

void CCommandLine::AppendOption(CommandLineHandle_t hOption, const char *pszValue)
{
    const char *pszName = OptionNameOrNull(hOption);
    if (!pszName)
        return;
    CUtlString arg;
    if (V_FindSuffixCaseless(pszName, "="))
        arg.Format("%s%s", pszName, pszValue ? pszValue : "");
    else
        arg.Format("%s=%s", pszName, pszValue ? pszValue : "");
    m_vecParms.AddToTail(CopyArg(arg.Get()));
    CUtlSSOString text;
    text.Append(m_sCommandLine.Get());
    AppendQuoted(text, arg.Get());
    m_sCommandLine.Set(text.Get());
}

CommandLineHandle_t CCommandLine::RegisterOption(const char *pszName, const char *pszHelp)
{
    if (!pszName || !pszHelp)
        return -1;
    for (int i = m_listCommandLineOption.Head(); i != m_listCommandLineOption.InvalidIndex();
         i = m_listCommandLineOption.Next(i)) {
        if (V_strnicmp(m_listCommandLineOption[i].m_pszName, pszName, ~uint64(0) >> 1) == 0)
            return i;
    }
    return m_listCommandLineOption.AddToTail(CommandLineParam_t{pszName, pszHelp});
}

void CCommandLine::UnregisterOption(CommandLineHandle_t hOption)
{
    if (GetOptionNameForHandle(hOption))
        m_listCommandLineOption.Remove(hOption);
}

CommandLineHandle_t CCommandLine::GetFirstOption() const
{
    return m_listCommandLineOption.Head();
}

CommandLineHandle_t CCommandLine::GetNextOption(CommandLineHandle_t hOption) const
{
    if (!GetOptionNameForHandle(hOption))
        return -1;
    return m_listCommandLineOption.Next(hOption);
}

const char *CCommandLine::GetOptionName(CommandLineHandle_t hOption) const
{
    const char *psz = GetOptionNameForHandle(hOption);
    return psz ? psz : "";
}

const char *CCommandLine::GetOptionHelp(CommandLineHandle_t hOption) const
{
    if (!GetOptionNameForHandle(hOption))
        return "";
    return m_listCommandLineOption[hOption].m_pszHelp;
}

const char *CCommandLine::GetOptionNameForHandle(CommandLineHandle_t hOption) const
{
    if (hOption < 0 || hOption >= m_listCommandLineOption.NumSlotsUsed() || !m_listCommandLineOption.IsValidIndex(hOption))
        return nullptr;
    return m_listCommandLineOption[hOption].m_pszName;
}

} // namespace KelvoStdLib

void SaveCommandLine(int argc, char **argv)
{
    s_nSavedArgc = argc;
    s_ppSavedArgv = argv;
}

char **GetSavedCommandLine(int *pArgc)
{
    if (pArgc)
        *pArgc = s_nSavedArgc;
    return s_ppSavedArgv;
}

KelvoStdLib::CCommandLine *GetCommandLineObject()
{
    static KelvoStdLib::CCommandLine s_store;
    if (!s_store.IsInitialized() && s_ppSavedArgv && s_nSavedArgc > 0)
        s_store.InitFromArgs(s_nSavedArgc, s_ppSavedArgv);
    return &s_store;
}

CCommandLineOption::CCommandLineOption(const char *pszName, const char *pszHelp)
    : m_hParam(-1)
{
    m_hParam = GetCommandLineObject()->RegisterOption(pszName, pszHelp);
    AssertMsg((int)(intp)m_hParam != -1, "(int)(intp)m_hParam != -1");
}

CCommandLineOption::~CCommandLineOption()
{
    if (KelvoStdLib::CCommandLine *pStore = KelvoStdLib::CCommandLine::GetProcessStore())
        pStore->UnregisterOption(m_hParam);
}
