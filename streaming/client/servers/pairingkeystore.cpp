// Pairing key files, and the server manager's side of them: loading and saving keys and
// answering a host's proof requests.
#include "streaming/client/servers/pairingkeystore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/crypto/crypto.h"
#include "common/proto/remoteclientfields.h"
#include "kbase/dbg.h"
#include "kbase/files.h"
#include "tstdlib/strtools.h"
#include "streaming/client/servers/servermanager.h"

namespace
{
// The longest challenge answered: its encryption goes back in one datagram.
constexpr size_t k_cubMaxProofChallenge = 4096;

bool BWriteAll(int fd, const char *p, size_t cub)
{
	while (cub > 0) {
		const ssize_t n = write(fd, p, cub);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		p += n;
		cub -= size_t(n);
	}
	return true;
}

void WipeString(std::string *ps)
{
	if (!ps->empty())
		WipePairingSecret(&(*ps)[0], ps->size());
	ps->clear();
}
} // namespace

void WipePairingSecret(void *p, size_t cub)
{
	volatile uint8 *pub = static_cast<volatile uint8 *>(p);
	for (size_t i = 0; i < cub; ++i)
		pub[i] = 0;
}

std::string PairingKeyFileName(uint64 ulClientID, uint64 ulKelvoID)
{
	return KnownServerIDToHex(ulClientID) + "/" + KnownServerIDToHex(ulKelvoID) + "/secret_key.txt";
}

std::string LegacyPairingKeyFileName(uint64 ulClientID)
{
	return KnownServerIDToHex(ulClientID) + "/secret_key.txt";
}

std::string PairingKeyText(const std::vector<uint8> &key)
{
	static const char k_rgch[] = "0123456789abcdef";
	std::string s;
	s.reserve(key.size() * 2 + 1);
	for (uint8 ub : key) {
		s.push_back(k_rgch[ub >> 4]);
		s.push_back(k_rgch[ub & 15]);
	}
	s.push_back('\n');
	return s;
}

bool BParsePairingKeyText(const char *pchText, size_t cchText, std::vector<uint8> *pKey)
{
	if (!pchText || cchText < 2 * k_cubPairingKey)
		return false;
	std::vector<uint8> key(k_cubPairingKey);
	for (uint32 i = 0; i < k_cubPairingKey; ++i) {
		const int nHigh = V_HexCharToNibble(pchText[2 * i]), nLow = V_HexCharToNibble(pchText[2 * i + 1]);
		if (nHigh < 0 || nLow < 0) {
			WipePairingSecret(key.data(), key.size());
			return false;
		}
		key[i] = uint8(nHigh * 16 + nLow);
	}
	// Only a key of zeros counts as missing. Keys drawn at random never start with 0, but a key
	// derived by a key exchange or a proof update does, one time in 256; treated as missing, it
	// would be replaced by a random key at the next request and the pairing lost.
	if (std::all_of(key.begin(), key.end(), [](uint8 ub) { return ub == 0; })) {
		WipePairingSecret(key.data(), key.size());
		return false;
	}
	*pKey = std::move(key);
	return true;
}

bool BReadPairingKeyFile(const std::string &sPath, std::vector<uint8> *pKey)
{
	const int fd = open(sPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
		return false;
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(fd);
		return false;
	}
	// A key file is 65 bytes; more than a few KiB is not one, and is not read whole.
	char rgch[4096];
	size_t cch = 0;
	while (cch < sizeof(rgch)) {
		const ssize_t n = read(fd, rgch + cch, sizeof(rgch) - cch);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			break;
		cch += size_t(n);
	}
	close(fd);
	const bool bOK = BParsePairingKeyText(rgch, cch, pKey);
	WipePairingSecret(rgch, sizeof(rgch));
	return bOK;
}

bool BWritePrivateFileAtomic(const std::string &sFolder, const std::string &sRelativeName, const std::string &sData)
{
	if (sFolder.empty() || sRelativeName.empty())
		return false;
	std::string sPath = sFolder;
	if (sPath.back() != '/')
		sPath.push_back('/');
	// Each folder of the relative name: plain names only, made (or set to) 0700.
	size_t ibStart = 0;
	for (;;) {
		const size_t ibSlash = sRelativeName.find('/', ibStart);
		const std::string sPart = sRelativeName.substr(ibStart, ibSlash == std::string::npos ? std::string::npos : ibSlash - ibStart);
		if (sPart.empty() || sPart == "." || sPart == "..")
			return false;
		if (ibSlash == std::string::npos)
			break;
		sPath += sPart;
		if (mkdir(sPath.c_str(), 0700) != 0) {
			struct stat st;
			if (errno != EEXIST || lstat(sPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
				return false;
			if ((st.st_mode & 077) != 0 && chmod(sPath.c_str(), 0700) != 0)
				return false;
		}
		sPath.push_back('/');
		ibStart = ibSlash + 1;
	}
	const std::string sTarget = sFolder + (sFolder.back() == '/' ? "" : "/") + sRelativeName;
	std::string sTemp = sTarget + ".XXXXXX";
	// mkstemp makes the file 0600 before a byte is in it.
	const int fd = mkstemp(&sTemp[0]);
	if (fd < 0)
		return false;
	bool bOK = fchmod(fd, 0600) == 0 && BWriteAll(fd, sData.data(), sData.size()) && fsync(fd) == 0;
	bOK = close(fd) == 0 && bOK;
	if (bOK)
		bOK = rename(sTemp.c_str(), sTarget.c_str()) == 0;
	if (!bOK)
		unlink(sTemp.c_str());
	return bOK;
}

// ---- The server manager's key store and proof ----

void CServerManager::SavePairingKey(uint64 ulClientID, uint64 ulKelvoID, const std::vector<uint8> &key)
{
	std::string sText = PairingKeyText(key);
	const std::string sName = PairingKeyFileName(ulClientID, ulKelvoID);
	const bool bWritten = BWritePrivateFileAtomic(GetPrefPath(), sName, sText);
	if (!bWritten) {
		const std::string sPath = PrefFilePath(sName);
		LogMessage("Couldn't write %s\n", sPath.empty() ? "the pairing key: there is no preferences folder" : sPath.c_str());
	}
	WipeString(&sText);
	// A host we hold a key for keeps its record however many others come and go.
	auto itRecord = m_mapKnownServers.find(ulClientID);
	if (itRecord != m_mapKnownServers.end())
		itRecord->second.m_bFromOutside = false;
	AddPairedKelvoID(ulKelvoID);
	// A key that is only in memory is not saved: the log says so once, above.
	if (bWritten)
		LogMessage("Saved persistent client key for Client ID %llu, Kelvo ID %llu\n", (unsigned long long)ulClientID,
		           (unsigned long long)ulKelvoID);
}

void CServerManager::LoadPairingKey(uint64 ulClientID, uint64 ulKelvoID, std::vector<uint8> &key)
{
	// Both empty without a preferences folder: no key is read, and the new one stays in memory.
	const std::string sPath = PrefFilePath(PairingKeyFileName(ulClientID, ulKelvoID));
	if (BReadPairingKeyFile(sPath, &key))
		return;
	// A key at the legacy place is used where it is, not copied.
	if (BReadPairingKeyFile(PrefFilePath(LegacyPairingKeyFileName(ulClientID)), &key))
		return;
	if (BPathExists(sPath.c_str())) {
		// The host holds the key this file held: a new key does not prove this device to it.
		(void)BMoveAsideUnreadableFile(sPath.c_str(), "pairing key");
		LogWarning("The pairing key for computer %llu could not be read: the computer must be paired again\n",
		           (unsigned long long)ulClientID);
	}
	key.assign(k_cubPairingKey, 0);
	do
		CCrypto::FillRandomBytes(key.data(), key.size());
	while (key[0] == 0);
	SavePairingKey(ulClientID, ulKelvoID, key);
}

void CServerManager::HandleProofRequest(const CIPAndPort &adrFrom, uint64 ulClientID, const CMsgRemoteDeviceProofRequest &msg)
{
	if (ulClientID == 0 || ulClientID != m_ulTargetClientID) {
		LogMessage("Received authorization proof request from unexpected client ID %llu\n", (unsigned long long)ulClientID);
		CMsgRemoteDeviceProofResponse empty;
		empty.set_response("");
		SendDiscoveryMessage(k_ERemoteDeviceProofResponse, empty, ulClientID, adrFrom);
		return;
	}
	if (msg.has_request_id() && msg.request_id() != m_unStreamingRequestID) {
		LogMessage("Received stale authorization proof request with request ID %u (expected %u), ignoring\n", msg.request_id(),
		           m_unStreamingRequestID);
		return;
	}
	LogMessage("Received authorization proof request, responding with encrypted challenge\n");
	const std::string &sChallenge = msg.challenge();
	if (sChallenge.size() > k_cubMaxProofChallenge || m_bufSecretKey.empty()) {
		LogMessage("Can't connect, encryption failed\n");
		return;
	}
	if (msg.update_secret() && !m_bSecretUpdated) {
		AssertMsg(m_bufSecretKey.size() == k_cubSHA256Digest, "sizeof( digest ) == m_bufSecretKey.TellPut()");
		if (m_bufSecretKey.size() != k_cubRemoteClientPairingKey) {
			LogMessage("Can't connect, encryption failed\n");
			return;
		}
		std::vector<uint8> newKey(k_cubRemoteClientPairingKey);
		UpdatePairingKeyForProof(m_bufSecretKey.data(), sChallenge, newKey.data());
		WipePairingSecret(m_bufSecretKey.data(), m_bufSecretKey.size());
		m_bufSecretKey = std::move(newKey);
		SavePairingKey(m_ulTargetClientID, m_ulTargetKelvoID, m_bufSecretKey);
		m_bSecretUpdated = true;
	}
	std::string sResponse;
	if (m_bufSecretKey.size() != k_cubRemoteClientPairingKey || !BCreateProofResponse(sChallenge, m_bufSecretKey.data(), &sResponse)) {
		LogMessage("Can't connect, encryption failed\n");
		return;
	}
	CMsgRemoteDeviceProofResponse response;
	response.set_response(sResponse);
	response.set_request_id(m_unStreamingRequestID);
	response.set_updated_secret(msg.update_secret());
	SendDiscoveryMessage(k_ERemoteDeviceProofResponse, response, ulClientID, adrFrom);
}
