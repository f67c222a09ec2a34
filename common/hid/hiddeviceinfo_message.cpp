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

    // One field of either direction: the value into the message when there is one (a message
    // without the field, or with it of another kind, makes bOK false), and the message's value,
    // when it has the field set, into *pOut_.
    template <class T, class TSet, class TGet>
    void Field(const char *pszName, FieldDescriptor::CppType eType, const std::optional<T> &v, std::optional<T> *pOut_,
               TSet pfnSet, TGet pfnGet)
    {
        if (pOut && v) {
            const FieldDescriptor *f = Find(*pOut, pszName, eType);
            if (f)
                (pOut->GetReflection()->*pfnSet)(pOut, f, *v);
            else
                bOK = false;
        }
        if (pIn) {
            const FieldDescriptor *f = Find(*pIn, pszName, eType);
            if (f && pIn->GetReflection()->HasField(*pIn, f))
                *pOut_ = (pIn->GetReflection()->*pfnGet)(*pIn, f);
        }
    }
    void U32(const char *pszName, const std::optional<uint32_t> &v, std::optional<uint32_t> *pOut_)
    {
        Field(pszName, FieldDescriptor::CPPTYPE_UINT32, v, pOut_, &Reflection::SetUInt32, &Reflection::GetUInt32);
    }
    void I32(const char *pszName, const std::optional<int32_t> &v, std::optional<int32_t> *pOut_, bool bEnum = false)
    {
        if (bEnum)
            Field(pszName, FieldDescriptor::CPPTYPE_ENUM, v, pOut_, &Reflection::SetEnumValue, &Reflection::GetEnumValue);
        else
            Field(pszName, FieldDescriptor::CPPTYPE_INT32, v, pOut_, &Reflection::SetInt32, &Reflection::GetInt32);
    }
    void Bool(const char *pszName, const std::optional<bool> &v, std::optional<bool> *pOut_)
    {
        Field(pszName, FieldDescriptor::CPPTYPE_BOOL, v, pOut_, &Reflection::SetBool, &Reflection::GetBool);
    }
    void Str(const char *pszName, const std::optional<std::string> &v, std::optional<std::string> *pOut_)
    {
        Field(pszName, FieldDescriptor::CPPTYPE_STRING, v, pOut_, &Reflection::SetString, &Reflection::GetString);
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
