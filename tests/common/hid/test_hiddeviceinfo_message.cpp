// HIDDeviceInfo_t into and out of a CHIDDeviceInfo message, on a message type built here from
// the wire schema's field numbers (the generated class has the same descriptor).
#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>

#include <memory>

#include "common/hid/hiddeviceinfo_message.h"

using namespace google::protobuf;

namespace {

class DeviceInfoMessage : public testing::Test
{
protected:
    void SetUp() override
    {
        FileDescriptorProto file;
        file.set_name("hiddeviceinfo_test.proto");
        EnumDescriptorProto *e = file.add_enum_type();
        e->set_name("EHIDDeviceLocation");
        for (auto [name, number] : {std::pair{"k_EDeviceLocationLocal", 0}, {"k_EDeviceLocationRemote", 2}, {"k_EDeviceLocationAny", 3}}) {
            EnumValueDescriptorProto *v = e->add_value();
            v->set_name(name);
            v->set_number(number);
        }
        DescriptorProto *m = file.add_message_type();
        m->set_name("CHIDDeviceInfo");
        struct {
            const char *name;
            int number;
            FieldDescriptorProto::Type type;
        } fields[] = {
            {"location", 1, FieldDescriptorProto::TYPE_ENUM},       {"path", 2, FieldDescriptorProto::TYPE_STRING},
            {"vendor_id", 3, FieldDescriptorProto::TYPE_UINT32},    {"product_id", 4, FieldDescriptorProto::TYPE_UINT32},
            {"serial_number", 5, FieldDescriptorProto::TYPE_STRING}, {"release_number", 6, FieldDescriptorProto::TYPE_UINT32},
            {"manufacturer_string", 7, FieldDescriptorProto::TYPE_STRING}, {"product_string", 8, FieldDescriptorProto::TYPE_STRING},
            {"usage_page", 9, FieldDescriptorProto::TYPE_UINT32},   {"usage", 10, FieldDescriptorProto::TYPE_UINT32},
            {"interface_number", 11, FieldDescriptorProto::TYPE_INT32}, {"ostype", 12, FieldDescriptorProto::TYPE_INT32},
            {"is_generic_gamepad", 13, FieldDescriptorProto::TYPE_BOOL}, {"is_generic_joystick", 14, FieldDescriptorProto::TYPE_BOOL},
            {"caps_bits", 15, FieldDescriptorProto::TYPE_UINT32},   {"session_id", 16, FieldDescriptorProto::TYPE_UINT32},
            {"caps_bits2", 21, FieldDescriptorProto::TYPE_UINT32},
        };
        for (const auto &f : fields) {
            FieldDescriptorProto *p = m->add_field();
            p->set_name(f.name);
            p->set_number(f.number);
            p->set_type(f.type);
            p->set_label(FieldDescriptorProto::LABEL_OPTIONAL);
            if (f.type == FieldDescriptorProto::TYPE_ENUM)
                p->set_type_name(".EHIDDeviceLocation");
        }
        const FileDescriptor *pFile = m_pool.BuildFile(file);
        ASSERT_NE(pFile, nullptr);
        m_pPrototype = m_factory.GetPrototype(pFile->FindMessageTypeByName("CHIDDeviceInfo"));
    }
    std::unique_ptr<Message> New() { return std::unique_ptr<Message>(m_pPrototype->New()); }

    DescriptorPool m_pool;
    DynamicMessageFactory m_factory;
    const Message *m_pPrototype = nullptr;
};

} // namespace

TEST_F(DeviceInfoMessage, SetFieldsAreWrittenEvenWhenEmpty)
{
    HIDDeviceInfo_t info;
    info.serial_number = "";
    auto msg = New();
    ASSERT_TRUE(BFillHIDDeviceInfoMessage(info, msg.get()));
    EXPECT_EQ(msg->SerializeAsString(), std::string("\x2A\x00", 2));

    HIDDeviceInfo_t none;
    auto empty = New();
    ASSERT_TRUE(BFillHIDDeviceInfoMessage(none, empty.get()));
    EXPECT_EQ(empty->SerializeAsString(), "");
}

TEST_F(DeviceInfoMessage, RoundTripOfALocalDevice)
{
    HIDDeviceInfo_t info;
    info.location = 0;
    info.path = "/dev/hidraw3";
    info.vendor_id = 0x045E;
    info.product_id = 0x028E;
    info.serial_number = "";
    info.interface_number = -1;
    info.ostype = -203;
    info.is_generic_gamepad = true;
    info.caps_bits = 0x43FF;
    info.caps_bits2 = 7;
    auto msg = New();
    ASSERT_TRUE(BFillHIDDeviceInfoMessage(info, msg.get()));
    std::string wire = msg->SerializeAsString();
    // interface_number -1: tag 0x58 and a ten-byte varint.
    EXPECT_NE(wire.find(std::string("\x58\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 11)), std::string::npos);

    auto parsed = New();
    ASSERT_TRUE(parsed->ParseFromString(wire));
    HIDDeviceInfo_t back;
    ASSERT_TRUE(BReadHIDDeviceInfoMessage(*parsed, &back));
    EXPECT_EQ(back.location, 0);
    EXPECT_EQ(back.Path(), "/dev/hidraw3");
    EXPECT_EQ(back.vendor_id, 0x045Eu);
    EXPECT_EQ(back.serial_number, std::optional<std::string>(""));
    EXPECT_EQ(back.interface_number, -1);
    EXPECT_EQ(back.ostype, -203);
    EXPECT_EQ(back.is_generic_gamepad, true);
    EXPECT_FALSE(back.is_generic_joystick.has_value());
    EXPECT_EQ(back.caps_bits, 0x43FFu);
    EXPECT_EQ(back.caps_bits2, 7u);
    EXPECT_FALSE(back.product_string.has_value());
}

TEST_F(DeviceInfoMessage, AMessageWithoutTheFieldIsReported)
{
    FileDescriptorProto file;
    file.set_name("other.proto");
    file.add_message_type()->set_name("Other");
    const FileDescriptor *pFile = m_pool.BuildFile(file);
    ASSERT_NE(pFile, nullptr);
    std::unique_ptr<Message> other(m_factory.GetPrototype(pFile->FindMessageTypeByName("Other"))->New());
    HIDDeviceInfo_t info;
    info.path = "x";
    EXPECT_FALSE(BFillHIDDeviceInfoMessage(info, other.get()));
}
