// The server manager's files in the preferences folder, as a damaged or hand-edited folder would
// hold them: device_id.txt, paired_kelvoid.txt, client_id_map.txt, one host's known-server record
// (kelvoid.txt, network_addresses.txt, hardware_addresses.txt) and its pairing key files (the
// account's secret_key.txt and the legacy one in the host's folder). A manager is made over them
// (its constructor reads the id lists), asked for its client id and the host's record, and starts
// a streaming request to the host, which loads the pairing key; it saves the record and goes.
// A second manager over what the first left must then see the same client id, paired ids, record
// and key: what was read once is kept, and nothing the files held makes a pairing go missing.
//
// Input: up to eight records [length u16 little-endian][bytes], one per file in the order above;
// a file without a record, or with an empty one, is not there. The length's top bit makes the file a symbolic link to
// the bytes instead, as a planted link would be. No socket is made and nothing is sent.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <google/protobuf/stubs/logging.h>

#include "fuzz/prefsfolder_fuzz.h"
#include "fuzz/servermanager_fuzz.h"
#include "kutil/utlbuffer.h"
#include "streaming/client/servers/pairingkeystore.h"
#include "streaming/client/servers/servermanager.h"
#include "tstdlib/strtools.h"

namespace
{
const uint64 k_ulHost = 0x4b4c000000000aa1ull;
const uint64 k_ulAccount = 0x0110000100000011ull;

void Check(bool b)
{
	if (!b)
		__builtin_trap();
}

// What a manager made over the folder reads and keeps.
struct Seen_t
{
	uint64 m_ulClientID = 0;
	std::vector<uint64> m_vecPaired;
	KnownServer_t m_Record;
	std::vector<uint8> m_Key;
};

Seen_t ReadWithManager()
{
	Seen_t seen;
	CFuzzServerManager manager;
	seen.m_ulClientID = manager.GetClientID();
	seen.m_Record = *manager.GetKnownServer(k_ulHost);
	ServerInfo_t info;
	info.m_ulClientID = k_ulHost;
	info.m_ulKelvoID = k_ulAccount;
	manager.UpdateServer(k_ulHost, info);
	manager.StartStreaming(k_ulHost, "");
	seen.m_Key = manager.GetPairingKeyForTesting();
	manager.SaveServerFiles(k_ulHost);
	seen.m_vecPaired = manager.GetPairedKelvoIDs();
	return seen;
}

bool BSameAddresses(const std::vector<KnownServerAddress_t> &a, const std::vector<KnownServerAddress_t> &b)
{
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); ++i)
		if (!a[i].m_adr.BEqual(b[i].m_adr, true))
			return false;
	return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	google::protobuf::SetLogHandler(nullptr);
	SetRemoteClientSessionFactory(nullptr);
	(void)FuzzPrefsFolder("serverfiles");
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cubData)
{
	const std::string &sFolder = FuzzPrefsFolder("serverfiles");
	if (cubData > 0x20000)
		return 0;
	ClearFuzzPrefsFolder(sFolder);
	const std::string sHost = KnownServerIDToHex(k_ulHost) + "/";
	const std::string rgsNames[] = { "device_id.txt", "paired_kelvoid.txt", "client_id_map.txt", sHost + "kelvoid.txt",
		sHost + "network_addresses.txt", sHost + "hardware_addresses.txt", PairingKeyFileName(k_ulHost, k_ulAccount),
		LegacyPairingKeyFileName(k_ulHost) };
	std::string rgsFiles[8];
	bool rgbPlain[8] = {};
	FuzzRecordReader_t reader{ pData, cubData };
	for (int i = 0; i < 8; ++i) {
		const uint8_t *pRecord;
		size_t cubRecord;
		bool bLink;
		if (!reader.BNext(&pRecord, &cubRecord, &bLink))
			break;
		if (cubRecord == 0)
			continue;
		rgsFiles[i].assign(reinterpret_cast<const char *>(pRecord), cubRecord);
		rgbPlain[i] = BWriteFuzzFile(sFolder, rgsNames[i], pRecord, cubRecord, bLink) && !bLink;
	}

	const Seen_t first = ReadWithManager();
	Check(first.m_ulClientID != 0);
	// A device id of 16 hex digits is this device's id for good.
	const std::string &sDevice = rgsFiles[0];
	if (sDevice.size() >= 16 && V_IsHexString(sDevice.c_str(), 16) && KnownServerIDFromHex(sDevice.c_str()) != 0)
		Check(first.m_ulClientID == KnownServerIDFromHex(sDevice.c_str()));
	// What the record may hold stays within its limits whatever the files held.
	Check(first.m_Record.m_vecKelvoIDs.size() <= k_cMaxKnownServerKelvoIDs);
	Check(first.m_Record.m_vecAddresses.size() <= k_cMaxKnownServerAddresses);
	Check(first.m_Record.m_vecHardwareAddresses.size() <= k_cMaxKnownServerMACAddresses);
	// The key used is the account's file when it holds one, else the legacy file's, else a new
	// one; a link is never followed to a key.
	Check(first.m_Key.size() == k_cubPairingKey &&
		std::any_of(first.m_Key.begin(), first.m_Key.end(), [](uint8 ub) { return ub != 0; }));
	std::vector<uint8> fileKey;
	if (rgbPlain[6] && BParsePairingKeyText(rgsFiles[6].data(), rgsFiles[6].size(), &fileKey))
		Check(first.m_Key == fileKey);
	else if (rgbPlain[7] && BParsePairingKeyText(rgsFiles[7].data(), rgsFiles[7].size(), &fileKey))
		Check(first.m_Key == fileKey);

	const Seen_t second = ReadWithManager();
	Check(second.m_ulClientID == first.m_ulClientID);
	Check(second.m_Record.m_vecKelvoIDs == first.m_Record.m_vecKelvoIDs);
	Check(BSameAddresses(second.m_Record.m_vecAddresses, first.m_Record.m_vecAddresses));
	Check(second.m_Record.m_vecHardwareAddresses == first.m_Record.m_vecHardwareAddresses);
	Check(second.m_Key == first.m_Key);
	Check(second.m_vecPaired == first.m_vecPaired);
	return 0;
}
