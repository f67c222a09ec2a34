// The HID device interface through which the host uses this machine's controllers, and the
// plain description of one device that the back ends fill for the device list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "kutil/utlstring.h"

// Disconnect methods of SendReport; the numbers travel on the wire (EHIDDeviceDisconnectMethod).
enum : int {
    k_nHIDDisconnectMethodUnknown = 0,
    k_nHIDDisconnectMethodBluetooth = 1,
    k_nHIDDisconnectMethodFeatureReport = 2,
    k_nHIDDisconnectMethodOutputReport = 3,
};

// Device locations on the wire (EHIDDeviceLocation).
enum : int {
    k_nHIDDeviceLocationLocal = 0,
    k_nHIDDeviceLocationRemote = 2,
    k_nHIDDeviceLocationAny = 3,
};

// One device as the back ends describe it. Each field is set or unset exactly as it goes into
// the CHIDDeviceInfo message (an unset field is not written on the wire; a set one is written
// even when it holds the default). hiddeviceinfo_message.h copies it into that message.
struct HIDDeviceInfo_t {
    std::optional<int32_t> location;
    std::optional<std::string> path;
    std::optional<uint32_t> vendor_id;
    std::optional<uint32_t> product_id;
    std::optional<std::string> serial_number;
    std::optional<uint32_t> release_number;
    std::optional<std::string> manufacturer_string;
    std::optional<std::string> product_string;
    std::optional<uint32_t> usage_page;
    std::optional<uint32_t> usage;
    std::optional<int32_t> interface_number;
    std::optional<int32_t> ostype;
    std::optional<bool> is_generic_gamepad;
    std::optional<bool> is_generic_joystick;
    std::optional<uint32_t> caps_bits;
    std::optional<uint32_t> session_id;
    std::optional<uint32_t> caps_bits2;

    // The path, or the empty string when unset; never fails.
    const std::string &Path() const
    {
        static const std::string s_empty;
        return path ? *path : s_empty;
    }
};

// An openable HID device. The integer operations return a byte count, 0 when there is nothing
// to report, or -1 on failure.
class IHIDDevice
{
public:
    virtual ~IHIDDevice() = default;
    // Unused queries of the wire interface; fixed answers, never a failure.
    virtual int ReservedQueryA() { return 0; }
    virtual int ReservedQueryB() { return 3; }
    // One output report; the first byte is the report number. As the class says: -1 on failure.
    virtual int Write(const uint8_t *pData, size_t nLength) = 0;
    // One input report; 0 when none arrived within the time, -1 on failure.
    virtual int Read(uint8_t *pBuffer, size_t nLength, int nTimeoutMS) = 0;
    // As Write, as a feature report: -1 on failure.
    virtual int SendFeatureReport(const uint8_t *pData, size_t nLength) = 0;
    // The first byte of the buffer holds the requested report number on entry. -1 on failure.
    virtual int GetFeatureReport(uint8_t *pBuffer, size_t nLength) = 0;
    // Carries out a disconnect by the method kind (k_nHIDDisconnectMethod*); false when the
    // report was not sent or the kind is unknown.
    virtual bool SendReport(int nKind, const uint8_t *pData, size_t nLength) = 0;
    // The device's texts; empty when the device gives none or the read fails.
    virtual CUtlString GetManufacturerString() = 0;
    virtual CUtlString GetProductString() = 0;
    virtual CUtlString GetSerialNumberString() = 0;
    // Unused queries of the wire interface; fixed answers, never a failure.
    virtual int ReservedQueryC() { return 0; }
    virtual int ReservedQueryD() { return 0; }
};

// The "-nojoy" command-line option: each back end registers it at process start-up (the second
// registration gets the first one's handle).
constexpr char k_szNoJoyOption[] = "-nojoy";
constexpr char k_szNoJoyOptionHelp[] = "Disable controller support";
// Whether "-nojoy" is on the program's command line (registered on first use if start-up has
// not); false without it.
bool BControllerSupportDisabledByCommandLine();
