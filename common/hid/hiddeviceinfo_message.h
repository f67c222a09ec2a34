// HIDDeviceInfo_t to and from a CHIDDeviceInfo protobuf message, by field name through the
// message's reflection, so that this layer needs no generated class of its own.
#pragma once

#include <google/protobuf/message.h>

#include "common/hid/hiddevice.h"

// Sets every field that info has set (and only those). False when the message lacks a field
// of that name or type.
bool BFillHIDDeviceInfoMessage(const HIDDeviceInfo_t &info, google::protobuf::Message *pMessage);
// Reads every field that the message has set into *pInfo, emptied first; fields the message
// lacks stay unset. False only for a null pInfo.
bool BReadHIDDeviceInfoMessage(const google::protobuf::Message &message, HIDDeviceInfo_t *pInfo);
