// Arbitrary bytes as a discovery datagram from the LAN and as one relayed by the remote-client
// service, through the server manager's checks and handlers (no socket: sends are dropped).
#include <cstddef>
#include <cstdint>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/servers/servermanager.h"

namespace
{
class CFuzzServerManager : public CServerManager
{
protected:
	bool BCreateDiscoverySocket() override { return true; }
	void DestroyDiscoverySocket() override {}
	bool BReceiveDatagram(CIPAndPort &, CUtlBuffer &) override { return false; }
	bool BSendDatagram(const CUtlBuffer &, const CIPAndPort &) override { return true; }
};

CFuzzServerManager *g_pManager = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	google::protobuf::SetLogHandler(nullptr);
	// Records go to a private folder that is emptied at start.
	static char szDir[] = "/tmp/kl_fuzz_discovery_XXXXXX";
	if (mkdtemp(szDir))
		SetPrefPathOverrideForTesting(szDir);
	g_pManager = new CFuzzServerManager;
	g_pManager->SetClientID(0x0102030405060708ull);
	g_pManager->BStart();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pubData, size_t cubData)
{
	if (!g_pManager)
		LLVMFuzzerInitialize(nullptr, nullptr);
	if (cubData > 0x10000)
		return 0;
	CIPAddress adr;
	adr.SetIPv4(0x0A000009);
	CUtlBuffer buf(pubData, int(cubData), CUtlBuffer::READ_ONLY);
	g_pManager->HandleDiscoveryPacket(CIPAndPort(adr, 27036), buf, false);
	g_pManager->OnRemotePacket(pubData, uint32(cubData));
	g_pManager->RunFrame();
	// What a LAN flood may make us keep stays bounded.
	if (g_pManager->GetServers().size() > k_cMaxUnpairedKnownServers)
		__builtin_trap();
	for (const auto &entry : g_pManager->GetServers()) {
		const KnownServer_t *pRecord = g_pManager->FindKnownServer(entry.first);
		if (!pRecord || pRecord->m_vecAddresses.size() > k_cMaxKnownServerAddresses ||
		    pRecord->m_vecHardwareAddresses.size() > k_cMaxKnownServerMACAddresses)
			__builtin_trap();
	}
	return 0;
}
