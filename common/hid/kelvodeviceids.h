// USB ids of the maker's own controllers and receivers. These are placeholders of this project
// (no real device carries them); every table and predicate that needs a maker id reads it here.
#pragma once

#include <cstdint>

constexpr uint16_t k_unKelvoVendorID = 0x3F1A;

// Earlier controller family (hidraw group A): wired controller, wireless receiver, three
// Bluetooth LE controllers and one more wired variant.
constexpr uint16_t k_unKelvoProductWiredController = 0x1102;
constexpr uint16_t k_unKelvoProductWirelessReceiver = 0x1142;
constexpr uint16_t k_unKelvoProductBLEController = 0x1106;
constexpr uint16_t k_unKelvoProductBLEControllerB = 0x1105;
constexpr uint16_t k_unKelvoProductBLEControllerC = 0x1107;
constexpr uint16_t k_unKelvoProductWiredControllerB = 0x1101;

// Later controller family (hidraw group B): the three products that start with no controller
// attached (receivers), recognised by BIsOwnWirelessReceiver.
constexpr uint16_t k_unKelvoProductReceiverB1 = 0x1304;
constexpr uint16_t k_unKelvoProductReceiverB2 = 0x1305;
constexpr uint16_t k_unKelvoProductReceiverB3 = 0x1306;

// The two products of each product pair predicate (the second pair is two receivers).
constexpr uint16_t k_unKelvoProductPairX1 = 0x1201;
constexpr uint16_t k_unKelvoProductPairX2 = 0x1202;
constexpr uint16_t k_unKelvoProductPairY1 = k_unKelvoProductReceiverB1;
constexpr uint16_t k_unKelvoProductPairY2 = k_unKelvoProductReceiverB2;

// The wireless receiver in its bootloader.
constexpr uint16_t k_unKelvoProductReceiverBootloader = 0x1042;

// Guard values the controllers and the receiver's bootloader require before they act
// (placeholders of this project, like the ids above).
constexpr uint8_t k_rgubKelvoGuardCommand90[4] = {0x5A, 0x3C, 0xA5, 0xC3};
constexpr uint8_t k_rgubKelvoGuardTurnOff[4] = {0x6F, 0x66, 0x66, 0x21};
constexpr uint8_t k_rgubKelvoGuardBootloaderReset[3] = {0x52, 0x53, 0x54};
