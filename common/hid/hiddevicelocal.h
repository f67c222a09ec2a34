// Raw HID devices opened through SDL's hidapi functions, and the manager that lists and opens
// them. Every SDL_hid_* call goes through a function table so that tests can script devices.
#pragma once

#include <SDL.h>
#include <SDL_hidapi.h>

#include <mutex>

#include "common/hid/hiddevice.h"
#include <vector>

struct HIDAPIFunctions_t {
    int (*init)();
    int (*exit)();
    Uint32 (*device_change_count)();
    SDL_hid_device_info *(*enumerate)(unsigned short vendor_id, unsigned short product_id);
    void (*free_enumeration)(SDL_hid_device_info *devs);
    SDL_hid_device *(*open_path)(const char *path, int exclusive);
    void (*close)(SDL_hid_device *dev);
    int (*set_nonblocking)(SDL_hid_device *dev, int nonblock);
    int (*write)(SDL_hid_device *dev, const unsigned char *data, size_t length);
    int (*read_timeout)(SDL_hid_device *dev, unsigned char *data, size_t length, int milliseconds);
    int (*send_feature_report)(SDL_hid_device *dev, const unsigned char *data, size_t length);
    int (*get_feature_report)(SDL_hid_device *dev, unsigned char *data, size_t length);
    int (*get_manufacturer_string)(SDL_hid_device *dev, wchar_t *string, size_t maxlen);
    int (*get_product_string)(SDL_hid_device *dev, wchar_t *string, size_t maxlen);
    int (*get_serial_number_string)(SDL_hid_device *dev, wchar_t *string, size_t maxlen);
};

// The table in force (SDL's own functions unless a test installed another); never fails.
const HIDAPIFunctions_t &GetHIDAPIFunctions();
// The back end's process start-up step: its function table ready and "-nojoy" registered.
// Never fails; starts nothing.
void InitHIDDeviceLocalBackend();
// Installs a table (null restores SDL's). Not thread-safe: call before devices are in use.
void SetHIDAPIFunctionsForTesting(const HIDAPIFunctions_t *pFunctions);

// Wide text from hidapi as UTF-8; null gives the empty string, and invalid characters become '?'.
// Never fails.
std::string HIDWideToUTF8(const wchar_t *pwsz);

class CHIDDeviceLocal : public IHIDDevice
{
public:
    explicit CHIDDeviceLocal(SDL_hid_device *pDevice);
    ~CHIDDeviceLocal() override;
    CHIDDeviceLocal(const CHIDDeviceLocal &) = delete;
    CHIDDeviceLocal &operator=(const CHIDDeviceLocal &) = delete;

    // hidapi's results as they come: -1 on failure (hidapi keeps the reason), Read 0 when no
    // report arrived in time.
    int Write(const uint8_t *pData, size_t nLength) override;
    int Read(uint8_t *pBuffer, size_t nLength, int nTimeoutMS) override;
    int SendFeatureReport(const uint8_t *pData, size_t nLength) override;
    int GetFeatureReport(uint8_t *pBuffer, size_t nLength) override;
    // Feature or output report: false when nothing was written. A Bluetooth disconnect has no
    // local action: true (after a failed assertion when the data is no text). False for an
    // unknown kind.
    bool SendReport(int nKind, const uint8_t *pData, size_t nLength) override;
    // Empty when hidapi fails; cut to 127 characters.
    CUtlString GetManufacturerString() override;
    CUtlString GetProductString() override;
    CUtlString GetSerialNumberString() override;

private:
    // As the string getters: empty when hidapi fails.
    CUtlString ReadString(int (*pfn)(SDL_hid_device *, wchar_t *, size_t));

    SDL_hid_device *m_pDevice;
    // The message thread and the report thread share the handle; hidapi's handles are not
    // safe for concurrent use, so every call on it is serialised here.
    std::mutex m_Mutex;
};

class CHIDDeviceLocalManager
{
public:
    CHIDDeviceLocalManager();
    ~CHIDDeviceLocalManager();
    CHIDDeviceLocalManager(const CHIDDeviceLocalManager &) = delete;
    CHIDDeviceLocalManager &operator=(const CHIDDeviceLocalManager &) = delete;

    // Notes whether hidapi's device list changed since the last look; nothing when disabled.
    void Update();
    bool BDevicesChanged() const { return m_bChanged; }
    void ClearDevicesChanged() { m_bChanged = false; }
    bool BEnabled() const { return m_bEnabled; }

    // Appends one entry per device found (devices without a path skipped); 0 for a filter means
    // any. Nothing when disabled ("-nojoy") or pDevices is null.
    void EnumerateDevices(uint16_t unVendorID, uint16_t unProductID, std::vector<HIDDeviceInfo_t> *pDevices);
    // A new device over the path, owned by the caller; null when disabled, the info has no path,
    // or hidapi cannot open it.
    IHIDDevice *OpenDevice(const HIDDeviceInfo_t &info);

private:
    bool m_bEnabled = false;
    bool m_bChanged = false;
    int32_t m_nLastChangeCount = 0;
};
