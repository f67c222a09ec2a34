// The kbase store of the process's arguments: a vector of arguments with a shell-quoted text
// form, "@file" parameter files, option lookups by handle, and the registry of options that
// libraries declare with CCommandLineOption objects.
#pragma once

#include "kbase/ktypes.h"
#include "kutil/utllinkedlist.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"

namespace KelvoStdLib {

typedef int CommandLineHandle_t;

struct CommandLineParam_t {
    const char *m_pszName;
    const char *m_pszHelp;
};

class ICommandLine
{
public:
    virtual void InitFromArgs(int argc, char **argv) = 0;
    virtual void ExpandParameterFiles() = 0;
    virtual const char *GetCommandLineString() const = 0;
    virtual const char *CheckOption(CommandLineHandle_t hOption, const char **ppszValue = nullptr) const = 0;
    virtual const char *GetOptionString(CommandLineHandle_t hOption, const char *pszDefault) const = 0;
    virtual int GetOptionInt(CommandLineHandle_t hOption, int nDefault) const = 0;
    virtual float GetOptionFloat(CommandLineHandle_t hOption, float flDefault) const = 0;
    virtual int GetParmCount() const = 0;
    virtual int FindOption(CommandLineHandle_t hOption) const = 0;
    virtual const char *GetParm(int nIndex) const = 0;
    virtual void RemoveOption(CommandLineHandle_t hOption) = 0;
    virtual void AppendOption(CommandLineHandle_t hOption, const char *pszValue) = 0;
    virtual CommandLineHandle_t RegisterOption(const char *pszName, const char *pszHelp) = 0;
    virtual void Reserved1() = 0;
    virtual CommandLineHandle_t GetFirstOption() const = 0;
    virtual CommandLineHandle_t GetNextOption(CommandLineHandle_t hOption) const = 0;
    virtual const char *GetOptionName(CommandLineHandle_t hOption) const = 0;
    virtual const char *GetOptionHelp(CommandLineHandle_t hOption) const = 0;
    virtual const char *GetOptionNameForHandle(CommandLineHandle_t hOption) const = 0;
    virtual void Reserved2() = 0;
    virtual ~ICommandLine() = default;
};

class CCommandLine : public ICommandLine
{
public:
    CCommandLine();
    ~CCommandLine() override;
    CCommandLine(const CCommandLine &) = delete;
    CCommandLine &operator=(const CCommandLine &) = delete;

    void InitFromArgs(int argc, char **argv) override;
    void ExpandParameterFiles() override;
    const char *GetCommandLineString() const override;
    const char *CheckOption(CommandLineHandle_t hOption, const char **ppszValue = nullptr) const override;
    const char *GetOptionString(CommandLineHandle_t hOption, const char *pszDefault) const override;
    int GetOptionInt(CommandLineHandle_t hOption, int nDefault) const override;
    float GetOptionFloat(CommandLineHandle_t hOption, float flDefault) const override;
    int GetParmCount() const override;
    int FindOption(CommandLineHandle_t hOption) const override;
    const char *GetParm(int nIndex) const override;
    void RemoveOption(CommandLineHandle_t hOption) override;
    void AppendOption(CommandLineHandle_t hOption, const char *pszValue) override;
    CommandLineHandle_t RegisterOption(const char *pszName, const char *pszHelp) override;
    void Reserved1() override {}
    CommandLineHandle_t GetFirstOption() const override;
    CommandLineHandle_t GetNextOption(CommandLineHandle_t hOption) const override;
    const char *GetOptionName(CommandLineHandle_t hOption) const override;
    const char *GetOptionHelp(CommandLineHandle_t hOption) const override;
    const char *GetOptionNameForHandle(CommandLineHandle_t hOption) const override;
    void Reserved2() override {}

    // Unlinks a registered option (its node goes to the free list).
    void UnregisterOption(CommandLineHandle_t hOption);
    bool IsInitialized() const { return m_bInitialized; }

    // The process-wide store while one exists.
    static CCommandLine *GetProcessStore();

private:
    void FreeParms();
    void RebuildText();
    const char *OptionNameOrNull(CommandLineHandle_t hOption) const;

    CUtlString m_sCommandLine;
    CUtlVector<char *> m_vecParms;
    bool m_bInitialized = false;
    bool m_bParameterFilesExpanded = false;
    CUtlLinkedList<CommandLineParam_t, int> m_listCommandLineOption;
};

} // namespace KelvoStdLib

void SaveCommandLine(int argc, char **argv);
char **GetSavedCommandLine(int *pArgc);
KelvoStdLib::CCommandLine *GetCommandLineObject();

// A kbase-level option, registered with the process-wide store at construction.
class CCommandLineOption
{
public:
    CCommandLineOption(const char *pszName, const char *pszHelp);
    ~CCommandLineOption();
    KelvoStdLib::CommandLineHandle_t Handle() const { return m_hParam; }
    operator KelvoStdLib::CommandLineHandle_t() const { return m_hParam; }

private:
    KelvoStdLib::CommandLineHandle_t m_hParam;
};
