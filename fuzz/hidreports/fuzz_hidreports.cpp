// Device and host bytes that the HID back ends parse: controller input reports and Bluetooth LE
// segments read from hidraw, and the host's output and feature-report requests to an SDL
// gamepad device (one without a gamepad behind it: the state paths only).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/hid/hiddevicesdlgamepad.h"
#include "common/hid/hidrawutils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
    if (cubData == 0)
        return 0;
    uint8_t ubSelector = pData[0];
    const uint8_t *p = pData + 1;
    size_t n = cubData - 1;

    HidrawControllerState_t state = {};
    BUpdateControllerState(p, n, &state);
    BUpdateControllerState(p, n, &state);

    BLEReassembly_t ble;
    ResetBLEReassembly(&ble);
    ble.bIsBLE = (ubSelector & 1) != 0;
    // The input as a run of segments whose lengths come from the selector.
    size_t cubSegment = 18 + (ubSelector >> 1) % 4;
    for (size_t i = 0; i < n; i += cubSegment)
        AddBLESegment(&ble, p + i, std::min(cubSegment, n - i));

    static CHIDDeviceSDLGamepad *s_pDevice = new CHIDDeviceSDLGamepad(nullptr);
    std::vector<uint8_t> report(p, p + n);
    s_pDevice->Write(report.data(), report.size());
    std::vector<uint8_t> buf(ubSelector, 0);
    if (!buf.empty()) {
        buf[0] = n ? p[0] : 0;
        s_pDevice->GetFeatureReport(buf.data(), buf.size());
        s_pDevice->Read(buf.data(), buf.size(), 0);
    }
    return 0;
}
