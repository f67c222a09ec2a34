// The VirtualHere exchange from the client's side: the host's ready answer (control message 103,
// read by the stream client's reader of it) and the device records the VirtualHere client
// reports, through the player's USB sharing. This build runs no VirtualHere client of its own,
// so its device records come from the input here, as a working client would hand them over:
// names and addresses of any bytes, any vendor and product id, shared or not. Then:
// - the request goes to the host once per stream, and only when a shared device was seen;
// - nothing is shared before the host is ready, and after it every shared device is, once for
//   each time it is offered, with its own address, after the request;
// - the only SDL hints set are the controller drivers' "SDL_JOYSTICK_HIDAPI_*", set to "0".
//
// Input: records [length u16 little-endian][bytes]: the ready answer's payload (the length's top
// bit: no answer comes), then up to 16 devices, each [flags][vendor u16][product u16] then the
// name up to a NUL byte and the address after it. flags bit 0: shared; 1: no name; 2: no address;
// 3: in the manager's list when the answer comes; 4: reported before the answer; 5: after it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <google/protobuf/stubs/logging.h>

#include "fuzz/records_fuzz.h"
#include "kelvomessages_farcast.pb.h"
#include "streaming/client/player/hid/hidusbsharing.h"
#include "streaming/client/session/streamclient.h"

namespace
{
constexpr size_t k_cMaxDevices = 16;

void Check(bool b)
{
	if (!b)
		__builtin_trap();
}

class CFuzzSharingHost : public IHIDUSBSharingHost
{
public:
	bool BIsUSBDeviceShared(uint16_t unVendorID, uint16_t unProductID) override
	{
		return m_setShared.count({ unVendorID, unProductID }) != 0;
	}
	void SetVirtualHereHostReady() override { ++m_cHostReady; }
	const std::vector<VirtualHereDevice_t> &GetVirtualHereDevices() override { return m_vecListed; }
	void SendVirtualHereRequest() override
	{
		Check(m_vecShares.empty());
		++m_cRequests;
	}
	void SendVirtualHereShareDevice(const char *pszAddress) override
	{
		Check(pszAddress != nullptr && m_cRequests == 1 && m_cHostReady == 1);
		m_vecShares.push_back(pszAddress);
	}
	void SetSDLHint(const char *pszName, const char *pszValue) override
	{
		Check(strncmp(pszName, "SDL_JOYSTICK_HIDAPI_", 20) == 0 && strcmp(pszValue, "0") == 0);
	}

	std::set<std::pair<uint16_t, uint16_t>> m_setShared;
	std::vector<VirtualHereDevice_t> m_vecListed;
	int m_cHostReady = 0;
	int m_cRequests = 0;
	std::vector<std::string> m_vecShares;
};

struct FuzzDevice_t
{
	uint8_t m_ubFlags;
	VirtualHereDevice_t m_Device;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	google::protobuf::SetLogHandler(nullptr);
	SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
	if (cubData > 0x10000)
		return 0;
	FuzzRecordReader_t reader{ pData, cubData };
	const uint8_t *pReply = nullptr;
	size_t cubReply = 0;
	bool bNoAnswer = true;
	if (!reader.BNext(&pReply, &cubReply, &bNoAnswer))
		return 0;
	std::vector<FuzzDevice_t> vecDevices;
	CFuzzSharingHost host;
	const uint8_t *pRecord;
	size_t cubRecord;
	bool bFlag;
	while (vecDevices.size() < k_cMaxDevices && reader.BNext(&pRecord, &cubRecord, &bFlag)) {
		if (cubRecord < 5)
			continue;
		const uint8_t ubFlags = pRecord[0];
		const uint16_t unVendor = uint16_t(pRecord[1] | pRecord[2] << 8), unProduct = uint16_t(pRecord[3] | pRecord[4] << 8);
		const std::string sRest(reinterpret_cast<const char *>(pRecord + 5), cubRecord - 5);
		const size_t ibNul = std::min(sRest.find('\0'), sRest.size());
		const std::string sName = sRest.substr(0, ibNul);
		const std::string sAddress = ibNul < sRest.size() ? sRest.substr(ibNul + 1) : std::string();
		vecDevices.push_back({ ubFlags, VirtualHereDevice_t("id", (ubFlags & 2) ? nullptr : sName.c_str(),
			(ubFlags & 4) ? nullptr : sAddress.c_str(), unVendor, unProduct) });
		if (ubFlags & 1)
			host.m_setShared.insert({ unVendor, unProduct });
		if (ubFlags & 8)
			host.m_vecListed.push_back(vecDevices.back().m_Device);
	}

	CHIDUSBSharing sharing(&host);
	sharing.OnStreamStart();
	auto Offer = [&](uint8_t ubWhen) {
		for (const FuzzDevice_t &device : vecDevices)
			if (device.m_ubFlags & ubWhen)
				sharing.OnVirtualHereDeviceAdded(device.m_Device);
	};
	// What the sharing should have sent so far: the request after the first shared device, the
	// addresses of the shared devices offered once the host is ready.
	bool bSharedSeen = false;
	std::vector<std::string> vecExpected;
	auto Expect = [&](const VirtualHereDevice_t &device, bool bReady) {
		if (!host.BIsUSBDeviceShared(device.m_unVendorID, device.m_unProductID))
			return;
		bSharedSeen = true;
		if (bReady)
			vecExpected.push_back(device.m_sAddress ? device.m_sAddress : "");
	};

	Offer(16);
	for (const FuzzDevice_t &device : vecDevices)
		if (device.m_ubFlags & 16)
			Expect(device.m_Device, false);
	Check(host.m_vecShares.empty() && !sharing.BHostReady());

	bool bReady = false;
	if (!bNoAnswer) {
		CStreamFrame frame(k_EStreamChannelControl, k_EStreamControlVirtualHereReady);
		uint8 *pPayload = frame.AppendPayload(int32(cubReply));
		Check(pPayload != nullptr || cubReply == 0);
		if (cubReply)
			memcpy(pPayload, pReply, cubReply);
		uint32 cLicensed = 0;
		if (BReadVirtualHereReadyReply(frame, &cLicensed)) {
			// Parsed once more independently of the stream client's reader.
			CVirtualHereReadyMsg msg;
			Check(msg.ParseFromArray(pReply, int(cubReply)) && msg.licensed_device_count() == cLicensed);
			sharing.OnVirtualHereReady();
			bReady = true;
			for (const VirtualHereDevice_t &device : host.m_vecListed)
				Expect(device, true);
		}
	}
	Offer(32);
	for (const FuzzDevice_t &device : vecDevices)
		if (device.m_ubFlags & 32)
			Expect(device.m_Device, bReady);

	Check(sharing.BHostReady() == bReady && host.m_cHostReady == (bReady ? 1 : 0));
	Check(host.m_cRequests == (bSharedSeen ? 1 : 0) && sharing.BSharingRequested() == bSharedSeen);
	Check(host.m_vecShares == vecExpected);
	return 0;
}
