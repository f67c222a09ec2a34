// Rewriting the wireless receiver's firmware through its bootloader.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <linux/hidraw.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/hid/hidrawutils.h"
#include "common/hid/kelvodeviceids.h"

namespace {

constexpr size_t k_cubPage = 512;
constexpr size_t k_cubChunk = 64;
constexpr int k_nChunksPerPage = int(k_cubPage / k_cubChunk);

class CBootloader
{
public:
    CBootloader(int nHidraw, int fd) : m_nHidraw(nHidraw), m_fd(fd) {}

    // Reads every pending input byte.
    void Drain()
    {
        uint8_t b;
        for (int i = 0; i < 4096 && GetHidrawSystem().Read(m_fd, &b, 1) > 0; ++i) {
        }
    }
    // One status byte; EAGAIN is retried up to 500 times 2 ms apart. -1 on failure.
    int ReadStatus()
    {
        for (int nTry = 0; nTry < 500; ++nTry) {
            uint8_t b = 0;
            errno = 0;
            ssize_t n = GetHidrawSystem().Read(m_fd, &b, 1);
            if (n == 1)
                return b;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return -1;
            GetHidrawSystem().SleepMicroseconds(2000);
        }
        return -1;
    }
    // Waits until the status byte differs from the last one seen.
    bool BWaitStatusChange()
    {
        for (int i = 0; i < 500; ++i) {
            int n = ReadStatus();
            if (n < 0)
                return false;
            if (n != m_nStatus) {
                m_nStatus = n;
                return true;
            }
        }
        return false;
    }
    bool BSend(std::initializer_list<uint8_t> bytes)
    {
        uint8_t report[k_cubHidrawReply] = {};
        std::copy(bytes.begin(), bytes.end(), report);
        return GetHidrawSystem().Ioctl(m_fd, HIDIOCSFEATURE(bytes.size()), report) >= 0;
    }
    bool BSendData(const uint8_t *pChunk)
    {
        uint8_t report[k_cubHidrawReply] = {};
        memcpy(report + 1, pChunk, k_cubChunk);
        return GetHidrawSystem().Ioctl(m_fd, HIDIOCSFEATURE(sizeof(report)), report) >= 0;
    }
    void InitStatus() { m_nStatus = ReadStatus(); }

    bool BWritePage(int nPage, const uint8_t *pPage, bool bFirstAttempt)
    {
        if (!BSend({0, 0x02, uint8_t(nPage)}))
            return false;
        if (!bFirstAttempt && !BWaitStatusChange())
            return false;
        for (int k = 0; k < k_nChunksPerPage; ++k) {
            if (!BSendData(pPage + k * k_cubChunk))
                return false;
            if ((!bFirstAttempt || k >= 4) && !BWaitStatusChange())
                return false;
        }
        return true;
    }
    // Compares the page's chunks with cubExpected bytes of pExpected.
    bool BVerifyPage(int nPage, const uint8_t *pExpected, size_t cubExpected)
    {
        for (int k = 0; k < k_nChunksPerPage; ++k) {
            size_t iOffset = size_t(k) * k_cubChunk;
            if (iOffset >= cubExpected)
                break;
            size_t cub = std::min(k_cubChunk, cubExpected - iOffset);
            bool bOK = false;
            for (int nTry = 0; nTry < 2 && !bOK; ++nTry) {
                int nAddress = nPage * k_nChunksPerPage + k;
                bool bSlow = nTry > 0;
                if (!BSend({0, 0x06, uint8_t(nAddress >> 8)}))
                    continue;
                if (bSlow)
                    BWaitStatusChange();
                if (!BSend({0, 0x03, uint8_t(nAddress)}))
                    continue;
                if (bSlow)
                    BWaitStatusChange();
                uint8_t reply[k_cubHidrawReply] = {};
                int r = GetHidrawSystem().Ioctl(m_fd, HIDIOCGFEATURE(sizeof(reply)), reply);
                bOK = r >= int(cub + 1) && reply[0] == 0 && memcmp(reply + 1, pExpected + iOffset, cub) == 0;
            }
            if (!bOK)
                return false;
        }
        return true;
    }

private:
    int m_nHidraw;
    int m_fd;
    int m_nStatus = -1;
};

} // namespace

bool BFlashReceiverBootloader(int nHidraw, const char *pszRequiredLink, const char *pszExcludedLink,
                              const uint8_t *pImage, size_t cubImage)
{
    IHidrawSystem &sys = GetHidrawSystem();
    char szPath[64];
    snprintf(szPath, sizeof(szPath), "/dev/hidraw%d", nHidraw);
    int fd = sys.Open(szPath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    auto fail = [&]() {
        sys.Close(fd);
        return false;
    };
    if (sys.Flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail();
    hidraw_devinfo info = {};
    if (sys.Ioctl(fd, HIDIOCGRAWINFO, &info) < 0 || uint16_t(info.vendor) != k_unKelvoVendorID ||
        uint16_t(info.product) != k_unKelvoProductReceiverBootloader)
        return fail();
    if (pszRequiredLink || pszExcludedLink) {
        char szLinkPath[64], szLink[512];
        snprintf(szLinkPath, sizeof(szLinkPath), "/sys/class/hidraw/hidraw%d", nHidraw);
        ssize_t n = sys.Readlink(szLinkPath, szLink, sizeof(szLink) - 1);
        if (n < 0)
            return fail();
        szLink[n] = '\0';
        if (pszRequiredLink && !strstr(szLink, pszRequiredLink))
            return fail();
        if (pszExcludedLink && strstr(szLink, pszExcludedLink))
            return fail();
    }
    if (!pImage)
        return fail();
    size_t nPages = (cubImage + k_cubPage - 1) / k_cubPage;
    if (nPages < 1 || nPages > 255)
        return fail();

    CBootloader boot(nHidraw, fd);
    boot.Drain();
    boot.InitStatus();
    for (int i = 0; i < 8; ++i) {
        boot.BSend({0, 0x03, 0});
        boot.BWaitStatusChange();
    }

    // Page 0 must keep the jump into the bootloader (02 78 00) while the pages are rewritten.
    static const uint8_t k_rgJump[3] = {0x02, 0x78, 0x00};
    uint8_t jumpPage[k_cubPage];
    memset(jumpPage, 0xFF, sizeof(jumpPage));
    memcpy(jumpPage, k_rgJump, sizeof(k_rgJump));
    bool bJump = false;
    for (int nCheck = 0; nCheck < 4 && !bJump; ++nCheck) {
        bJump = boot.BVerifyPage(0, k_rgJump, sizeof(k_rgJump));
        if (!bJump && nCheck < 3)
            boot.BWritePage(0, jumpPage, false);
    }
    if (!bJump) {
        printf("Failed to enforce page 0 jump-to-bootloader on /dev/hidraw%d, aborting\n", nHidraw);
        return fail();
    }

    bool bVerified = false;
    for (int nPage = int(nPages) - 1; nPage >= 0; --nPage) {
        uint8_t page[k_cubPage];
        memset(page, 0xFF, sizeof(page));
        size_t iOffset = size_t(nPage) * k_cubPage;
        size_t cub = std::min(k_cubPage, cubImage - iOffset);
        memcpy(page, pImage + iOffset, cub);
        int nAttempts = nPage <= 1 ? 10 : 3;
        bVerified = false;
        for (int nAttempt = 1; nAttempt <= nAttempts && !bVerified; ++nAttempt) {
            if (nAttempt > 1) {
                sys.SleepMicroseconds(nAttempt == 2 ? 50 : 500);
                boot.Drain();
                boot.InitStatus();
            }
            bool bWritten = boot.BWritePage(nPage, page, nAttempt == 1);
            if (!bWritten)
                printf("Failed to write dongle bootloader page %d on /dev/hidraw%d\n attempt %d\n", nPage, nHidraw, nAttempt);
            bVerified = bWritten && boot.BVerifyPage(nPage, page, cub);
            if (!bVerified) {
                if (nAttempt < nAttempts) {
                    printf("Failed to verify dongle bootloader page %d on /dev/hidraw%d attempt %d, retrying\n", nPage, nHidraw, nAttempt);
                } else {
                    printf("Failed to verify dongle bootloader page %d on /dev/hidraw%d attempt %d, aborting\n", nPage, nHidraw, nAttempt);
                    return fail();
                }
            }
        }
    }
    boot.BSend({0, 0x07, k_rgubKelvoGuardBootloaderReset[0], k_rgubKelvoGuardBootloaderReset[1],
                k_rgubKelvoGuardBootloaderReset[2]});
    sys.Close(fd);
    return bVerified;
}
