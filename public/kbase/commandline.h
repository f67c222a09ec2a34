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

// The store's interface. Options are matched by the name they were registered with, without
// regard to case, from the second argument on; a name ending in '=' takes its value from the same
// argument. A handle that names no registered option matches nothing.
class ICommandLine
{
public:
    // Copies the arguments (null argv gives that many empty ones) and rebuilds the text form;
    // a later call drops the earlier arguments.
    virtual void InitFromArgs(int argc, char **argv) = 0;
    // Replaces each "@file" argument with the file's words, once per store. A file that cannot
    // be read is logged ("Parameter file '...' not found, skipping...") and the argument kept as
    // it is; when no file could be read nothing changes. Called before InitFromArgs it fails a
    // silent assertion and does nothing.
    virtual void ExpandParameterFiles() = 0;
    // The arguments as one shell-quoted text; empty (never null) before InitFromArgs.
    virtual const char *GetCommandLineString() const = 0;
    // The first argument that is the option (or the option followed by "=value"), or null when
    // there is none before a "--", or the handle names no option. *ppszValue gets the value
    // (after '=', after a name ending in '=', or the next argument unless it starts with '+' or
    // '-'), otherwise null.
    virtual const char *CheckOption(CommandLineHandle_t hOption, const char **ppszValue = nullptr) const = 0;
    // The option's value as CheckOption finds it, otherwise pszDefault (the option not given,
    // or given without a value).
    virtual const char *GetOptionString(CommandLineHandle_t hOption, const char *pszDefault) const = 0;
    // The value read as V_atoi reads it, otherwise nDefault (the option not given, or given
    // without a value); a value that is not a number gives 0, not the default.
    virtual int GetOptionInt(CommandLineHandle_t hOption, int nDefault) const = 0;
    // As GetOptionInt: flDefault when missing, 0 for a value that is not a number (V_atof).
    virtual float GetOptionFloat(CommandLineHandle_t hOption, float flDefault) const = 0;
    // The number of arguments, the program's name included; 0 when InitFromArgs has not run.
    virtual int GetParmCount() const = 0;
    // The index of the option's first argument, 0 when it is not given (or the handle names no
    // option). Unlike CheckOption the search does not stop at "--".
    virtual int FindOption(CommandLineHandle_t hOption) const = 0;
    // The argument at nIndex (an empty argument reads as ""). An index out of range gives ""
    // after a failed assertion.
    virtual const char *GetParm(int nIndex) const = 0;
    // Removes the option's first argument (as FindOption finds it, its value argument stays);
    // nothing when it is not given.
    virtual void RemoveOption(CommandLineHandle_t hOption) = 0;
    // Appends "name=value" (or "namevalue" for a name ending in '='); nothing when the handle
    // names no option.
    virtual void AppendOption(CommandLineHandle_t hOption, const char *pszValue) = 0;
    // The handle of the option, registered now or earlier under the same name in any case (the
    // first help text stays); -1 when either text is null. The texts are kept, not copied.
    virtual CommandLineHandle_t RegisterOption(const char *pszName, const char *pszHelp) = 0;
    virtual void Reserved1() = 0;
    // The first registered option; -1 when none is.
    virtual CommandLineHandle_t GetFirstOption() const = 0;
    // The option registered after hOption; -1 when hOption is the last one or names no option.
    virtual CommandLineHandle_t GetNextOption(CommandLineHandle_t hOption) const = 0;
    // The registered name; "" (never null) for a handle that names no option.
    virtual const char *GetOptionName(CommandLineHandle_t hOption) const = 0;
    // The registered help text; empty for a handle that names no option.
    virtual const char *GetOptionHelp(CommandLineHandle_t hOption) const = 0;
    // As GetOptionName, but null for a handle that names no option.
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

    // The interface's functions, with the failures written there.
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
    // As ICommandLine's, with the failures written there.
    CommandLineHandle_t GetFirstOption() const override;
    CommandLineHandle_t GetNextOption(CommandLineHandle_t hOption) const override;
    const char *GetOptionName(CommandLineHandle_t hOption) const override;
    const char *GetOptionHelp(CommandLineHandle_t hOption) const override;
    const char *GetOptionNameForHandle(CommandLineHandle_t hOption) const override;
    void Reserved2() override {}

    // Unlinks a registered option (its node goes to the free list and its handle may be given
    // to the next option registered); nothing for a handle that names no option.
    void UnregisterOption(CommandLineHandle_t hOption);
    bool IsInitialized() const { return m_bInitialized; }

    // The process-wide store (the one made last) while it exists; null once it is destroyed.
    static CCommandLine *GetProcessStore();

private:
    void FreeParms();
    void RebuildText();
    // The registered name; null for a handle that names no option or an empty name.
    const char *OptionNameOrNull(CommandLineHandle_t hOption) const;

    CUtlString m_sCommandLine;
    CUtlVector<char *> m_vecParms;
    bool m_bInitialized = false;
    bool m_bParameterFilesExpanded = false;
    CUtlLinkedList<CommandLineParam_t, int> m_listCommandLineOption;
};

} // namespace KelvoStdLib

// Keeps the pointers (not copies) for the process-wide store; argv must outlive it.
void SaveCommandLine(int argc, char **argv);
// What SaveCommandLine kept; null (and 0 in *pArgc) before it was called.
char **GetSavedCommandLine(int *pArgc);
// The process-wide store, never null; filled from the saved arguments on the first call after
// they were saved (empty until then).
KelvoStdLib::CCommandLine *GetCommandLineObject();

// A kbase-level option, registered with the process-wide store at construction. A null name or
// help text fails a silent assertion and leaves the handle -1, which matches nothing.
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
