// The single-thread guard of the test programs scripts/tsan-unthreaded.txt lists (programs whose
// processes start no thread, which the ThreadSanitizer stage therefore neither builds nor runs),
// and of the tests scripts/tsan-unthreaded-tests.txt lists inside programs that do start threads
// (which that stage leaves out). So that a listed program or test that gains a thread fails in the
// first stage instead of silently going unchecked by ThreadSanitizer, the guard is on in a listed
// program (one that links singlethreadprogram.cpp as well) and in any program run with
// KL_SINGLE_THREAD_TEST set to the test's name, which ctest does for the listed tests. Then:
// - this object's pthread_create, which every caller in the program reaches first, writes a line
//   that says to take the program or test off its list, and ends the process with SIGSYS;
// - before main it installs a seccomp filter, kept by every process the program starts, under
//   which a clone that would start a thread ends the process with SIGSYS. That catches a child
//   program's threads and the C library's own (timers, asynchronous lookups).
// clone3 is answered ENOSYS, which makes the C library fall back to clone, whose flags the filter
// can read (clone3 passes them in memory it cannot see). fork, vfork, posix_spawn and the
// sanitizers' own helpers (LeakSanitizer's tracer) clone without CLONE_THREAD and stay allowed.
// With the guard off, pthread_create is the next one in the search order. Under ThreadSanitizer,
// whose runtime starts a thread of its own, the guard is compiled out.

#include <dlfcn.h>
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "singlethreadguard.h"

namespace {

bool g_bSingleThreadGuardInstalled = false;

// Writes S whole to standard error.
void WriteToStderr(const char *s)
{
    size_t cch = strlen(s);
    while (cch > 0) {
        ssize_t cchWritten = write(STDERR_FILENO, s, cch);
        if (cchWritten <= 0)
            return;
        s += cchWritten;
        cch -= (size_t)cchWritten;
    }
}

// Installs the filter; false (with a line on standard error) when the kernel refuses it, in which
// case the program runs unguarded.
bool BInstallSingleThreadGuard()
{
    struct sock_filter rgFilter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 0, 3),
        // clone's flags are its first argument; CLONE_THREAD lies in the low 32 bits.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog prog;
    prog.len = (unsigned short)(sizeof(rgFilter) / sizeof(rgFilter[0]));
    prog.filter = rgFilter;
    // A filter needs no-new-privileges (or CAP_SYS_ADMIN); the listed programs start no
    // set-user-ID program.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0) {
        fprintf(stderr, "%s: the single-thread guard's filter was refused: %s\n", program_invocation_short_name,
                strerror(errno));
        return false;
    }
    return true;
}

// The name of the listed test this process runs (KL_SINGLE_THREAD_TEST), or null in a listed program.
const char *g_pszListedTest = nullptr;

} // namespace

// Defined (as 1) by singlethreadprogram.cpp, which only the programs scripts/tsan-unthreaded.txt lists link.
extern "C" const int kl_single_thread_whole_program __attribute__((weak));

namespace {

#if KL_SINGLE_THREAD_GUARD_ON
// Before main and before any test: a thread started by a static constructor of another object is
// not caught, and no guarded program has one.
__attribute__((constructor(101))) void InstallSingleThreadGuardAtStart()
{
    const char *pszTest = getenv("KL_SINGLE_THREAD_TEST");
    if (pszTest && *pszTest)
        g_pszListedTest = pszTest;
    else if (&kl_single_thread_whole_program == nullptr)
        return;
    g_bSingleThreadGuardInstalled = BInstallSingleThreadGuard();
}
#endif

} // namespace

bool BSingleThreadGuardInstalled()
{
    return g_bSingleThreadGuardInstalled;
}

#if KL_SINGLE_THREAD_GUARD_ON
namespace {

// Writes the line that names the list this program or test is on (with the program's name, and
// the test's), and ends the process with SIGSYS.
[[noreturn]] void EndTheProcessForAThreadStart()
{
    WriteToStderr(program_invocation_short_name);
    if (g_pszListedTest) {
        WriteToStderr(": ");
        WriteToStderr(g_pszListedTest);
        WriteToStderr(" started a thread, but scripts/tsan-unthreaded-tests.txt lists it as starting none, so "
                      "ThreadSanitizer does not check it. Take it off that list.\n");
    } else {
        WriteToStderr(": this test program started a thread, but scripts/tsan-unthreaded.txt lists it as "
                      "starting none, so ThreadSanitizer does not check it. Take it off that list.\n");
    }
    signal(SIGSYS, SIG_DFL);
    raise(SIGSYS);
    _exit(128 + SIGSYS);
}

} // namespace

// Every caller in the program (the C++ library's std::thread, Qt, SDL, libcurl) reaches this
// before the C library's pthread_create (or the sanitizer's, which wraps it). With the guard on it
// never returns: the line is written here, since the filter's SIGSYS comes while the C library
// holds every signal blocked for the new thread's start, so no handler could write it. Otherwise
// it is the next pthread_create in the search order.
extern "C" int pthread_create(pthread_t *pThread, const pthread_attr_t *pAttr, void *(*pfnStart)(void *), void *pArg)
{
    if (g_bSingleThreadGuardInstalled)
        EndTheProcessForAThreadStart();
    using PfnPthreadCreate = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const PfnPthreadCreate s_pfnNext = (PfnPthreadCreate)dlsym(RTLD_NEXT, "pthread_create");
    if (!s_pfnNext)
        return EAGAIN;
    return s_pfnNext(pThread, pAttr, pfnStart, pArg);
}
#endif
