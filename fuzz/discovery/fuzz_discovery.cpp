// Arbitrary bytes as a discovery datagram from the LAN and as one relayed by the remote-client
// service, through the server manager's checks and handlers (no socket: sends are dropped).
// Then the same bytes once more as the body of an authorization response, a streaming response
// or a proof request (the first byte picks which, and the request state it meets: idle, Internet
// pairing starting or waiting, LAN pairing, streaming request, granted), from the request's host
// or another one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <google/protobuf/stubs/logging.h>

#include "common/crypto/crypto.h"
#include "fuzz/prefsfolder_fuzz.h"
#include "fuzz/servermanager_fuzz.h"
#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/servers/servermanager.h"

namespace
{
// A remote-client session that is always connected and does nothing.
class CFuzzSession : public IRemoteClientSession
{
public:
	bool BConnect() override { return true; }
	void Disconnect() override {}
	void RunFrame() override {}
	int GetState() const override { return k_ESessionStateConnected; }
	uint64 GetSessionID() const override { return 1; }
	void RegisterStatusUpdate(uint64, uint64) override {}
	void SendRemotePacket(uint64, const void *, uint32) override {}
};
IRemoteClientSession *CreateFuzzSession(IRemoteClientSessionDelegate *, int, int)
{
	return new CFuzzSession;
}

CFuzzServerManager *g_pManager = nullptr;
const uint64 k_ulFuzzHost = 0x4b4c000000000aa1ull;
const uint64 k_ulFuzzOtherHost = 0x4b4c000000000bb2ull;

void PutU32(std::string *p, uint32 n)
{
	for (int i = 0; i < 4; ++i)
		p->push_back(char(uint8(n >> (8 * i))));
}

// A frame made here, so any body bytes can go in it.
std::string Frame(uint64 ulFrom, int nType, const std::string &sBody)
{
	CMsgRemoteClientBroadcastHeader header;
	header.set_client_id(ulFrom);
	header.set_msg_type(ERemoteClientBroadcastMsg(nType));
	const std::string sHeader = header.SerializeAsString();
	std::string s;
	PutU32(&s, 0xFFFFFFFFu);
	PutU32(&s, 0xA05F4C21u);
	PutU32(&s, uint32(sHeader.size()));
	s += sHeader;
	PutU32(&s, uint32(sBody.size()));
	s += sBody;
	return s;
}

void Deliver(uint64 ulFrom, int nType, const std::string &sBody)
{
	CIPAddress adr;
	adr.SetIPv4(0x0A000009);
	const std::string sFrame = Frame(ulFrom, nType, sBody);
	CUtlBuffer buf(sFrame.data(), int(sFrame.size()), CUtlBuffer::READ_ONLY);
	g_pManager->HandleDiscoveryPacket(CIPAndPort(adr, 27036), buf, false);
}

// Puts the manager into request state nState (1 to 6) with k_ulFuzzHost as the target.
void EnterState(int nState)
{
	g_pManager->StopStreaming(k_EServerRequestResultOK);
	if (!g_pManager->GetServers().count(k_ulFuzzHost)) {
		CMsgRemoteClientBroadcastStatus status;
		status.set_hostname("fuzz");
		status.set_euniverse(1);
		status.set_supported_services(2);
		status.set_enabled_services(2);
		status.add_users()->set_kelvoid(0x0110000100000011ull);
		Deliver(k_ulFuzzHost, k_ERemoteClientBroadcastMsgStatus, status.SerializeAsString());
	}
	if (nState == k_EStateStartingPairing || nState == k_EStatePairingRemote) {
		g_pManager->StartRemotePairing();
		if (nState == k_EStatePairingRemote)
			g_pManager->OnPairingPIN(1234);
		return;
	}
	if (nState < k_EStateAuthorizing)
		return;
	g_pManager->StartStreaming(k_ulFuzzHost, "");
	CMsgRemoteDeviceStreamingResponse response;
	response.set_request_id(g_pManager->GetStreamingRequestID());
	if (nState == k_EStateAuthorizing) {
		response.set_result(k_ERemoteDeviceStreamingUnauthorized);
		Deliver(k_ulFuzzHost, k_ERemoteDeviceStreamingResponse, response.SerializeAsString());
	} else if (nState == k_EStateStreaming) {
		const std::vector<uint8> &key = g_pManager->GetPairingKeyForTesting();
		uint8 rgubSession[32] = { 1 }, rgubEncrypted[64];
		uint32 cubEncrypted = sizeof(rgubEncrypted);
		if (key.size() == 32 && CCrypto::AESCBCEncrypt(rgubSession, sizeof(rgubSession), rgubEncrypted, &cubEncrypted, key.data(), 32)) {
			response.set_result(k_ERemoteDeviceStreamingSuccess);
			response.set_port(27040);
			response.set_encrypted_session_key(rgubEncrypted, cubEncrypted);
			Deliver(k_ulFuzzHost, k_ERemoteDeviceStreamingResponse, response.SerializeAsString());
		}
	}
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	google::protobuf::SetLogHandler(nullptr);
	// Records go to a private folder of the temporary folder, removed when the process ends.
	(void)FuzzPrefsFolder("discovery");
	SetRemoteClientSessionFactory(&CreateFuzzSession);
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

	if (cubData >= 1) {
		static const int k_rgTypes[3] = { k_ERemoteDeviceAuthorizationResponse, k_ERemoteDeviceStreamingResponse,
			                              k_ERemoteDeviceProofRequest };
		const int nState = 1 + pubData[0] % 6;
		const int nType = k_rgTypes[(pubData[0] / 6) % 3];
		const uint64 ulFrom = (pubData[0] & 0x80) ? k_ulFuzzOtherHost : k_ulFuzzHost;
		EnterState(nState);
		Deliver(ulFrom, nType, std::string(reinterpret_cast<const char *>(pubData) + 1, cubData - 1));
		g_pManager->RunFrame();
		if (g_pManager->BIsStreaming() && g_pManager->GetSessionKey().size() != 16 && g_pManager->GetSessionKey().size() != 32)
			__builtin_trap();
	}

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
