// Keeps Mesa's software GL driver mapped until the test process ends. SDL and Qt load it for
// windows under Xvfb and unload it when they shut down; Mesa keeps a few allocations of its own
// for the process's life, and once the driver is unmapped LeakSanitizer can no longer name the
// module they came from, so its suppression for that driver (tests/lsan.supp) cannot apply.
// Holding one reference marked never-unload keeps the driver's name on those stacks.
#pragma once

#include <dlfcn.h>

inline void KeepSoftwareGLDriverLoaded()
{
    static void *s_pDriver = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    (void)s_pDriver; // without the driver (another machine) there is nothing to keep
}
