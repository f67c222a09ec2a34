// /dev/urandom reader behind every cryptographic random value of the program.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "kbase/dbg.h"
#include "kbase/urandom.h"

static int OpenURandom()
{
    int fd;
    do {
        fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void ReadURandomBytes(void *pBuffer, size_t cubBuffer)
{
    static const int s_dev_urandom_fd = OpenURandom();
    if (cubBuffer == 0)
        return;
    if (s_dev_urandom_fd < 0) {
        AssertFailed(__FILE__, -__LINE__, "s_dev_urandom_fd >= 0");
        // Without a random source no key, IV or nonce may be produced: stop here rather than
        // hand back a buffer that is not random.
        abort();
    }

    unsigned char *pubOut = static_cast<unsigned char *>(pBuffer);
    size_t cubDone = 0;
    while (cubDone < cubBuffer) {
        ssize_t urandom_result = read(s_dev_urandom_fd, pubOut + cubDone, cubBuffer - cubDone);
        if (urandom_result > 0) {
            cubDone += static_cast<size_t>(urandom_result);
            continue;
        }
        if (urandom_result < 0 && errno == EINTR)
            continue;
        AssertFailed(__FILE__, -__LINE__, "urandom_result > 0 || ( urandom_result < 0 && errno == EINTR )");
        abort();
    }
}
