// hidraw utilities for the maker's controllers and receiver.
#include "common/hid/hidrawutils.h"

#include <fcntl.h>
#include <glob.h>
#include <linux/hidraw.h>
#include <linux/usbdevice_fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/hid/controllerfamily.h"
#include "common/hid/kelvodeviceids.h"

namespace {

class CRealHidrawSystem : public IHidrawSystem
{
public:
    int Open(const char *pszPath, int nFlags) override { return open(pszPath, nFlags); }
    int Close(int fd) override { return close(fd); }
    int Ioctl(int fd, unsigned long ulRequest, void *pArg) override { return ioctl(fd, ulRequest, pArg); }
    ssize_t Read(int fd, void *pBuffer, size_t cub) override { return read(fd, pBuffer, cub); }
    std::vector<std::string> Glob(const char *pszPattern) override
    {
        std::vector<std::string> out;
        glob_t g = {};
        if (glob(pszPattern, 0, nullptr, &g) == 0)
            for (size_t i = 0; i < g.gl_pathc; ++i)
                out.emplace_back(g.gl_pathv[i]);
        globfree(&g);
        return out;
    }
    ssize_t Readlink(const char *pszPath, char *pBuffer, size_t cub) override { return readlink(pszPath, pBuffer, cub); }
    int Flock(int fd, int nOperation) override { return flock(fd, nOperation); }
    const char *Getenv(const char *pszName) override { return getenv(pszName); }
    void SleepMicroseconds(unsigned int us) override { usleep(us); }
};

CRealHidrawSystem g_RealSystem;
IHidrawSystem *g_pSystem = &g_RealSystem;

IHidrawSystem &Sys()
{
    return *g_pSystem;
}

constexpr uint16_t k_rgGroupA[] = {k_unKelvoProductWiredController, k_unKelvoProductWirelessReceiver,
                                   k_unKelvoProductBLEController,   k_unKelvoProductBLEControllerB,
                                   k_unKelvoProductBLEControllerC,  k_unKelvoProductWiredControllerB};
constexpr uint16_t k_rgBLE[] = {k_unKelvoProductBLEController, k_unKelvoProductBLEControllerB,
                                k_unKelvoProductBLEControllerC};
constexpr uint16_t k_rgEnumerated[] = {k_unKelvoProductWiredController, k_unKelvoProductWirelessReceiver,
                                       k_unKelvoProductBLEController,   k_unKelvoProductBLEControllerB,
                                       k_unKelvoProductBLEControllerC,  k_unKelvoProductWiredControllerB,
                                       k_unKelvoProductReceiverB1};

template <size_t N> bool In(const uint16_t (&list)[N], uint16_t v)
{
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

bool BGetRawInfo(int fd, hidraw_devinfo *pInfo)
{
    memset(pInfo, 0, sizeof(*pInfo));
    return Sys().Ioctl(fd, HIDIOCGRAWINFO, pInfo) >= 0;
}

bool BIsBLEProduct(const hidraw_devinfo &info)
{
    return uint16_t(info.vendor) == k_unKelvoVendorID && In(k_rgBLE, uint16_t(info.product));
}

// The number after the last "/hidraw" of a path, or -1.
int HidrawNumberOfPath(const std::string &path)
{
    size_t i = path.rfind("/hidraw");
    if (i == std::string::npos)
        return -1;
    const char *p = path.c_str() + i + 7;
    if (*p < '0' || *p > '9')
        return -1;
    char *pEnd = nullptr;
    long n = strtol(p, &pEnd, 10);
    if (*pEnd != '\0' || n < 0 || n > 1000000)
        return -1;
    return int(n);
}

// Reads a small file whole through the seam; false when it cannot be opened.
bool BReadSmallFile(const std::string &path, std::string *pOut, size_t cubMax)
{
    int fd = Sys().Open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    pOut->clear();
    char buf[256];
    while (pOut->size() < cubMax) {
        ssize_t n = Sys().Read(fd, buf, std::min(sizeof(buf), cubMax - pOut->size()));
        if (n <= 0)
            break;
        pOut->append(buf, size_t(n));
    }
    Sys().Close(fd);
    return true;
}

int SetFeature(int fd, const uint8_t *p, size_t n)
{
    return Sys().Ioctl(fd, HIDIOCSFEATURE(n), const_cast<uint8_t *>(p));
}

int GetFeature(int fd, uint8_t *p, size_t n)
{
    return Sys().Ioctl(fd, HIDIOCGFEATURE(n), p);
}

// One HIDIOCSFEATURE of the 64-byte report; on failure one more after a successful reset.
int SendOnceWithReset(int nHidraw, int fd, const uint8_t *pReport)
{
    int r = SetFeature(fd, pReport, k_cubHidrawCommandReport);
    if (r < 0 && BResetHungController(nHidraw, fd))
        r = SetFeature(fd, pReport, k_cubHidrawCommandReport);
    return r;
}

void BuildCommand(uint8_t *pReport, uint8_t ubCommand, const uint8_t *pPayload, uint8_t cubPayload)
{
    memset(pReport, 0, k_cubHidrawCommandReport);
    pReport[1] = ubCommand;
    pReport[2] = cubPayload;
    if (cubPayload)
        memcpy(pReport + 3, pPayload, std::min<size_t>(cubPayload, k_cubHidrawCommandReport - 3));
}

int SendCommand(int nHidraw, int fd, uint8_t ubCommand, const uint8_t *pPayload = nullptr, uint8_t cubPayload = 0,
                size_t cubSent = k_cubHidrawCommandReport)
{
    uint8_t report[k_cubHidrawCommandReport];
    BuildCommand(report, ubCommand, pPayload, cubPayload);
    return SendControllerReport(nHidraw, fd, report, cubSent);
}

bool BMouseModeWanted()
{
    const char *psz = Sys().Getenv("SDL_ENABLE_KELVO_CONTROLLER_MOUSE_MODE");
    return !(psz && psz[0] == '0');
}

bool BSendSettings(int nHidraw, int fd, const HidrawSetting_t *pSettings, int nSettings)
{
    for (int iFirst = 0; iFirst < nSettings; iFirst += 20) {
        int n = std::min(20, nSettings - iFirst);
        uint8_t payload[60];
        for (int i = 0; i < n; ++i) {
            payload[i * 3] = pSettings[iFirst + i].id;
            payload[i * 3 + 1] = uint8_t(pSettings[iFirst + i].value);
            payload[i * 3 + 2] = uint8_t(pSettings[iFirst + i].value >> 8);
        }
        if (SendCommand(nHidraw, fd, k_ubHidrawCmdSetSettings, payload, uint8_t(n * 3)) < 0)
            return false;
    }
    return true;
}

// Per-descriptor Bluetooth LE reassembly.
struct BLEState_t {
    int fd;
    BLEReassembly_t state;
};
std::vector<BLEState_t> g_BLEStates;

BLEReassembly_t *BLEStateFor(int fd)
{
    for (BLEState_t &s : g_BLEStates)
        if (s.fd == fd)
            return &s.state;
    g_BLEStates.push_back({fd, {}});
    BLEReassembly_t *p = &g_BLEStates.back().state;
    ResetBLEReassembly(p);
    hidraw_devinfo info;
    p->bIsBLE = BGetRawInfo(fd, &info) && BIsBLEProduct(info);
    return p;
}

} // namespace

IHidrawSystem &GetHidrawSystem()
{
    return *g_pSystem;
}

void SetHidrawSystemForTesting(IHidrawSystem *pSystem)
{
    g_pSystem = pSystem ? pSystem : &g_RealSystem;
    g_BLEStates.clear();
}

// ---------------------------------------------------------------------------------------------
// Finding and classifying devices.

int EnumerateControllers(int *pnControllers, int nCapacity)
{
    int nFound = 0;
    for (uint16_t unProduct : k_rgEnumerated) {
        char szPattern[128];
        snprintf(szPattern, sizeof(szPattern), "/sys/bus/hid/devices/????:%.4X:%.4X.*/hidraw/hidraw*",
                 k_unKelvoVendorID, unProduct);
        for (const std::string &path : Sys().Glob(szPattern)) {
            int n = HidrawNumberOfPath(path);
            if (n < 0)
                continue;
            if (!In(k_rgBLE, unProduct)) {
                // Only the vendor-defined interface: its report descriptor starts 06 00 FF.
                std::string dir = path.substr(0, path.rfind("/hidraw/"));
                std::string desc;
                if (!BReadSmallFile(dir + "/report_descriptor", &desc, 3) || desc.size() < 3 ||
                    memcmp(desc.data(), "\x06\x00\xFF", 3) != 0)
                    continue;
            }
            if (pnControllers && nFound < nCapacity)
                pnControllers[nFound] = n;
            ++nFound;
        }
    }
    return nFound;
}

int EnumerateBootloaderReceivers(int *pnReceivers, int nCapacity)
{
    char szPattern[128];
    snprintf(szPattern, sizeof(szPattern), "/sys/bus/hid/devices/????:%.4X:%.4X.*/hidraw/hidraw*",
             k_unKelvoVendorID, k_unKelvoProductReceiverBootloader);
    int nFound = 0;
    for (const std::string &path : Sys().Glob(szPattern)) {
        int n = HidrawNumberOfPath(path);
        if (n < 0)
            continue;
        if (pnReceivers && nFound < nCapacity)
            pnReceivers[nFound] = n;
        ++nFound;
    }
    return nFound;
}

bool BIsSupportedController(int fd, bool *pbGroupB)
{
    hidraw_devinfo info;
    if (pbGroupB)
        *pbGroupB = false;
    if (BGetRawInfo(fd, &info) && uint16_t(info.vendor) == k_unKelvoVendorID) {
        if (In(k_rgGroupA, uint16_t(info.product)))
            return true;
        if (BIsOwnWirelessReceiver(uint16_t(info.vendor), uint16_t(info.product))) {
            if (pbGroupB)
                *pbGroupB = true;
            return true;
        }
    }
    Sys().Close(fd);
    return false;
}

bool BIsBLEController(int fd)
{
    hidraw_devinfo info;
    if (!BGetRawInfo(fd, &info)) {
        Sys().Close(fd);
        return false;
    }
    return BIsBLEProduct(info);
}

bool BOpenController(int nHidraw, int *pfd, bool *pbGroupB)
{
    *pfd = -1;
    char szPath[64];
    snprintf(szPath, sizeof(szPath), "/dev/hidraw%d", nHidraw);
    int fd = Sys().Open(szPath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (!BIsSupportedController(fd, pbGroupB))
        return false;
    *pfd = fd;
    return true;
}

int CloseController(int fd)
{
    g_BLEStates.erase(std::remove_if(g_BLEStates.begin(), g_BLEStates.end(), [fd](const BLEState_t &s) { return s.fd == fd; }),
                      g_BLEStates.end());
    return Sys().Close(fd);
}

// ---------------------------------------------------------------------------------------------
// Sending and reading reports.

int SendControllerReport(int nHidraw, int fd, const uint8_t *pReport, size_t cubReport)
{
    hidraw_devinfo info;
    bool bBLE = BGetRawInfo(fd, &info) && BIsBLEProduct(info);
    if (bBLE) {
        // The message is the report without its report id, in 18-byte segments.
        size_t cubMessage = cubReport > 1 ? std::min(cubReport, k_cubHidrawCommandReport) - 1 : 0;
        const uint8_t *pMessage = pReport + 1;
        int nSegments = int((cubMessage + k_cubBLESegmentPayload - 1) / k_cubBLESegmentPayload);
        if (nSegments == 0)
            nSegments = 1;
        int r = -1;
        for (int i = 0; i < nSegments; ++i) {
            uint8_t segment[k_cubBLESegment] = {};
            segment[0] = 3;
            segment[1] = uint8_t(0x80 | i | (i == nSegments - 1 ? 0x40 : 0));
            size_t iOffset = size_t(i) * k_cubBLESegmentPayload;
            if (iOffset < cubMessage)
                memcpy(segment + 2, pMessage + iOffset, std::min(k_cubBLESegmentPayload, cubMessage - iOffset));
            r = SetFeature(fd, segment, sizeof(segment));
        }
        return r;
    }
    uint8_t report[k_cubHidrawCommandReport] = {};
    memcpy(report, pReport, std::min(cubReport, sizeof(report)));
    int r = -1;
    for (int nRound = 0; nRound < 50; ++nRound) {
        r = SetFeature(fd, report, sizeof(report));
        if (r >= 0)
            return r;
        if (BResetHungController(nHidraw, fd)) {
            r = SetFeature(fd, report, sizeof(report));
            if (r >= 0)
                return r;
        }
        Sys().SleepMicroseconds(500);
    }
    return r;
}

void ResetBLEReassembly(BLEReassembly_t *p)
{
    memset(p->buffer, 0, sizeof(p->buffer));
    p->nExpected = 0;
}

int AddBLESegment(BLEReassembly_t *p, const uint8_t *pReport, size_t cubReport)
{
    if (!p->bIsBLE)
        return int(cubReport);
    if (cubReport == 0 || pReport[0] != 3)
        return -1;
    if (cubReport != k_cubBLESegment) {
        printf("Bad segment size! %d\n", int(cubReport));
        for (size_t i = 0; i < cubReport; ++i)
            printf("%02x ", pReport[i]);
        printf("\n");
        ResetBLEReassembly(p);
        return -1;
    }
    uint8_t ubHeader = pReport[1];
    if (!(ubHeader & 0x80))
        return -1;
    int nSegment = ubHeader & 0x07;
    if (nSegment != p->nExpected) {
        ResetBLEReassembly(p);
        if (nSegment != 0)
            return -1;
    }
    memcpy(p->buffer + nSegment * k_cubBLESegmentPayload, pReport + 2, k_cubBLESegmentPayload);
    if (ubHeader & 0x40) {
        p->nExpected = 0;
        return nSegment * int(k_cubBLESegmentPayload) + int(k_cubBLESegmentPayload);
    }
    p->nExpected++;
    return -1;
}

int GetControllerReport(int fd, uint8_t *pReply)
{
    BLEReassembly_t *pState = BLEStateFor(fd);
    if (!pState->bIsBLE) {
        int r = -1;
        for (int nTry = 0; nTry < 50; ++nTry) {
            memset(pReply, 0, k_cubHidrawReply);
            r = GetFeature(fd, pReply, k_cubHidrawReply);
            if (r >= 0)
                return r;
            Sys().SleepMicroseconds(500);
        }
        return r;
    }
    ResetBLEReassembly(pState);
    int nTries = 0;
    // Progress restarts the try count; the total is bounded too, so a device that never ends a
    // message cannot hold the caller forever.
    for (int nReads = 0; nTries < 8 && nReads < 8 * (k_nBLEMaxSegments + 1); ++nReads) {
        uint8_t answer[k_cubBLESegment - 1] = {};
        answer[0] = 3;
        int r = GetFeature(fd, answer, sizeof(answer));
        int nLength = -1;
        if (r > 0) {
            uint8_t segment[k_cubBLESegment];
            segment[0] = 3;
            size_t cub = std::min<size_t>(size_t(r), sizeof(answer));
            memcpy(segment + 1, answer, cub);
            nLength = AddBLESegment(pState, segment, cub + 1);
            if (nLength < 0 && (answer[0] & 0x80) && cub + 1 == k_cubBLESegment && pState->nExpected > 0) {
                nTries = 0; // progress: a segment that leaves the message incomplete
                continue;
            }
        }
        if (nLength > 0) {
            // The reply buffer holds a report id and 64 bytes; a longer message cannot be a reply.
            if (size_t(nLength) > k_cubHidrawReply - 1) {
                ResetBLEReassembly(pState);
                return -1;
            }
            memset(pReply, 0, k_cubHidrawReply);
            memcpy(pReply + 1, pState->buffer, size_t(nLength));
            return nLength + 1;
        }
        ++nTries;
    }
    printf("Could not get a full ble packet after %d retries\n", 8);
    return -1;
}

int ReadInputReport(int fd, uint8_t *pBuffer, size_t cubBuffer)
{
    memset(pBuffer, 0, cubBuffer);
    return int(Sys().Read(fd, pBuffer, cubBuffer));
}

bool BResetHungController(int nHidraw, int fd)
{
    hidraw_devinfo info;
    if (!BGetRawInfo(fd, &info)) {
        printf("Couldn't reset HID device, couldn't get USB VID/PID\n");
        return false;
    }
    uint16_t unVendor = uint16_t(info.vendor), unProduct = uint16_t(info.product);
    if (BIsOwnWirelessReceiver(unVendor, unProduct) || BIsBLEProduct(info))
        return false;
    char szPattern[160];
    snprintf(szPattern, sizeof(szPattern), "/sys/bus/hid/devices/????:%.4X:%.4X.*/hidraw/hidraw%d", unVendor,
             unProduct, nHidraw);
    bool bAny = false;
    for (const std::string &path : Sys().Glob(szPattern)) {
        if (HidrawNumberOfPath(path) != nHidraw)
            continue;
        std::string busnum, devnum;
        BReadSmallFile(path + "/device/../../busnum", &busnum, 16);
        BReadSmallFile(path + "/device/../../devnum", &devnum, 16);
        int nBus = atoi(busnum.c_str()), nDev = atoi(devnum.c_str());
        // USB bus and device numbers are 1 to 999 ("%.3d" in the device path).
        if (nBus < 1 || nBus > 999 || nDev < 1 || nDev > 999) {
            printf("Warning: Couldn't open %s/device/../../busnum\n", path.c_str());
            return false;
        }
        char szUSB[64];
        snprintf(szUSB, sizeof(szUSB), "/dev/bus/usb/%.3d/%.3d", nBus, nDev);
        int usbfd = Sys().Open(szUSB, O_RDWR | O_CLOEXEC);
        if (usbfd < 0) {
            printf("Warning: Couldn't open %s\n", szUSB);
            return false;
        }
        printf("Wired controller hung, attempting USB device reset on %s\n", szUSB);
        if (Sys().Ioctl(usbfd, USBDEVFS_RESET, nullptr) < 0)
            printf("Warning: Couldn't reset the USB device %s\n", szUSB);
        Sys().Close(usbfd);
        bAny = true;
    }
    return bAny;
}

// ---------------------------------------------------------------------------------------------
// Set-up and commands.

bool BConfigureController(int nHidraw, int fd, bool bQuiet)
{
    hidraw_devinfo info;
    if (!BGetRawInfo(fd, &info)) {
        printf("HIDIOCGRAWINFO failed for controller at /dev/hidraw%d\n", nHidraw);
        return false;
    }
    bool bMouseMode = BMouseModeWanted() && !BIsBLEProduct(info);
    uint8_t reply[k_cubHidrawReply];
    if (SendCommand(nHidraw, fd, k_ubHidrawCmdGetAttributesValues) < 0) {
        if (!bQuiet)
            printf("GET_ATTRIBUTES_VALUES failed for controller at /dev/hidraw%d\n", nHidraw);
        return false;
    }
    int r = GetControllerReport(fd, reply);
    if (r < 3 || reply[1] != k_ubHidrawCmdGetAttributesValues || reply[2] > r) {
        if (!bQuiet)
            printf("Bad GET_ATTRIBUTES_VALUES response for controller at /dev/hidraw%d\n", nHidraw);
        return false;
    }
    if (SendCommand(nHidraw, fd, k_ubHidrawCmdClearDigitalMappings) < 0) {
        if (!bQuiet)
            printf("CLEAR_DIGITAL_MAPPINGS failed for controller at /dev/hidraw%d\n", nHidraw);
        return false;
    }
    if (SendCommand(nHidraw, fd, k_ubHidrawCmdLoadDefaultSettings, nullptr, 0, 3) < 0) {
        if (!bQuiet)
            printf("LOAD_DEFAULT_SETTINGS failed for controller at /dev/hidraw%d\n", nHidraw);
        return false;
    }
    static const HidrawSetting_t k_rgPlain[] = {{0x31, 2}, {0x07, 7}, {0x08, 7}, {0x18, 0}};
    static const HidrawSetting_t k_rgMouse[] = {{0x31, 2}, {0x07, 7}, {0x08, 0}, {0x18, 1}, {0x12, 20000}, {0x0C, 50}};
    bool bSettings = bMouseMode ? BSendSettings(nHidraw, fd, k_rgMouse, 6) : BSendSettings(nHidraw, fd, k_rgPlain, 4);
    if (!bSettings) {
        if (!bQuiet)
            printf("SET_SETTINGS failed for controller at /dev/hidraw%d\n", nHidraw);
        return false;
    }
    if (!bMouseMode)
        return true;
    bool bClear = false;
    for (int nRead = 0; nRead < 2 && !bClear; ++nRead) {
        if (nRead)
            Sys().SleepMicroseconds(3000);
        uint8_t zero = 0;
        if (SendCommand(nHidraw, fd, k_ubHidrawCmdGetDigitalMappings, &zero, 1) < 0) {
            printf("GET_DIGITAL_MAPPINGS failed for controller at /dev/hidraw%d\n", nHidraw);
            return false;
        }
        r = GetControllerReport(fd, reply);
        if (r < 4 || reply[1] != k_ubHidrawCmdGetDigitalMappings) {
            printf("Bad GET_DIGITAL_MAPPINGS response for controller at /dev/hidraw%d\n", nHidraw);
            return false;
        }
        bClear = reply[2] == 1 && reply[3] == 0xFF;
    }
    if (!bClear && !bQuiet)
        printf("Warning: CLEAR_DIGITAL_MAPPINGS never completed for controller at /dev/hidraw%d\n", nHidraw);
    static const uint8_t k_rgMappings[6] = {0x00, 0x01, 0x00, 0x01, 0x01, 0x01};
    if (SendCommand(nHidraw, fd, k_ubHidrawCmdSetDigitalMappings, k_rgMappings, 6) < 0) {
        printf("SET_DIGITAL_MAPPINGS failed for controller at /dev/hidraw%d\n", nHidraw);
        return false;
    }
    return true;
}

bool BInitializeController(int nHidraw, int fd)
{
    bool bGroupB = false;
    if (!BIsSupportedController(fd, &bGroupB))
        return false;
    if (!bGroupB) {
        if (!BConfigureController(nHidraw, fd, false)) {
            CloseController(fd);
            return false;
        }
        return true;
    }
    uint8_t reply[k_cubHidrawReply];
    GetControllerReport(fd, reply);
    int rnd = Sys().Open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (rnd < 0) {
        printf("failed to open /dev/urandom\n");
        CloseController(fd);
        return false;
    }
    uint8_t seed[16];
    ssize_t n = Sys().Read(rnd, seed, sizeof(seed));
    Sys().Close(rnd);
    // Every failure closes the controller, as the ones above do: the caller never has to guess.
    if (n != ssize_t(sizeof(seed))) {
        printf("Failed to read pseudorandom seed\n");
        CloseController(fd);
        return false;
    }
    if (SendCommand(nHidraw, fd, k_ubHidrawCmdSetPRNGEntropy, seed, 16) < 0) {
        printf("SET_PRNG_ENTROPY failed for controller at /dev/hidraw%d\n", nHidraw);
        CloseController(fd);
        return false;
    }
    uint8_t mouse[2] = {0, uint8_t(BMouseModeWanted() ? 1 : 0)};
    SendCommand(nHidraw, fd, k_ubHidrawCmdMouseMode, mouse, 2);
    BConfigureController(nHidraw, fd, true);
    return true;
}

bool BQueryControllerInfo(int nHidraw, int fd, uint32_t *pAttributes, int nAttributes, char *pszString,
                          size_t cubString, uint8_t *pChipID, uint32_t *punDeviceInfo)
{
    uint8_t reply[k_cubHidrawReply];
    if (pAttributes && nAttributes > 0) {
        if (SendCommand(nHidraw, fd, k_ubHidrawCmdGetAttributesValues) < 0) {
            printf("GET_ATTRIBUTES_VALUES failed for controller at /dev/hidraw%d\n", nHidraw);
            return false;
        }
        int r = GetControllerReport(fd, reply);
        if (r < 3 || reply[1] != k_ubHidrawCmdGetAttributesValues || reply[2] > r - 3) {
            printf("Bad GET_ATTRIBUTES_VALUES response for controller at /dev/hidraw%d\n", nHidraw);
            return false;
        }
        for (int i = 0; i + 5 <= reply[2]; i += 5) {
            const uint8_t *rec = reply + 3 + i;
            if (rec[0] < nAttributes)
                pAttributes[rec[0]] = uint32_t(rec[1]) | uint32_t(rec[2]) << 8 | uint32_t(rec[3]) << 16 | uint32_t(rec[4]) << 24;
        }
    }
    if (pszString && cubString > 0) {
        uint8_t attr = 1;
        uint8_t report[k_cubHidrawCommandReport];
        BuildCommand(report, k_ubHidrawCmdGetStringAttribute, &attr, 1);
        report[2] = 0x15;
        if (SendControllerReport(nHidraw, fd, report, 4) < 0) {
            printf("GET_STRING_ATTRIBUTE failed for controller at /dev/hidraw%d\n", nHidraw);
            return false;
        }
        Sys().SleepMicroseconds(25000);
        int r = GetControllerReport(fd, reply);
        if (r < 3 || reply[1] != k_ubHidrawCmdGetStringAttribute) {
            printf("Bad GET_STRING_ATTRIBUTE response for controller at /dev/hidraw%d\n", nHidraw);
            return false;
        }
        size_t cub = std::min<size_t>({20, cubString - 1, size_t(k_cubHidrawReply - 3)});
        memcpy(pszString, reply + 3, cub);
        pszString[cub] = '\0';
        pszString[cubString - 1] = '\0';
    }
    if (pChipID) {
        memset(pChipID, 0, 16);
        if (SendCommand(nHidraw, fd, k_ubHidrawCmdGetChipID) < 0) {
            printf("GET_CHIPID failed for controller at /dev/hidraw%d\n", nHidraw);
            printf("Bad GET_CHIPID response for controller at /dev/hidraw%d\n", nHidraw);
        } else {
            int r = GetControllerReport(fd, reply);
            if (r >= 20 && reply[1] == k_ubHidrawCmdGetChipID && reply[2] == 17 && reply[3] == 0)
                memcpy(pChipID, reply + 4, 16);
            else
                printf("Bad GET_CHIPID response for controller at /dev/hidraw%d\n", nHidraw);
        }
    }
    if (punDeviceInfo) {
        *punDeviceInfo = 0;
        if (SendCommand(nHidraw, fd, k_ubHidrawCmdGetDeviceInfo) < 0) {
            printf("GET_DEVICE_INFO failed for controller at /dev/hidraw%d\n", nHidraw);
        } else {
            int r = GetControllerReport(fd, reply);
            if (r >= 7 && reply[1] == k_ubHidrawCmdGetDeviceInfo && reply[2] >= 4)
                *punDeviceInfo = uint32_t(reply[3]) << 24 | uint32_t(reply[4]) << 16 | uint32_t(reply[5]) << 8 | reply[6];
        }
    }
    return true;
}

bool BSetSettings(int nHidraw, int fd, const HidrawSetting_t *pSettings, int nSettings)
{
    for (int iFirst = 0; iFirst < nSettings; iFirst += 20) {
        int n = std::min(20, nSettings - iFirst);
        uint8_t payload[60];
        for (int i = 0; i < n; ++i) {
            payload[i * 3] = pSettings[iFirst + i].id;
            payload[i * 3 + 1] = uint8_t(pSettings[iFirst + i].value);
            payload[i * 3 + 2] = uint8_t(pSettings[iFirst + i].value >> 8);
        }
        uint8_t report[k_cubHidrawCommandReport];
        BuildCommand(report, k_ubHidrawCmdSetSettings, payload, uint8_t(n * 3));
        bool bSent = false;
        for (int nTry = 0; nTry < 50 && !bSent; ++nTry) {
            if (nTry)
                Sys().SleepMicroseconds(500);
            bSent = SetFeature(fd, report, sizeof(report)) >= 0;
        }
        if (!bSent) {
            printf("SET_SETTINGS failed for controller at /dev/hidraw%d\n", nHidraw);
            return false;
        }
    }
    return true;
}

bool BTriggerHapticPulse(int nHidraw, int fd, bool bPad, uint16_t unOnTime, uint16_t unOffTime, uint16_t unRepeat)
{
    uint8_t payload[7] = {uint8_t(bPad ? 0 : 1), uint8_t(unOnTime), uint8_t(unOnTime >> 8), uint8_t(unOffTime),
                          uint8_t(unOffTime >> 8), uint8_t(unRepeat), uint8_t(unRepeat >> 8)};
    if (SendCommand(nHidraw, fd, k_ubHidrawCmdTriggerHapticPulse, payload, 7) < 0) {
        printf("TRIGGER_HAPTIC_PULSE failed for controller at /dev/hidraw%d\n", nHidraw);
        return false;
    }
    return true;
}

bool BEnablePairing(int nHidraw, int fd, bool bEnable, int nSeconds)
{
    uint8_t payload[2] = {0, 0};
    if (bEnable) {
        payload[0] = 1;
        payload[1] = uint8_t(nSeconds < 0 ? 60 : std::min(nSeconds, 255));
    }
    uint8_t report[k_cubHidrawCommandReport];
    BuildCommand(report, k_ubHidrawCmdEnablePairing, payload, 2);
    if (SendOnceWithReset(nHidraw, fd, report) < 0) {
        printf("ENABLE_PAIRING failed for controller at /dev/hidraw%d\n", nHidraw);
        return false;
    }
    return true;
}

bool BCommitOrDisconnectDevice(int nHidraw, int fd, int nFlag)
{
    uint8_t report[k_cubHidrawCommandReport];
    BuildCommand(report, nFlag == 1 ? k_ubHidrawCmdDisconnectDevice : k_ubHidrawCmdCommitDevice, nullptr, 0);
    if (SendOnceWithReset(nHidraw, fd, report) < 0) {
        printf("COMMIT_DEVICE/DISCONNECT_DEVICE failed for controller at /dev/hidraw%d\n", nHidraw);
        return false;
    }
    return true;
}

void SendCommand90(int nHidraw, int fd)
{
    uint8_t report[k_cubHidrawCommandReport];
    BuildCommand(report, k_ubHidrawCmd90, k_rgubKelvoGuardCommand90, 4);
    SendOnceWithReset(nHidraw, fd, report);
}

bool BTurnOffController(int nHidraw, int fd)
{
    if (SendCommand(nHidraw, fd, k_ubHidrawCmdTurnOffController, k_rgubKelvoGuardTurnOff, 4) < 0) {
        printf("TURN_OFF_CONTROLLER failed for controller at /dev/hidraw%d\n", nHidraw);
        return false;
    }
    return true;
}

namespace {

// Sends a command, then reads its reply: the reply's first meaningful byte (byte 0 when that is
// non-zero, else byte 1). Returns a pointer into reply, or null.
const uint8_t *RequestReply(int nHidraw, int fd, uint8_t ubCommand, uint8_t *reply, const char *pszName)
{
    uint8_t report[k_cubHidrawCommandReport];
    BuildCommand(report, ubCommand, nullptr, 0);
    if (SendOnceWithReset(nHidraw, fd, report) < 0) {
        printf("%s (set) failed for controller at /dev/hidraw%d\n", pszName, nHidraw);
        return nullptr;
    }
    memset(reply, 0, k_cubHidrawReply);
    reply[0] = 0;
    int r = GetFeature(fd, reply, k_cubHidrawCommandReport);
    if (r < 0 && BResetHungController(nHidraw, fd))
        r = GetFeature(fd, reply, k_cubHidrawCommandReport);
    if (r < 0)
        return nullptr;
    return reply[0] != 0 ? reply : reply + 1;
}

} // namespace

int GetDongleWirelessState(int nHidraw, int fd)
{
    uint8_t reply[k_cubHidrawReply];
    const uint8_t *p = RequestReply(nHidraw, fd, k_ubHidrawCmdDongleGetWirelessState, reply, "DONGLE_GET_WIRELESS_STATE");
    if (!p || p[0] != k_ubHidrawCmdDongleGetWirelessState || p[1] != 1) {
        printf("DONGLE_GET_WIRELESS_STATE (get) failed for controller at /dev/hidraw%d\n", nHidraw);
        return -1;
    }
    return p[2];
}

int64_t GetDeviceInfo(int nHidraw, int fd)
{
    uint8_t reply[k_cubHidrawReply];
    const uint8_t *p = RequestReply(nHidraw, fd, k_ubHidrawCmdGetDeviceInfo, reply, "ID_GET_DEVICE_INFO");
    if (!p || p[0] != k_ubHidrawCmdGetDeviceInfo || p[1] <= 3) {
        printf("ID_GET_DEVICE_INFO (get) failed for controller at /dev/hidraw%d\n", nHidraw);
        return -1;
    }
    return int64_t(uint32_t(p[2]) << 24 | uint32_t(p[3]) << 16 | uint32_t(p[4]) << 8 | p[5]);
}
