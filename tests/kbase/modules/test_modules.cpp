#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "kbase/modules.h"
#include "kbase/sysinfo.h"
#include "kutil/utlstring.h"

namespace {

std::string ExeFolder()
{
    char sz[4096];
    EXPECT_TRUE(BGetExecutablePath(sz, int(sizeof(sz))));
    std::string s = sz;
    return s.substr(0, s.rfind('/'));
}

TEST(Modules, LoadByAbsolutePathCountsReferences)
{
    std::string path = ExeFolder() + "/kl_testmod_plain.so";
    HMODULE_KL h1 = LoadModule(path.c_str(), 0);
    ASSERT_NE(h1, nullptr);
    HMODULE_KL h2 = LoadModule(path.c_str(), 0);
    ASSERT_EQ(h1, h2);
    EXPECT_EQ(GetModuleRefCountForTesting(h1), 2);
    typedef int (*Fn)();
    Fn fn = reinterpret_cast<Fn>(GetModuleProcAddress(h1, "KlTestModulePlainValue"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 7);
    UnloadModule(h1);
    EXPECT_EQ(GetModuleRefCountForTesting(h1), 1);
    UnloadModule(h2);
    EXPECT_EQ(GetModuleRefCountForTesting(h1), 0);
}

// After a failed open the loader's text is the open's own (naming the file it tried), as the
// callers report it, never that of a later symbol lookup.
TEST(ModulesRegressions, AFailedLoadLeavesTheLoaderTextOfTheOpen)
{
    const std::string strNotShared = std::string(testing::TempDir()) + "/kl_not_a_module_" + std::to_string(getpid()) + ".so";
    std::ofstream(strNotShared) << "not a shared object\n";
    struct Row {
        std::string m_strName;
        std::string m_strTried;
    } rgRows[] = {
        { "/nonexistent/kl_testmod_missing.so", "/nonexistent/kl_testmod_missing.so" },
        { "kl_testmod_missing", ExeFolder() + "/kl_testmod_missing.so" },
        { strNotShared, strNotShared },
    };
    for (const Row &row : rgRows) {
        dlerror();
        EXPECT_EQ(LoadModule(row.m_strName.c_str(), LOAD_MODULE_QUIET | LOAD_MODULE_NO_SEARCH_PATH), nullptr) << row.m_strName;
        const char *pszError = dlerror();
        ASSERT_NE(pszError, nullptr) << row.m_strName;
        EXPECT_NE(std::string(pszError).find(row.m_strTried), std::string::npos) << pszError;
        EXPECT_EQ(std::string(pszError).find("WORKAROUND_GdbSymbolLoadHook"), std::string::npos) << pszError;
    }
    unlink(strNotShared.c_str());
}

// An object that is not loaded had the current folder for its path, which a caller could not
// tell from a found one; it now gets an empty path that is not valid.
TEST(ModulesRegressions, AModuleNotLoadedHasNoPath)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    for (const char *pszName : {"kl_testmod_never_loaded.so", ""}) {
        CFilePath path = GetModulePath(pszName);
        EXPECT_FALSE(path.IsValid()) << pszName;
        EXPECT_STREQ(path.Get(), "") << pszName;
    }
    // A loaded object is still found by its file name alone.
    HMODULE_KL h = LoadModule("kl_testmod_plain", LOAD_MODULE_NO_SEARCH_PATH);
    ASSERT_NE(h, nullptr);
    CFilePath found = GetModulePath("kl_testmod_plain.so");
    EXPECT_TRUE(found.IsValid());
    EXPECT_EQ(std::string(found.Get()), ExeFolder() + "/kl_testmod_plain.so");
    EXPECT_NE(std::string(found.Get()), std::string(cwd));
    UnloadModule(h);
}

TEST(Modules, RelativeNameUsesTheExecutableFolderNotTheCurrentFolder)
{
    // A relative name without ".so" gets the suffix and is looked up beside the executable.
    HMODULE_KL h = LoadModule("kl_testmod_plain", 0);
    ASSERT_NE(h, nullptr);
    std::string tried = GetLastModulePathsTriedForTesting();
    EXPECT_EQ(tried.substr(0, tried.find('\n')), ExeFolder() + "/kl_testmod_plain.so");
    EXPECT_NE(std::string(GetModulePath("kl_testmod_plain.so").Get()).find("kl_testmod_plain.so"), std::string::npos);
    UnloadModule(h);

    // A library planted in the current folder is never tried.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    char tmpl[] = "/tmp/kl-mod-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string planted = std::string(tmpl) + "/kl_planted.so";
    std::string copy = "cp '" + ExeFolder() + "/kl_testmod_plain.so' '" + planted + "'";
    ASSERT_EQ(system(copy.c_str()), 0);
    ASSERT_EQ(chdir(tmpl), 0);
    EXPECT_EQ(LoadModule("kl_planted", LOAD_MODULE_QUIET), nullptr);
    tried = GetLastModulePathsTriedForTesting();
    EXPECT_EQ(tried.find(tmpl), std::string::npos) << tried;
    ASSERT_EQ(chdir(cwd), 0);
    std::string rm = std::string("rm -rf '") + tmpl + "'";
    ASSERT_EQ(system(rm.c_str()), 0);
}

TEST(Modules, SearchOrderForNamesWithAndWithoutSuffix)
{
    struct Case {
        const char *name;
        const char *expectedFirst;
        const char *expectedLast;
    } cases[] = {
        {"libkl_absent", "/libkl_absent.so", "libkl_absent"},
        {"libkl_absent.so.1", "/libkl_absent.so.1", "libkl_absent.so.1"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LoadModule(c.name, LOAD_MODULE_QUIET), nullptr);
        std::string tried = GetLastModulePathsTriedForTesting();
        std::string first = ExeFolder() + c.expectedFirst;
        EXPECT_EQ(tried, first + "\n" + first + "\n" + c.expectedLast);
    }
}

TEST(Modules, NoLoadOfAModuleNotLoaded)
{
    std::string path = ExeFolder() + "/kl_testmod_factory.so";
    EXPECT_EQ(LoadModule(path.c_str(), LOAD_MODULE_NOLOAD | LOAD_MODULE_QUIET), nullptr);
}

TEST(Modules, InterfacesFromAModuleAndTheRegistry)
{
    std::string path = ExeFolder() + "/kl_testmod_factory.so";
    HMODULE_KL h = nullptr;
    void *pIface = nullptr;
    ASSERT_TRUE(BCreateInterfaceFromModule(path.c_str(), "Widget001", &h, &pIface));
    ASSERT_NE(pIface, nullptr);
    EXPECT_EQ(*static_cast<int *>(pIface), 42);
    EXPECT_EQ(GetModuleRefCountForTesting(h), 1);
    // An unknown interface unloads the module again.
    EXPECT_FALSE(BCreateInterfaceFromModule(path.c_str(), "Other", nullptr, &pIface));
    EXPECT_EQ(GetModuleRefCountForTesting(h), 1);
    UnloadModule(h);

    int rc = -1;
    EXPECT_EQ(CreateInterface("Anything", &rc), nullptr);
    EXPECT_EQ(rc, IFACE_FAILED);
    static int s_value = 5;
    static InterfaceRegistration reg{[]() -> void * { return &s_value; }, "Local001", nullptr};
    RegisterInterface(&reg);
    EXPECT_EQ(GetInternalFactory()("Local001", &rc), &s_value);
    EXPECT_EQ(rc, IFACE_OK);
}

TEST(Modules, MappedFilePathOfThisExecutable)
{
    CUtlString s;
    GetMappedFilePath(reinterpret_cast<const void *>(&ExeFolder), s);
    char exe[4096];
    ASSERT_TRUE(BGetExecutablePath(exe, int(sizeof(exe))));
    EXPECT_STREQ(s.Get(), exe);
    GetMappedFilePath(nullptr, s);
    EXPECT_STREQ(s.Get(), "");
}

} // namespace

// An installed program's modules are found by a plain file name in the install's module folder,
// named from the executable's folder; a name with a folder of its own could reach anywhere.
TEST(Modules, InstalledModulePathIsAPlainNameInTheInstallsModuleFolder)
{
    struct Row {
        const char *m_pszName;
        bool m_bFound;
    } rgRows[] = {
        { "didevozazuzure.so", true }, { "libkl_absent", true }, { "", false }, { nullptr, false },
        { "sub/didevozazuzure.so", false }, { "../didevozazuzure.so", false }, { "/abs/didevozazuzure.so", false },
        { "..", false }, { ".", false },
    };
    for (const Row &row : rgRows) {
        CUtlString sPath("stale");
        EXPECT_EQ(BGetInstalledModulePath(row.m_pszName, sPath), row.m_bFound) << (row.m_pszName ? row.m_pszName : "(null)");
        if (row.m_bFound)
            EXPECT_EQ(std::string(sPath.Get()), ExeFolder() + "/" + KL_TEST_INSTALLED_MODULE_FOLDER + "/" + row.m_pszName);
        else
            EXPECT_STREQ(sPath.Get(), "");
    }
}
