// The VirtualHere manager of this build: every operation empty or false, device records owning
// their strings.
#include <gtest/gtest.h>

#include "streaming/client/servers/virtualheremanager.h"

namespace
{
class CRecordingDeviceDelegate : public IVirtualHereDeviceDelegate
{
public:
	int m_cCalls = 0;
	void OnVirtualHereDeviceAdded(const VirtualHereDevice_t &) override { ++m_cCalls; }
	void OnVirtualHereDeviceRemoved(const VirtualHereDevice_t &) override { ++m_cCalls; }
};

TEST(VirtualHereManager, AnswersFalseAndCallsNobodyInAnyOrder)
{
	CRecordingDeviceDelegate delegate;
	CVirtualHereManager manager;
	EXPECT_FALSE(manager.BIsAvailable());
	EXPECT_TRUE(manager.m_vecDevices.empty());
	EXPECT_FALSE(manager.BIsDeviceShared(0x28de, 0x1205));
	manager.SetHostReady();
	manager.AddDeviceDelegate(&delegate);
	manager.AddDeviceDelegate(&delegate);
	manager.RefreshDevices();
	manager.Shutdown();
	manager.Start();
	manager.SetDeviceShared(0x28de, 0x1205, true);
	manager.RefreshDevices();
	EXPECT_FALSE(manager.BIsDeviceShared(0x28de, 0x1205));
	EXPECT_FALSE(manager.BIsAvailable());
	EXPECT_TRUE(manager.m_vecDevices.empty());
	EXPECT_EQ(delegate.m_cCalls, 0);
	CVirtualHereManager().Start(); // made and destroyed at once
}

// Destroying a manager that holds records frees every string once (ASan checks both ways).
TEST(VirtualHereManager, RecordsAreFreedOnce)
{
	auto *pManager = new CVirtualHereManager;
	pManager->m_vecDevices.emplace_back("id-1", "Gamepad", "host.1", 0x045e, 0x028e);
	pManager->m_vecDevices.emplace_back("id-2", "Wheel", "host.2", 0x046d, 0xc24f);
	VirtualHereDevice_t copy = pManager->m_vecDevices[0];
	copy = pManager->m_vecDevices[1];
	pManager->m_vecDevices.push_back(copy);
	EXPECT_STREQ(pManager->m_vecDevices[2].m_sName, "Wheel");
	EXPECT_NE(pManager->m_vecDevices[2].m_sName, pManager->m_vecDevices[1].m_sName);
	delete pManager;
	EXPECT_STREQ(copy.m_sAddress, "host.2");
}
} // namespace
