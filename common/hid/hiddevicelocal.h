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

// The table in force (SDL's own functions unless a test installed another).
const HIDAPIFunctions_t &GetHIDAPIFunctions();
// The back end's process start-up step: its function table ready and "-nojoy" registered.
// Never fails; starts nothing.
void InitHIDDeviceLocalBackend();
// Installs a table (null restores SDL's). Not thread-safe: call before devices are in use.
void SetHIDAPIFunctionsForTesting(const HIDAPIFunctions_t *pFunctions);

// Wide text from hidapi as UTF-8; null gives the empty string.
std::string HIDWideToUTF8(const wchar_t *pwsz);

class CHIDDeviceLocal : public IHIDDevice
{
public:
    explicit CHIDDeviceLocal(SDL_hid_device *pDevice);
    ~CHIDDeviceLocal() override;
    CHIDDeviceLocal(const CHIDDeviceLocal &) = delete;
    CHIDDeviceLocal &operator=(const CHIDDeviceLocal &) = delete;

    int Write(const uint8_t *pData, size_t nLength) override;
    int Read(uint8_t *pBuffer, size_t nLength, int nTimeoutMS) override;
    int SendFeatureReport(const uint8_t *pData, size_t nLength) override;
    int GetFeatureReport(uint8_t *pBuffer, size_t nLength) override;
    bool SendReport(int nKind, const uint8_t *pData, size_t nLength) override;
    CUtlString GetManufacturerString() override;
    CUtlString GetProductString() override;
    CUtlString GetSerialNumberString() override;

private:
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

    void Update();
    bool BDevicesChanged() const { return m_bChanged; }
    void ClearDevicesChanged() { m_bChanged = false; }
    bool BEnabled() const { return m_bEnabled; }

    // Appends one entry per device found; 0 for a filter means any.
    void EnumerateDevices(uint16_t unVendorID, uint16_t unProductID, std::vector<HIDDeviceInfo_t> *pDevices);
    // A new device over the path, owned by the caller, or null.
    IHIDDevice *OpenDevice(const HIDDeviceInfo_t &info);

private:
    bool m_bEnabled = false;
    bool m_bChanged = false;
    int32_t m_nLastChangeCount = 0;
};
