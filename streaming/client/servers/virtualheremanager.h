// CVirtualHereManager: sharing local USB devices with the host through VirtualHere. This build
// runs no VirtualHere client: every operation does nothing or answers false, and the device list
// stays empty. The interface is the one the stream player, the settings menu and the VirtualHere
// panel use, so a working client can fill it without changing them.
#pragma once

#include <unordered_map>
#include <vector>

#include "kbase/ktypes.h"

// One USB device as the VirtualHere client reports it; owns its three strings.
struct VirtualHereDevice_t
{
	VirtualHereDevice_t() = default;
	VirtualHereDevice_t(const char *pszID, const char *pszName, const char *pszAddress, uint16 unVendorID, uint16 unProductID);
	~VirtualHereDevice_t();
	VirtualHereDevice_t(const VirtualHereDevice_t &other);
	VirtualHereDevice_t &operator=(const VirtualHereDevice_t &other);

	char *m_sID = nullptr;      // not read in this build
	char *m_sName = nullptr;    // display name (UTF-8)
	char *m_sAddress = nullptr; // VirtualHere address, sent to the host to share the device
	uint16 m_unVendorID = 0;
	uint16 m_unProductID = 0;
};

class IVirtualHereDeviceDelegate
{
public:
	virtual void OnVirtualHereDeviceAdded(const VirtualHereDevice_t &device) = 0;
	virtual void OnVirtualHereDeviceRemoved(const VirtualHereDevice_t &device) = 0;

protected:
	~IVirtualHereDeviceDelegate() = default;
};

class CVirtualHereManager
{
public:
	CVirtualHereManager() = default;
	virtual ~CVirtualHereManager();

	void Start() {}
	void Shutdown() {}
	void RefreshDevices() {}
	void AddDeviceDelegate(IVirtualHereDeviceDelegate *) {}
	bool BIsAvailable() const { return false; }
	bool BIsDeviceShared(uint16, uint16) const { return false; }
	void SetDeviceShared(uint16, uint16, bool) {}
	void SetHostReady() {}

	// The devices the VirtualHere client reports, in its order (always empty in this build).
	std::vector<VirtualHereDevice_t> m_vecDevices;

private:
	std::unordered_map<uint32, bool> m_mapShared;
	std::vector<uint32> m_vecPending;
};
