// HIDDeviceInfo_t <-> CHIDDeviceInfo through protobuf reflection.
#include "common/hid/hiddeviceinfo_message.h"

#include <google/protobuf/descriptor.h>

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

namespace {


const FieldDescriptor *Find(const Message &m, const char *pszName, FieldDescriptor::CppType eType)
{
    const FieldDescriptor *pField = m.GetDescriptor()->FindFieldByName(pszName);
    if (!pField || pField->is_repeated() || pField->cpp_type() != eType)
        return nullptr;
    return pField;
}

// The fields, each with its member and kind.
struct Visitor_t {
    Message *pOut = nullptr;
    const Message *pIn = nullptr;
    HIDDeviceInfo_t *pInfoOut = nullptr;
    bool bOK = true;

    void U32(const char *pszName, const std::optional<uint32_t> &v, std::optional<uint32_t> *pOut_)
    {
        if (pOut && v) {
            const FieldDescriptor *f = Find(*pOut, pszName, FieldDescriptor::CPPTYPE_UINT32);
            if (f)
                pOut->GetReflection()->SetUInt32(pOut, f, *v);
            else
                bOK = false;
        }
        if (pIn) {
            const FieldDescriptor *f = Find(*pIn, pszName, FieldDescriptor::CPPTYPE_UINT32);
            if (f && pIn->GetReflection()->HasField(*pIn, f))
                *pOut_ = pIn->GetReflection()->GetUInt32(*pIn, f);
        }
    }
    void I32(const char *pszName, const std::optional<int32_t> &v, std::optional<int32_t> *pOut_, bool bEnum = false)
    {
        auto eType = bEnum ? FieldDescriptor::CPPTYPE_ENUM : FieldDescriptor::CPPTYPE_INT32;
        if (pOut && v) {
            const FieldDescriptor *f = Find(*pOut, pszName, eType);
            if (!f)
                bOK = false;
            else if (bEnum)
                pOut->GetReflection()->SetEnumValue(pOut, f, *v);
            else
                pOut->GetReflection()->SetInt32(pOut, f, *v);
        }
        if (pIn) {
            const FieldDescriptor *f = Find(*pIn, pszName, eType);
            if (f && pIn->GetReflection()->HasField(*pIn, f))
                *pOut_ = bEnum ? pIn->GetReflection()->GetEnumValue(*pIn, f) : pIn->GetReflection()->GetInt32(*pIn, f);
        }
    }
    void Bool(const char *pszName, const std::optional<bool> &v, std::optional<bool> *pOut_)
    {
        if (pOut && v) {
            const FieldDescriptor *f = Find(*pOut, pszName, FieldDescriptor::CPPTYPE_BOOL);
            if (f)
                pOut->GetReflection()->SetBool(pOut, f, *v);
            else
                bOK = false;
        }
        if (pIn) {
            const FieldDescriptor *f = Find(*pIn, pszName, FieldDescriptor::CPPTYPE_BOOL);
            if (f && pIn->GetReflection()->HasField(*pIn, f))
                *pOut_ = pIn->GetReflection()->GetBool(*pIn, f);
        }
    }
    void Str(const char *pszName, const std::optional<std::string> &v, std::optional<std::string> *pOut_)
    {
        if (pOut && v) {
            const FieldDescriptor *f = Find(*pOut, pszName, FieldDescriptor::CPPTYPE_STRING);
            if (f)
                pOut->GetReflection()->SetString(pOut, f, *v);
            else
                bOK = false;
        }
        if (pIn) {
            const FieldDescriptor *f = Find(*pIn, pszName, FieldDescriptor::CPPTYPE_STRING);
            if (f && pIn->GetReflection()->HasField(*pIn, f))
                *pOut_ = pIn->GetReflection()->GetString(*pIn, f);
        }
    }

    void Run(const HIDDeviceInfo_t &src, HIDDeviceInfo_t &dst)
    {
        I32("location", src.location, &dst.location, true);
        Str("path", src.path, &dst.path);
        U32("vendor_id", src.vendor_id, &dst.vendor_id);
        U32("product_id", src.product_id, &dst.product_id);
        Str("serial_number", src.serial_number, &dst.serial_number);
        U32("release_number", src.release_number, &dst.release_number);
        Str("manufacturer_string", src.manufacturer_string, &dst.manufacturer_string);
        Str("product_string", src.product_string, &dst.product_string);
        U32("usage_page", src.usage_page, &dst.usage_page);
        U32("usage", src.usage, &dst.usage);
        I32("interface_number", src.interface_number, &dst.interface_number);
        I32("ostype", src.ostype, &dst.ostype);
        Bool("is_generic_gamepad", src.is_generic_gamepad, &dst.is_generic_gamepad);
        Bool("is_generic_joystick", src.is_generic_joystick, &dst.is_generic_joystick);
        U32("caps_bits", src.caps_bits, &dst.caps_bits);
        U32("session_id", src.session_id, &dst.session_id);
        U32("caps_bits2", src.caps_bits2, &dst.caps_bits2);
    }
};

} // namespace

bool BFillHIDDeviceInfoMessage(const HIDDeviceInfo_t &info, Message *pMessage)
{
    if (!pMessage)
        return false;
    Visitor_t v;
    v.pOut = pMessage;
    HIDDeviceInfo_t unused;
    v.Run(info, unused);
    return v.bOK;
}

bool BReadHIDDeviceInfoMessage(const Message &message, HIDDeviceInfo_t *pInfo)
{
    if (!pInfo)
        return false;
    *pInfo = HIDDeviceInfo_t();
    Visitor_t v;
    v.pIn = &message;
    HIDDeviceInfo_t empty;
    v.Run(empty, *pInfo);
    return true;
}
