// Linked into the test programs that scripts/tsan-unthreaded.txt lists: programs whose processes
// start no thread, which the ThreadSanitizer stage therefore neither builds nor runs. So that a
// listed program that gains a thread fails in the first stage instead of silently going unchecked
// by ThreadSanitizer:
// - this object defines pthread_create, which every caller in the program (the C++ library's
//   std::thread, Qt, SDL, libcurl) reaches before the C library's: it writes a line that says to
//   take the program off the list, and ends the program with SIGSYS;
// - before main it installs a seccomp filter, kept by every process the program starts, under
//   which a clone that would start a thread ends the process with SIGSYS. That catches a child
//   program's threads and the C library's own (timers, asynchronous lookups).
// clone3 is answered ENOSYS, which makes the C library fall back to clone, whose flags the filter
// can read (clone3 passes them in memory it cannot see). fork, vfork, posix_spawn and the
// sanitizers' own helpers (LeakSanitizer's tracer) clone without CLONE_THREAD and stay allowed.
// Under ThreadSanitizer, whose runtime starts a thread of its own, the guard does nothing.

#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stddef.h>
#include <stdio.h>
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

#if KL_SINGLE_THREAD_GUARD_ON
// Before main and before any test: a thread started by a static constructor of another object is
// not caught, and none of the listed programs has one.
__attribute__((constructor(101))) void InstallSingleThreadGuardAtStart()
{
    g_bSingleThreadGuardInstalled = BInstallSingleThreadGuard();
}
#endif

} // namespace

bool BSingleThreadGuardInstalled()
{
    return g_bSingleThreadGuardInstalled;
}

#if KL_SINGLE_THREAD_GUARD_ON
// Never returns: the program was listed as starting no thread.
extern "C" int pthread_create(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *)
{
    WriteToStderr(program_invocation_short_name);
    WriteToStderr(": this test program started a thread, but scripts/tsan-unthreaded.txt lists it as "
                  "starting none, so ThreadSanitizer does not check it. Take it off that list.\n");
    signal(SIGSYS, SIG_DFL);
    raise(SIGSYS);
    _exit(128 + SIGSYS);
}
#endif
