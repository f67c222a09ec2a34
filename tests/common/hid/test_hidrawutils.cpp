// hidraw utilities against scripted controllers, receivers and a bootloader behind the
// system-call seam.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fnmatch.h>
#include <linux/hidraw.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/hid/hidrawutils.h"
#include "common/hid/kelvodeviceids.h"

namespace {

struct FakeDevice_t {
    uint16_t vendor = k_unKelvoVendorID, product = 0;
    bool bHung = false;               // feature sets fail until a USB reset
    int nFailSets = 0;                // feature sets that fail, then succeed
    std::vector<std::vector<uint8_t>> sets;   // every feature report set
    std::deque<std::vector<uint8_t>> answers; // scripted feature answers (BLE)
    uint8_t lastCommand = 0;
    // Bootloader
    bool bBootloader = false;
    std::vector<uint8_t> flash = std::vector<uint8_t>(256 * 512, 0xFF);
    int nSelectedPage = -1, nChunk = 0, nAddress = 0;
    std::deque<uint8_t> status;
    uint8_t ubStatus = 0;
    std::vector<std::string> log; // bootloader commands in order
};

class CFakeHidraw : public IHidrawSystem
{
public:
    CFakeHidraw() { SetHidrawSystemForTesting(this); }
    ~CFakeHidraw() override { SetHidrawSystemForTesting(nullptr); }

    FakeDevice_t &Add(int nHidraw, uint16_t product)
    {
        m_devices[nHidraw].product = product;
        return m_devices[nHidraw];
    }

    int Open(const char *pszPath, int) override
    {
        std::string path = pszPath;
        m_opened.push_back(path);
        int fd = m_nNextFd++;
        if (path.rfind("/dev/hidraw", 0) == 0) {
            int n = atoi(path.c_str() + 11);
            if (!m_devices.count(n))
                return -1;
            m_fds[fd] = {&m_devices[n], "", 0};
            return fd;
        }
        if (path.rfind("/dev/bus/usb/", 0) == 0) {
            if (!m_usbNodes.count(path))
                return -1;
            m_fds[fd] = {nullptr, path, 0};
            return fd;
        }
        auto it = m_files.find(path);
        if (it == m_files.end())
            return -1;
        m_fds[fd] = {nullptr, path, 0};
        return fd;
    }
    int Close(int fd) override
    {
        m_fds.erase(fd);
        return 0;
    }
    int Ioctl(int fd, unsigned long req, void *arg) override
    {
        auto it = m_fds.find(fd);
        if (it == m_fds.end())
            return -1;
        if (req == USBDEVFS_RESET) {
            m_resets.push_back(it->second.path);
            for (auto &[n, d] : m_devices)
                if (m_usbNodeOf[n] == it->second.path)
                    d.bHung = false;
            return 0;
        }
        FakeDevice_t *d = it->second.pDevice;
        if (!d)
            return -1;
        if (req == HIDIOCGRAWINFO) {
            auto *info = static_cast<hidraw_devinfo *>(arg);
            info->bustype = 3;
            info->vendor = int16_t(d->vendor);
            info->product = int16_t(d->product);
            return 0;
        }
        unsigned nLen = _IOC_SIZE(req);
        uint8_t *p = static_cast<uint8_t *>(arg);
        if ((req & ~(_IOC_SIZEMASK << _IOC_SIZESHIFT)) == (HIDIOCSFEATURE(0) & ~(_IOC_SIZEMASK << _IOC_SIZESHIFT)))
            return Set(*d, p, nLen);
        if ((req & ~(_IOC_SIZEMASK << _IOC_SIZESHIFT)) == (HIDIOCGFEATURE(0) & ~(_IOC_SIZEMASK << _IOC_SIZESHIFT)))
            return Get(*d, p, nLen);
        return -1;
    }
    ssize_t Read(int fd, void *buf, size_t n) override
    {
        auto it = m_fds.find(fd);
        if (it == m_fds.end())
            return -1;
        if (FakeDevice_t *d = it->second.pDevice) {
            if (d->status.empty()) {
                errno = EAGAIN;
                return -1;
            }
            *static_cast<uint8_t *>(buf) = d->status.front();
            d->status.pop_front();
            return 1;
        }
        const std::string &content = m_files[it->second.path];
        size_t cub = std::min(n, content.size() - std::min(content.size(), it->second.offset));
        memcpy(buf, content.data() + it->second.offset, cub);
        it->second.offset += cub;
        return ssize_t(cub);
    }
    std::vector<std::string> Glob(const char *pszPattern) override
    {
        std::vector<std::string> out;
        for (const std::string &p : m_sysfs)
            if (fnmatch(pszPattern, p.c_str(), FNM_PATHNAME) == 0)
                out.push_back(p);
        return out;
    }
    ssize_t Readlink(const char *pszPath, char *buf, size_t n) override
    {
        auto it = m_links.find(pszPath);
        if (it == m_links.end())
            return -1;
        size_t cub = std::min(n, it->second.size());
        memcpy(buf, it->second.data(), cub);
        return ssize_t(cub);
    }
    int Flock(int, int) override { return m_nFlockResult; }
    const char *Getenv(const char *pszName) override
    {
        auto it = m_env.find(pszName);
        return it == m_env.end() ? nullptr : it->second.c_str();
    }
    void SleepMicroseconds(unsigned int us) override { m_ullSlept += us; }

    // A wired device on USB bus 3, device 7, visible in sysfs.
    void AddToSysfs(int nHidraw, uint16_t product, bool bVendorInterface, const char *pszUSB = "/dev/bus/usb/003/007")
    {
        char dir[128];
        snprintf(dir, sizeof(dir), "/sys/bus/hid/devices/0003:%04X:%04X.%04X", k_unKelvoVendorID, product, nHidraw);
        std::string hid = std::string(dir) + "/hidraw/hidraw" + std::to_string(nHidraw);
        m_sysfs.push_back(hid);
        m_files[std::string(dir) + "/report_descriptor"] = bVendorInterface ? std::string("\x06\x00\xFF\x09", 4) : std::string("\x05\x01\x09\x05", 4);
        m_files[hid + "/device/../../busnum"] = "3\n";
        m_files[hid + "/device/../../devnum"] = "7\n";
        m_usbNodes.insert(pszUSB);
        m_usbNodeOf[nHidraw] = pszUSB;
    }

    std::map<int, FakeDevice_t> m_devices;
    std::vector<std::string> m_sysfs;
    std::map<std::string, std::string> m_files;
    std::map<std::string, std::string> m_links;
    std::map<std::string, std::string> m_env;
    std::set<std::string> m_usbNodes;
    std::map<int, std::string> m_usbNodeOf;
    std::vector<std::string> m_resets, m_opened;
    unsigned long long m_ullSlept = 0;
    int m_nFlockResult = 0;

private:
    struct Fd_t {
        FakeDevice_t *pDevice;
        std::string path;
        size_t offset;
    };

    int Set(FakeDevice_t &d, const uint8_t *p, unsigned n)
    {
        if (d.bHung)
            return -1;
        if (d.nFailSets > 0) {
            --d.nFailSets;
            return -1;
        }
        d.sets.emplace_back(p, p + n);
        if (!d.bBootloader) {
            d.lastCommand = n > 1 ? p[1] : 0;
            return int(n);
        }
        // Data reports are 65 bytes long; commands are short.
        switch (n == 65 ? 0 : p[1]) {
        case 0x02:
            d.nSelectedPage = p[2];
            d.nChunk = 0;
            d.log.push_back("select " + std::to_string(p[2]));
            break;
        case 0x06:
            d.nAddress = (d.nAddress & 0xFF) | p[2] << 8;
            break;
        case 0x03:
            d.nAddress = (d.nAddress & 0xFF00) | p[2];
            break;
        case 0x07:
            d.log.push_back("reset");
            break;
        default:
            break;
        }
        if (n == 65 && d.nSelectedPage >= 0 && d.nChunk < 8) {
            memcpy(d.flash.data() + d.nSelectedPage * 512 + d.nChunk * 64, p + 1, 64);
            d.nChunk++;
        }
        d.status.push_back(++d.ubStatus);
        return int(n);
    }
    int Get(FakeDevice_t &d, uint8_t *p, unsigned n)
    {
        if (d.bBootloader) {
            memset(p, 0, n);
            size_t iAddr = size_t(d.nAddress) * 64;
            if (iAddr + 64 <= d.flash.size())
                memcpy(p + 1, d.flash.data() + iAddr, std::min<size_t>(64, n - 1));
            return int(n);
        }
        if (!d.answers.empty()) {
            std::vector<uint8_t> a = d.answers.front();
            d.answers.pop_front();
            memcpy(p, a.data(), std::min<size_t>(a.size(), n));
            return int(std::min<size_t>(a.size(), n));
        }
        memset(p, 0, n);
        p[1] = d.lastCommand;
        switch (d.lastCommand) {
        case 0x83: // two attribute records
            p[2] = 10;
            p[3] = 1;
            p[4] = 0x78;
            p[5] = 0x56;
            p[8] = 9;
            p[9] = 0x11;
            break;
        case 0x82:
            p[2] = 1;
            p[3] = 0xFF;
            break;
        case 0xB4:
            p[2] = 1;
            p[3] = 2;
            break;
        case 0xA1:
            p[2] = 4;
            p[3] = 0x12;
            p[4] = 0x34;
            p[5] = 0x56;
            p[6] = 0x78;
            break;
        default:
            break;
        }
        return int(n);
    }

    std::map<int, Fd_t> m_fds;
    int m_nNextFd = 100;
};

std::vector<uint8_t> Commands(const FakeDevice_t &d)
{
    std::vector<uint8_t> out;
    for (const auto &s : d.sets)
        out.push_back(s.size() > 1 ? s[1] : 0);
    return out;
}

} // namespace

TEST(Hidraw, BLECommandBecomesFourSegments)
{
    CFakeHidraw sys;
    FakeDevice_t &d = sys.Add(4, k_unKelvoProductBLEController);
    int fd = -1;
    bool bGroupB = true;
    ASSERT_TRUE(BOpenController(4, &fd, &bGroupB));
    EXPECT_FALSE(bGroupB);
    EXPECT_TRUE(BIsBLEController(fd));
    uint8_t report[64];
    for (int i = 0; i < 64; ++i)
        report[i] = uint8_t(i);
    EXPECT_GE(SendControllerReport(4, fd, report, sizeof(report)), 0);
    ASSERT_EQ(d.sets.size(), 4u);
    const uint8_t headers[] = {0x80, 0x81, 0x82, 0xC3};
    for (int s = 0; s < 4; ++s) {
        ASSERT_EQ(d.sets[s].size(), 20u);
        EXPECT_EQ(d.sets[s][0], 3);
        EXPECT_EQ(d.sets[s][1], headers[s]);
        for (int i = 0; i < 18; ++i) {
            int iMessage = s * 18 + i; // byte of the report after its id
            EXPECT_EQ(d.sets[s][2 + i], iMessage < 63 ? uint8_t(iMessage + 1) : 0) << s << "/" << i;
        }
    }
    CloseController(fd);
}

TEST(Hidraw, BLEReassembly)
{
    BLEReassembly_t st;
    ResetBLEReassembly(&st);
    st.bIsBLE = true;
    auto seg = [](uint8_t header, uint8_t fill) {
        std::vector<uint8_t> s(20, fill);
        s[0] = 3;
        s[1] = header;
        return s;
    };
    auto a = seg(0x80, 0xA0), b = seg(0x81, 0xB0);
    EXPECT_EQ(AddBLESegment(&st, a.data(), a.size()), -1);
    testing::internal::CaptureStdout();
    std::vector<uint8_t> bad(19, 0x11);
    bad[0] = 3;
    EXPECT_EQ(AddBLESegment(&st, bad.data(), bad.size()), -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("Bad segment size! 19\n03 11 11", 0), 0u) << out;
    EXPECT_EQ(st.nExpected, 0); // the message being assembled is gone

    // Segment 2 when 1 is due: dropped, and a 0 then starts afresh.
    EXPECT_EQ(AddBLESegment(&st, a.data(), a.size()), -1);
    auto c = seg(0x82, 0xC0);
    EXPECT_EQ(AddBLESegment(&st, c.data(), c.size()), -1);
    EXPECT_EQ(st.nExpected, 0);
    EXPECT_EQ(AddBLESegment(&st, b.data(), b.size()), -1); // 1 when 0 is due: dropped
    EXPECT_EQ(AddBLESegment(&st, a.data(), a.size()), -1);
    auto last = seg(0xC1, 0xD0);
    EXPECT_EQ(AddBLESegment(&st, last.data(), last.size()), 36);
    EXPECT_EQ(st.buffer[0], 0xA0);
    EXPECT_EQ(st.buffer[18], 0xD0);
    EXPECT_EQ(st.nExpected, 0);
    auto notSegment = seg(0x01, 0);
    EXPECT_EQ(AddBLESegment(&st, notSegment.data(), notSegment.size()), -1);

    BLEReassembly_t usb;
    ResetBLEReassembly(&usb);
    usb.bIsBLE = false;
    EXPECT_EQ(AddBLESegment(&usb, bad.data(), 7), 7);
}

TEST(Hidraw, BLERepliesAreReassembledAndBounded)
{
    CFakeHidraw sys;
    FakeDevice_t &d = sys.Add(4, k_unKelvoProductBLEController);
    auto answer = [](uint8_t header, uint8_t fill) {
        std::vector<uint8_t> a(19, fill);
        a[0] = header;
        return a;
    };
    d.answers = {answer(0x80, 0x83), answer(0xC1, 0x22)};
    int fd = -1;
    bool bGroupB = false;
    ASSERT_TRUE(BOpenController(4, &fd, &bGroupB));
    uint8_t reply[65];
    ASSERT_EQ(GetControllerReport(fd, reply), 37);
    EXPECT_EQ(reply[0], 0);
    EXPECT_EQ(reply[1], 0x83);
    EXPECT_EQ(reply[19], 0x22);

    // Eight segments would make 144 bytes: more than a reply holds.
    d.answers.clear();
    for (int i = 0; i < 7; ++i)
        d.answers.push_back(answer(uint8_t(0x80 | i), 1));
    d.answers.push_back(answer(0xC7, 1));
    EXPECT_EQ(GetControllerReport(fd, reply), -1);

    // A device that never finishes a message: the read gives up.
    d.answers.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetControllerReport(fd, reply), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not get a full ble packet after 8 retries"), std::string::npos);
    CloseController(fd);
}

TEST(Hidraw, ConfigurationWithAndWithoutMouseMode)
{
    for (bool bMouse : {false, true}) {
        SCOPED_TRACE(bMouse);
        CFakeHidraw sys;
        if (!bMouse)
            sys.m_env["SDL_ENABLE_KELVO_CONTROLLER_MOUSE_MODE"] = "0";
        FakeDevice_t &d = sys.Add(2, k_unKelvoProductWiredController);
        int fd = -1;
        bool bGroupB = false;
        ASSERT_TRUE(BOpenController(2, &fd, &bGroupB));
        EXPECT_TRUE(BInitializeController(2, fd));
        std::vector<uint8_t> expected = {0x83, 0x81, 0x8E, 0x87};
        if (bMouse)
            expected.insert(expected.end(), {0x82, 0x80});
        EXPECT_EQ(Commands(d), expected);
        const std::vector<uint8_t> &settings = d.sets[3];
        EXPECT_EQ(settings.size(), 64u);
        if (bMouse) {
            EXPECT_EQ(settings[2], 18);
            EXPECT_EQ(settings[3 + 12], 0x12);
            EXPECT_EQ(settings[3 + 13], 0x20); // 20000 little-endian
            EXPECT_EQ(settings[3 + 14], 0x4E);
            const std::vector<uint8_t> &mappings = d.sets[5];
            EXPECT_EQ(std::vector<uint8_t>(mappings.begin() + 2, mappings.begin() + 9),
                      (std::vector<uint8_t>{6, 0, 1, 0, 1, 1, 1}));
        } else {
            EXPECT_EQ(std::vector<uint8_t>(settings.begin() + 2, settings.begin() + 15),
                      (std::vector<uint8_t>{12, 0x31, 2, 0, 0x07, 7, 0, 0x08, 7, 0, 0x18, 0, 0}));
        }
        CloseController(fd);
    }
}

TEST(Hidraw, GroupBInitialisationAndBLEIsNeverInMouseMode)
{
    CFakeHidraw sys;
    sys.m_files["/dev/urandom"] = std::string(16, '\x42');
    FakeDevice_t &d = sys.Add(6, k_unKelvoProductReceiverB1);
    int fd = -1;
    bool bGroupB = false;
    ASSERT_TRUE(BOpenController(6, &fd, &bGroupB));
    EXPECT_TRUE(bGroupB);
    EXPECT_TRUE(BInitializeController(6, fd));
    std::vector<uint8_t> cmds = Commands(d);
    ASSERT_GE(cmds.size(), 3u);
    EXPECT_EQ(cmds[0], 0x96);
    EXPECT_EQ(d.sets[0][2], 16);
    EXPECT_EQ(d.sets[0][3], 0x42);
    EXPECT_EQ(cmds[1], 0xB1);
    EXPECT_EQ(d.sets[1][4], 1); // mouse mode on

    CFakeHidraw sys2;
    FakeDevice_t &ble = sys2.Add(4, k_unKelvoProductBLEControllerB);
    // Replies for GET_ATTRIBUTES_VALUES over BLE.
    std::vector<uint8_t> a(19, 0);
    a[0] = 0xC0;
    a[1] = 0x83;
    a[2] = 0;
    ble.answers = {a};
    ASSERT_TRUE(BOpenController(4, &fd, &bGroupB));
    EXPECT_TRUE(BConfigureController(4, fd, true));
    // No GET/SET_DIGITAL_MAPPINGS segment: only four messages, one segment each... but every
    // message is cut into 18-byte pieces; check the command bytes of first segments.
    std::vector<uint8_t> firstBytes;
    for (const auto &s : ble.sets)
        if (s[1] & 0x80 && (s[1] & 0x07) == 0)
            firstBytes.push_back(s[2]);
    EXPECT_EQ(firstBytes, (std::vector<uint8_t>{0x83, 0x81, 0x8E, 0x87}));
    CloseController(fd);
}

TEST(Hidraw, Enumeration)
{
    CFakeHidraw sys;
    sys.AddToSysfs(1, k_unKelvoProductWiredController, true);
    sys.AddToSysfs(2, k_unKelvoProductWiredController, false); // keyboard interface
    sys.AddToSysfs(3, k_unKelvoProductBLEController, false);   // BLE counts as it is
    sys.AddToSysfs(5, k_unKelvoProductReceiverBootloader, false);
    sys.m_sysfs.push_back("/sys/bus/hid/devices/0003:045E:028E.0009/hidraw/hidraw9");
    int found[4] = {-1, -1, -1, -1};
    EXPECT_EQ(EnumerateControllers(found, 4), 2);
    EXPECT_EQ(found[0], 1);
    EXPECT_EQ(found[1], 3);
    EXPECT_EQ(EnumerateControllers(found, 1), 2);
    int boot[2] = {-1, -1};
    EXPECT_EQ(EnumerateBootloaderReceivers(boot, 2), 1);
    EXPECT_EQ(boot[0], 5);

    sys.Add(9, 0x028E).vendor = 0x045E;
    int fd = -1;
    bool bGroupB = false;
    EXPECT_FALSE(BOpenController(9, &fd, &bGroupB));
    EXPECT_EQ(fd, -1);
    EXPECT_FALSE(BOpenController(42, &fd, &bGroupB));
}

TEST(Hidraw, HungWiredControllerGetsAUSBReset)
{
    CFakeHidraw sys;
    sys.AddToSysfs(1, k_unKelvoProductWiredController, true);
    FakeDevice_t &d = sys.Add(1, k_unKelvoProductWiredController);
    d.bHung = true;
    int fd = -1;
    bool bGroupB = false;
    ASSERT_TRUE(BOpenController(1, &fd, &bGroupB));
    testing::internal::CaptureStdout();
    uint8_t report[64] = {0, 0x81};
    EXPECT_GE(SendControllerReport(1, fd, report, sizeof(report)), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(sys.m_resets, (std::vector<std::string>{"/dev/bus/usb/003/007"}));
    EXPECT_NE(out.find("Wired controller hung, attempting USB device reset on /dev/bus/usb/003/007"), std::string::npos);
    EXPECT_EQ(d.sets.size(), 1u);

    // A plain failure without a sysfs match: 50 rounds 500 us apart, no reset.
    d.nFailSets = 3;
    sys.m_sysfs.clear();
    EXPECT_GE(SendControllerReport(1, fd, report, sizeof(report)), 0);
    EXPECT_EQ(sys.m_ullSlept, 1500u);
    CloseController(fd);

    // Never a BLE controller or a group B product.
    for (uint16_t product : {k_unKelvoProductBLEController, k_unKelvoProductReceiverB2}) {
        CFakeHidraw other;
        other.AddToSysfs(7, product, true);
        FakeDevice_t &dev = other.Add(7, product);
        dev.bHung = true;
        ASSERT_TRUE(BOpenController(7, &fd, &bGroupB));
        EXPECT_FALSE(BResetHungController(7, fd));
        EXPECT_TRUE(other.m_resets.empty());
        CloseController(fd);
    }

    // Bus numbers that are not USB numbers open nothing.
    CFakeHidraw odd;
    odd.AddToSysfs(1, k_unKelvoProductWiredController, true);
    odd.Add(1, k_unKelvoProductWiredController);
    for (auto &[path, content] : odd.m_files)
        if (path.find("busnum") != std::string::npos)
            content = "../../x";
    ASSERT_TRUE(BOpenController(1, &fd, &bGroupB));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(BResetHungController(1, fd));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(odd.m_resets.empty());
}

TEST(Hidraw, QueriesAndSimpleCommands)
{
    CFakeHidraw sys;
    FakeDevice_t &d = sys.Add(1, k_unKelvoProductWiredController);
    int fd = -1;
    bool bGroupB = false;
    ASSERT_TRUE(BOpenController(1, &fd, &bGroupB));
    uint32_t attrs[4] = {};
    uint32_t unInfo = 0;
    EXPECT_TRUE(BQueryControllerInfo(1, fd, attrs, 4, nullptr, 0, nullptr, &unInfo));
    EXPECT_EQ(attrs[1], 0x5678u);
    EXPECT_EQ(unInfo, 0x12345678u);
    EXPECT_EQ(GetDongleWirelessState(1, fd), 2);
    EXPECT_EQ(GetDeviceInfo(1, fd), 0x12345678);
    d.sets.clear();
    EXPECT_TRUE(BEnablePairing(1, fd, true, -1));
    EXPECT_EQ(d.sets.back()[3], 1);
    EXPECT_EQ(d.sets.back()[4], 60);
    EXPECT_TRUE(BEnablePairing(1, fd, true, 1000));
    EXPECT_EQ(d.sets.back()[4], 255);
    EXPECT_TRUE(BEnablePairing(1, fd, false, 30));
    EXPECT_EQ(d.sets.back()[3], 0);
    EXPECT_EQ(d.sets.back()[4], 0);
    EXPECT_TRUE(BTriggerHapticPulse(1, fd, true, 0x102, 3, 4));
    EXPECT_EQ(std::vector<uint8_t>(d.sets.back().begin() + 1, d.sets.back().begin() + 10),
              (std::vector<uint8_t>{0x8F, 7, 0, 2, 1, 3, 0, 4, 0}));
    EXPECT_TRUE(BCommitOrDisconnectDevice(1, fd, 1));
    EXPECT_EQ(d.sets.back()[1], 0xB3);
    EXPECT_TRUE(BCommitOrDisconnectDevice(1, fd, 0));
    EXPECT_EQ(d.sets.back()[1], 0xB2);
    EXPECT_TRUE(BTurnOffController(1, fd));
    EXPECT_EQ(d.sets.back()[1], 0x9F);
    EXPECT_EQ(d.sets.back()[2], 4);
    std::vector<HidrawSetting_t> many(25, HidrawSetting_t{0x10, 0x0203});
    d.sets.clear();
    EXPECT_TRUE(BSetSettings(1, fd, many.data(), int(many.size())));
    ASSERT_EQ(d.sets.size(), 2u);
    EXPECT_EQ(d.sets[0][2], 60);
    EXPECT_EQ(d.sets[1][2], 15);
    CloseController(fd);
}

TEST(Hidraw, InputReports)
{
    HidrawControllerState_t s = {};
    uint8_t r[64] = {};
    r[0] = 1;
    r[2] = 1;
    r[4] = 5;
    r[10] = 0x08; // bit 19: left pad touched
    r[11] = 201;
    r[12] = 255;
    r[18] = uint8_t(20000 & 0xFF);
    r[19] = uint8_t(20000 >> 8);
    EXPECT_TRUE(BUpdateControllerState(r, sizeof(r), &s));
    EXPECT_EQ(s.left_x, 6176);
    EXPECT_EQ(s.left_y, 20318);
    EXPECT_EQ(s.left_trigger, 32516);
    EXPECT_EQ(s.right_trigger, 32767);
    EXPECT_EQ(s.packet_number, 5u);
    EXPECT_FALSE(BUpdateControllerState(r, sizeof(r), &s)); // same packet number
    EXPECT_FALSE(BUpdateControllerState(r, 20, &s));

    // Bluetooth LE: buttons and the right pad follow the flag bytes.
    uint8_t b[9] = {0x14, 0x02, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x80};
    HidrawControllerState_t before = s;
    EXPECT_TRUE(BUpdateControllerState(b, sizeof(b), &s));
    EXPECT_EQ(s.packet_number, before.packet_number + 1);
    EXPECT_EQ(s.buttons, 0x100000u);
    // (0, -32768) turned by +15 degrees, then moved by 1000 for the touch.
    EXPECT_EQ(s.right_x, 9480); // 8480.97 + 1000, toward zero
    EXPECT_EQ(s.right_y, -30651);
    EXPECT_FALSE(BUpdateControllerState(b, 5, &s)); // cut short
}

namespace {

struct Bootloader_t {
    CFakeHidraw sys;
    FakeDevice_t *pDevice;
    Bootloader_t()
    {
        pDevice = &sys.Add(3, k_unKelvoProductReceiverBootloader);
        pDevice->bBootloader = true;
        sys.m_links["/sys/class/hidraw/hidraw3"] = "../../devices/pci0000:00/usb3/3-1/3-1:1.0/hidraw/hidraw3";
    }
};

} // namespace

TEST(Hidraw, BootloaderWritesPagesLastToFirstAfterEnforcingTheJump)
{
    Bootloader_t boot;
    std::vector<uint8_t> image(513);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = uint8_t(i * 7 + 1);
    image[0] = 0x02;
    image[1] = 0x78;
    image[2] = 0x00;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(BFlashReceiverBootloader(3, "usb3", "usb9", image.data(), image.size()));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");
    EXPECT_EQ(boot.pDevice->log, (std::vector<std::string>{"select 0", "select 1", "select 0", "reset"}));
    EXPECT_EQ(0, memcmp(boot.pDevice->flash.data(), image.data(), image.size()));
    EXPECT_EQ(boot.pDevice->flash[513], 0xFF); // bytes past the image
    EXPECT_EQ(boot.pDevice->sets.back(), (std::vector<uint8_t>{0, 0x07, k_rgubKelvoGuardBootloaderReset[0],
                                                                k_rgubKelvoGuardBootloaderReset[1],
                                                                k_rgubKelvoGuardBootloaderReset[2]}));

    // Jump already there: page 0 is not written first.
    Bootloader_t again;
    again.pDevice->flash[0] = 0x02;
    again.pDevice->flash[1] = 0x78;
    again.pDevice->flash[2] = 0x00;
    EXPECT_TRUE(BFlashReceiverBootloader(3, nullptr, nullptr, image.data(), image.size()));
    EXPECT_EQ(again.pDevice->log, (std::vector<std::string>{"select 1", "select 0", "reset"}));
}

TEST(Hidraw, BootloaderRefusals)
{
    std::vector<uint8_t> huge(131072, 0);
    {
        Bootloader_t boot;
        EXPECT_FALSE(BFlashReceiverBootloader(3, nullptr, nullptr, huge.data(), huge.size()));
        EXPECT_TRUE(boot.pDevice->sets.empty());
        EXPECT_FALSE(BFlashReceiverBootloader(3, nullptr, nullptr, huge.data(), 0));
        EXPECT_TRUE(BFlashReceiverBootloader(3, nullptr, nullptr, huge.data(), 255 * 512));
    }
    {
        Bootloader_t boot;
        EXPECT_FALSE(BFlashReceiverBootloader(3, "usb4", nullptr, huge.data(), 100));
        EXPECT_FALSE(BFlashReceiverBootloader(3, nullptr, "3-1:1.0", huge.data(), 100));
        boot.sys.m_nFlockResult = -1;
        EXPECT_FALSE(BFlashReceiverBootloader(3, nullptr, nullptr, huge.data(), 100));
        EXPECT_TRUE(boot.pDevice->sets.empty());
    }
    {
        Bootloader_t boot;
        boot.pDevice->product = k_unKelvoProductWirelessReceiver; // not in its bootloader
        EXPECT_FALSE(BFlashReceiverBootloader(3, nullptr, nullptr, huge.data(), 100));
        EXPECT_TRUE(boot.pDevice->sets.empty());
    }
}

// Initialising a receiver closed the controller's descriptor on some failures (no random
// source) but not on others (a short seed, a refused SET_PRNG_ENTROPY), so a caller could not
// know whether to close it. Every failure closes it now.
TEST(HidrawRegressions, AFailedInitialisationAlwaysClosesTheDescriptor)
{
    struct Case {
        const char *pszWhat;
        bool bRandom;        // /dev/urandom exists
        size_t cubRandom;    // bytes it gives
        int nFailSets;       // feature sets the receiver refuses
    } rgCases[] = {
        { "no random source", false, 0, 0 },
        { "a short seed", true, 8, 0 },
        { "SET_PRNG_ENTROPY refused", true, 16, 100000 },
    };
    for (const Case &c : rgCases) {
        SCOPED_TRACE(c.pszWhat);
        CFakeHidraw sys;
        if (c.bRandom)
            sys.m_files["/dev/urandom"] = std::string(c.cubRandom, '\x42');
        FakeDevice_t &d = sys.Add(6, k_unKelvoProductReceiverB1);
        int fd = -1;
        bool bGroupB = false;
        ASSERT_TRUE(BOpenController(6, &fd, &bGroupB));
        ASSERT_TRUE(bGroupB);
        d.nFailSets = c.nFailSets;
        EXPECT_FALSE(BInitializeController(6, fd));
        hidraw_devinfo info = {};
        EXPECT_EQ(sys.Ioctl(fd, HIDIOCGRAWINFO, &info), -1) << "the descriptor is still open";
    }
}
