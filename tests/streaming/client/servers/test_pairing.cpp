// Pairing by PIN, the streaming request and the pairing key store, without a network: the
// manager's socket is a pair of queues, its clock the test clock, and the host's side of each
// exchange is played here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "streaming/client/servers/pairingkeystore.h"
#include "tests/common/selfrerun.h"
#include "tests/common/testneeds.h"
#include "tests/streaming/client/servers/pairingtestutil.h"

CRecordingSession *CRecordingSession::s_pLast = nullptr;

namespace
{
const uint64 k_ulDevice = 0x0102030405060708ull;
const uint64 k_ulHost = 0x4b4c000000000aa1ull;
const uint64 k_ulOther = 0x4b4c000000000bb2ull;
const uint64 k_ulKelvo = 0x0110000100000011ull;
const uint64 k_ulKelvoOther = 0x0110000100000022ull;
const char k_szHostAddress[] = "10.71.1.2:27036";

std::string StatusBody(uint64 ulKelvoID = k_ulKelvo, int nUniverse = 1)
{
	CMsgRemoteClientBroadcastStatus status;
	status.set_hostname("host");
	status.set_ostype(16);
	status.set_supported_services(2);
	status.set_enabled_services(2);
	status.set_euniverse(nUniverse);
	status.add_users()->set_kelvoid(ulKelvoID);
	return status.SerializeAsString();
}

int FileMode(const std::string &sPath)
{
	struct stat st;
	return stat(sPath.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class Pairing : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SetRemoteClientSessionFactory(nullptr);
		CServerManager::ResetUniversePublicKeys();
		m_pManager = std::make_unique<CPairingTestManager>();
		m_pManager->SetClientID(k_ulDevice);
		m_pManager->AddDelegate(&m_delegate);
		ASSERT_TRUE(m_pManager->BStart());
	}
	void TearDown() override
	{
		m_pManager.reset();
		SetRemoteClientSessionFactory(nullptr);
		CServerManager::ResetUniversePublicKeys();
	}

	void Deliver(uint64 ulFrom, int nType, const google::protobuf::MessageLite &body, const char *pszFrom = k_szHostAddress)
	{
		const std::string sFrame = TestFrame(ulFrom, nType, body.SerializePartialAsString());
		CUtlBuffer buf;
		buf.Put(sFrame.data(), int(sFrame.size()));
		EXPECT_TRUE(m_pManager->HandleDiscoveryPacket(TestAddress(pszFrom), buf, false));
	}
	// A host in the table, answering at its address.
	void ListHost(uint64 ulHost = k_ulHost, const char *pszFrom = k_szHostAddress, uint64 ulKelvoID = k_ulKelvo, int nUniverse = 1)
	{
		Deliver(ulHost, k_ERemoteClientBroadcastMsgStatus, ParseStatus(StatusBody(ulKelvoID, nUniverse)), pszFrom);
		ASSERT_EQ(m_pManager->GetServers().count(ulHost), 1u);
	}
	static CMsgRemoteClientBroadcastStatus ParseStatus(const std::string &s)
	{
		CMsgRemoteClientBroadcastStatus status;
		status.ParseFromString(s);
		return status;
	}
	CMsgRemoteDeviceStreamingResponse Response(int nResult, uint32 unRequestID = 0)
	{
		CMsgRemoteDeviceStreamingResponse msg;
		msg.set_request_id(unRequestID ? unRequestID : m_pManager->GetStreamingRequestID());
		msg.set_result(ERemoteDeviceStreamingResult(nResult));
		return msg;
	}
	// The pairing key the manager filed for the host, as bytes.
	std::string FiledKey(uint64 ulHost = k_ulHost, uint64 ulKelvoID = k_ulKelvo)
	{
		std::vector<uint8> key;
		if (!BReadPairingKeyFile(m_prefs.Path() + PairingKeyFileName(ulHost, ulKelvoID), &key))
			return std::string();
		return std::string(key.begin(), key.end());
	}
	std::string CurrentKey() const
	{
		const std::vector<uint8> &key = m_pManager->GetPairingKeyForTesting();
		return std::string(key.begin(), key.end());
	}
	// Streaming request, Unauthorized answer: the manager is pairing, the request it sent is returned.
	CMsgRemoteDeviceAuthorizationRequest StartPairing()
	{
		m_pManager->StartStreaming(k_ulHost, "");
		EXPECT_EQ(m_pManager->GetState(), k_EStateStartingStreaming);
		Deliver(k_ulHost, k_ERemoteDeviceStreamingResponse, Response(k_ERemoteDeviceStreamingUnauthorized));
		EXPECT_EQ(m_pManager->GetState(), k_EStateAuthorizing);
		auto vec = m_pManager->Sent<CMsgRemoteDeviceAuthorizationRequest>(k_ERemoteDeviceAuthorizationRequest);
		EXPECT_FALSE(vec.empty());
		return vec.empty() ? CMsgRemoteDeviceAuthorizationRequest() : vec.back();
	}
	std::vector<int> Confirmations() const
	{
		std::vector<int> vec;
		for (const auto &msg : m_pManager->Sent<CMsgRemoteDeviceAuthorizationConfirmed>(k_ERemoteDeviceAuthorizationConfirmed))
			vec.push_back(msg.result());
		return vec;
	}

	CTempPrefs m_prefs;
	CTestClock m_clock;
	CRecordingDelegate m_delegate;
	std::unique_ptr<CPairingTestManager> m_pManager;
};

// ---- Key store ----

TEST(PairingKeyText, ParsesTheFirst64HexDigitsAndRejectsShortOrAllZeroKeys)
{
	const std::string sKey = std::string("\x9a", 1) + std::string(31, '\x11');
	struct Case_t
	{
		std::string m_sText;
		bool m_bKey;
	} rgCases[] = {
		{ "9a" + std::string(62, '1') + "\n", true },
		{ "9A" + std::string(62, '1'), true },                    // no newline, upper case
		{ "9a" + std::string(62, '1') + "ffff trailing\n", true }, // what follows 64 digits is ignored
		{ "9a" + std::string(61, '1') + "\n", false },            // 63 digits
		{ std::string(64, '0') + "\n", false },                   // a key of zeros counts as missing
		{ "9a" + std::string(60, '1') + "g1\n", false },
		{ "", false },
	};
	for (const Case_t &c : rgCases) {
		std::vector<uint8> key;
		EXPECT_EQ(BParsePairingKeyText(c.m_sText.data(), c.m_sText.size(), &key), c.m_bKey) << c.m_sText;
		if (c.m_bKey) {
			EXPECT_EQ(std::string(key.begin(), key.end()), sKey);
		}
	}
	const std::vector<uint8> vec(sKey.begin(), sKey.end());
	EXPECT_EQ(PairingKeyText(vec), "9a" + std::string(62, '1') + "\n");
	EXPECT_EQ(PairingKeyFileName(0x0102030405060708ull, 0x1122334455667788ull), "0807060504030201/8877665544332211/secret_key.txt");
}

TEST_F(Pairing, AMissingShortOrZeroKeyIsReplacedByANewSavedKeyInPrivateFilesAndFolders)
{
	ListHost();
	const std::string sName = PairingKeyFileName(k_ulHost, k_ulKelvo);
	for (const std::string &sContent : { std::string(), "9a" + std::string(61, '1') + "\n", std::string(64, '0') + "\n" }) {
		if (sContent.empty())
			std::system(("rm -rf '" + m_prefs.Path() + KnownServerIDToHex(k_ulHost) + "'").c_str());
		else
			m_prefs.Write(sName, sContent);
		m_pManager->StartStreaming(k_ulHost, "");
		const std::string sText = m_prefs.Read(sName);
		ASSERT_EQ(sText.size(), 65u) << sContent;
		EXPECT_EQ(sText.find_first_not_of("0123456789abcdef"), 64u);
		EXPECT_EQ(sText.back(), '\n');
		EXPECT_NE(sText.substr(0, 2), "00");
		EXPECT_EQ(FiledKey(), CurrentKey());
		EXPECT_EQ(CurrentKey().size(), 32u);
		EXPECT_EQ(FileMode(m_prefs.Path() + sName), 0600);
		EXPECT_EQ(FileMode(m_prefs.Path() + KnownServerIDToHex(k_ulHost)), 0700);
		EXPECT_EQ(FileMode(m_prefs.Path() + KnownServerIDToHex(k_ulHost) + "/" + KnownServerIDToHex(k_ulKelvo)), 0700);
		m_pManager->StopStreaming(k_EServerRequestResultOK);
	}
	// No temporary file left beside it; the account is in the paired list.
	// (the short and the zero key that were replaced are kept beside it, the second under the
	// next number: a copy this process kept is never overwritten)
	EXPECT_EQ(RunCommandOutput("ls -A '" + m_prefs.Path() + KnownServerIDToHex(k_ulHost) + "/" + KnownServerIDToHex(k_ulKelvo) + "'"),
	          "secret_key.txt\nsecret_key.txt.bad\nsecret_key.txt.bad.2\n");
	EXPECT_EQ(m_prefs.Read("paired_kelvoid.txt"), KnownServerIDToHex(k_ulKelvo) + "\n");

	// A good key is used as it is.
	const std::string sGood = "7f" + std::string(62, 'e');
	m_prefs.Write(sName, sGood + "\n");
	m_pManager->StartStreaming(k_ulHost, "");
	EXPECT_EQ(HexText(CurrentKey()), sGood);
	EXPECT_EQ(m_prefs.Read(sName), sGood + "\n");
}

class PairingRegressions : public Pairing
{
};

// A key exchange or a proof update derives a key that starts with a zero byte one time in 256.
// It was filed, then read back as missing and replaced by a random key at the next streaming
// request, so the host no longer knew the device and asked to pair again.
TEST_F(PairingRegressions, DuringInternetPairingOnlyTheServicesAnswerEndsIt)
{
	SetRemoteClientSessionFactory(&CRecordingSession::Create);
	m_pManager = std::make_unique<CPairingTestManager>();
	m_pManager->SetClientID(k_ulDevice);
	m_pManager->AddDelegate(&m_delegate);
	ASSERT_TRUE(m_pManager->BStart());
	ASSERT_NE(CRecordingSession::s_pLast, nullptr);
	CRecordingSession::s_pLast->m_nState = k_ESessionStateConnected;
	m_pManager->StartRemotePairing();
	m_pManager->OnPairingPIN(4321);
	ASSERT_EQ(m_pManager->GetState(), k_EStatePairingRemote);
	const std::string sKey = CurrentKey();

	// LAN datagrams claiming to answer: success without a key, success with a key exchange made
	// with the right PIN, a failure. None ends, uses a try of, or files anything for the pairing.
	CMsgRemoteDeviceAuthorizationResponse ok;
	ok.set_result(k_ERemoteDeviceAuthorizationSuccess);
	ok.set_kelvoid(k_ulKelvoOther);
	CMsgRemoteDeviceAuthorizationRequest request;
	ASSERT_TRUE(request.ParseFromString(CRecordingSession::s_pLast->m_sPairingRequest));
	HostExchange_t x = HostKeyExchange(request.auth_key(), "4321", k_ulDevice, k_ulKelvoOther);
	CMsgRemoteDeviceAuthorizationResponse denied;
	denied.set_result(k_ERemoteDeviceAuthorizationDenied);
	for (const CMsgRemoteDeviceAuthorizationResponse *pMsg : { &ok, &x.m_response, &denied })
		Deliver(k_ulOther, k_ERemoteDeviceAuthorizationResponse, *pMsg, "10.71.9.9:27036");
	EXPECT_EQ(m_pManager->GetState(), k_EStatePairingRemote);
	EXPECT_EQ(m_pManager->GetPINAttempts(), 0);
	EXPECT_EQ(CurrentKey(), sKey);
	EXPECT_EQ(FiledKey(k_ulOther, k_ulKelvoOther), "");
	EXPECT_EQ(m_pManager->FindKnownServer(k_ulOther), nullptr);
	EXPECT_EQ(m_delegate.m_vecEvents.size(), 0u);

	// The same answer relayed by the service ends it.
	const std::string sFrame = TestFrame(k_ulOther, k_ERemoteDeviceAuthorizationResponse, ok.SerializeAsString());
	m_pManager->OnRemotePacket(sFrame.data(), uint32(sFrame.size()));
	EXPECT_EQ(m_pManager->GetState(), k_EStateIdle);
	EXPECT_EQ(FiledKey(k_ulOther, k_ulKelvoOther), sKey);
}

TEST_F(PairingRegressions, SilentMadeUpHostsGiveWayToARealHostWhichThenPairs)
{
	// 64 made-up unpaired hosts, one a second, then silence until they leave the host table.
	auto fake = [](int i) { return 0x7a00000000000000ull + uint64(i); };
	auto fakeFrom = [](int i) { return "10.71.8." + std::to_string(1 + i % 250) + ":27036"; };
	for (int i = 0; i < int(k_cMaxUnpairedKnownServers); ++i) {
		Deliver(fake(i), k_ERemoteClientBroadcastMsgStatus, ParseStatus(StatusBody(k_ulKelvoOther)), fakeFrom(i).c_str());
		m_clock.Advance(1);
	}
	m_clock.Advance(31);
	m_pManager->RunFrame();
	ASSERT_TRUE(m_pManager->GetServers().empty());

	// A real host is listed; the record that gave way is the one heard from longest ago.
	ListHost();
	EXPECT_EQ(m_pManager->FindKnownServer(fake(0)), nullptr);
	EXPECT_FALSE(m_prefs.Exists(KnownServerIDToHex(fake(0))));
	EXPECT_NE(m_pManager->FindKnownServer(fake(1)), nullptr);

	// It pairs.
	const CMsgRemoteDeviceAuthorizationRequest request = StartPairing();
	HostExchange_t x = HostKeyExchange(request.auth_key(), m_pManager->GetPairingPIN(), k_ulDevice, k_ulKelvo);
	Deliver(k_ulHost, k_ERemoteDeviceAuthorizationResponse, x.m_response);
	EXPECT_EQ(m_pManager->GetState(), k_EStateStartingStreaming);
	EXPECT_EQ(FiledKey(), x.m_sSharedKey);
	m_pManager->StopStreaming(k_EServerRequestResultOK);

	// Waves of made-up hosts that go silent never push out the paired host's record, and leave
	// no more than the bound of unpaired host folders behind.
	m_clock.Advance(31);
	m_pManager->RunFrame();
	for (int i = 100; i < 300; ++i) {
		Deliver(fake(i), k_ERemoteClientBroadcastMsgStatus, ParseStatus(StatusBody(k_ulKelvoOther)), fakeFrom(i).c_str());
		m_clock.Advance(1);
		m_pManager->RunFrame();
	}
	EXPECT_NE(m_pManager->FindKnownServer(k_ulHost), nullptr);
	EXPECT_EQ(FiledKey(), x.m_sSharedKey);
	const int cFolders = std::stoi(RunCommandOutput("find '" + m_prefs.Path() + "' -mindepth 1 -maxdepth 1 -type d | wc -l"));
	EXPECT_LE(cFolders, int(k_cMaxUnpairedKnownServers) + 1);
}

TEST_F(PairingRegressions, AStoredKeyStartingWithZeroIsUsedNotReplaced)
{
	ListHost();
	const std::string sName = PairingKeyFileName(k_ulHost, k_ulKelvo);
	const std::string sDerived = "00" + std::string(62, 'c');
	m_prefs.Write(sName, sDerived + "\n");
	m_pManager->StartStreaming(k_ulHost, "");
	EXPECT_EQ(HexText(CurrentKey()), sDerived);
	EXPECT_EQ(m_prefs.Read(sName), sDerived + "\n");
	m_pManager->StopStreaming(k_EServerRequestResultOK);

	std::vector<uint8> key;
	const std::string sText = sDerived + "\n";
	ASSERT_TRUE(BParsePairingKeyText(sText.data(), sText.size(), &key));
	EXPECT_EQ(key[0], 0u);
	EXPECT_EQ(key[1], 0xccu);
}

// A key file that could not be written was still logged as saved, right after the line saying
// the write failed, so the log told whoever read it that the host would know this device next
// time.
TEST_F(PairingRegressions, AKeyThatCannotBeWrittenIsNotLoggedAsSaved)
{
	ListHost();
	// A file where the account's key folder must go: the key cannot be written.
	m_prefs.Write(KnownServerIDToHex(k_ulHost) + "/" + KnownServerIDToHex(k_ulKelvo), "not a folder");
	{
		CPairingLogCapture log;
		m_pManager->StartStreaming(k_ulHost, "");
		EXPECT_TRUE(log.BAnyContains("Couldn't write " + m_prefs.Path() + PairingKeyFileName(k_ulHost, k_ulKelvo)));
		EXPECT_FALSE(log.BAnyContains("Saved persistent client key"));
	}
	// The key still serves this run's request.
	EXPECT_EQ(CurrentKey().size(), 32u);
	EXPECT_EQ(m_pManager->GetState(), k_EStateStartingStreaming);
	m_pManager->StopStreaming(k_EServerRequestResultOK);

	// Once the way is clear the key is written and logged as saved.
	std::system(("rm -f '" + m_prefs.Path() + KnownServerIDToHex(k_ulHost) + "/" + KnownServerIDToHex(k_ulKelvo) + "'").c_str());
	CPairingLogCapture log;
	m_pManager->StartStreaming(k_ulHost, "");
	EXPECT_TRUE(log.BAnyContains("Saved persistent client key"));
	EXPECT_EQ(FiledKey(), CurrentKey());
}

// A pairing key file that held no key was silently replaced by a new random key: the host no
// longer knew the device, and nothing said why it asked to pair again. The file is kept as .bad
// and a warning names the computer that must be paired again; the new key is filed.
TEST_F(PairingRegressions, AnUnreadableKeyIsKeptAsBadAndThePairingIsSaidToBeLost)
{
	ListHost();
	const std::string sName = PairingKeyFileName(k_ulHost, k_ulKelvo);
	const std::string sDamaged = "not a key at all\n";
	m_prefs.Write(sName, sDamaged);
	{
		CPairingLogCapture log;
		m_pManager->StartStreaming(k_ulHost, "");
		EXPECT_TRUE(log.BAnyContains("Couldn't read the pairing key in " + m_prefs.Path() + sName + ": it is kept as " +
		                             m_prefs.Path() + sName + ".bad"));
		EXPECT_TRUE(log.BAnyContains("The pairing key for computer " + std::to_string(k_ulHost) +
		                             " could not be read: the computer must be paired again"));
	}
	EXPECT_EQ(m_prefs.Read(sName + ".bad"), sDamaged);
	EXPECT_EQ(FiledKey(), CurrentKey());
	m_pManager->StopStreaming(k_EServerRequestResultOK);

	// A missing key is no loss: nothing is said and nothing is kept.
	std::system(("rm -rf '" + m_prefs.Path() + KnownServerIDToHex(k_ulHost) + "'").c_str());
	CPairingLogCapture log;
	m_pManager->StartStreaming(k_ulHost, "");
	EXPECT_FALSE(log.BAnyContains("must be paired again"));
	EXPECT_FALSE(m_prefs.Exists(sName + ".bad"));
}

// A device_id.txt that held no id silently gave the device a new one, and every host it was
// paired with no longer knew it, without a word. The old file is kept as .bad, a warning says
// why every computer must be paired again, and the shell is told once; a missing file (a first
// start) or a good one loses nothing.
TEST(DeviceIDRegressions, AnUnreadableDeviceIDIsKeptAsBadAndTheRenewalIsToldOnce)
{
	CTempPrefs prefs;
	struct Row_t
	{
		const char *m_pszName;
		const char *m_pszText; // null: no file
		bool m_bRenewed;
	} rows[] = {
		{"zeros", "0000000000000000\n", true},
		{"short", "0123456789abcde", true},
		{"empty", "", true},
		{"bytes", "\x6b\xff\x01 not hex at all", true},
		{"missing", nullptr, false},
		{"good", "efcdab8967452301\n", false},
	};
	for (const Row_t &row : rows) {
		SCOPED_TRACE(row.m_pszName);
		std::system(("rm -f '" + prefs.Path() + "device_id.txt'").c_str());
		if (row.m_pszText)
			prefs.Write("device_id.txt", row.m_pszText);
		CTestServerManager manager;
		CPairingLogCapture log;
		EXPECT_NE(manager.GetClientID(), 0u);
		std::string sKeptAs;
		EXPECT_EQ(manager.TakeDeviceIDRenewal(&sKeptAs), row.m_bRenewed);
		EXPECT_EQ(log.BAnyContains("every computer it was paired with must be paired again"), row.m_bRenewed);
		if (row.m_bRenewed) {
			ASSERT_EQ(sKeptAs.rfind(prefs.Path() + "device_id.txt.bad", 0), 0u) << sKeptAs;
			std::ifstream in(sKeptAs, std::ios::binary);
			EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), row.m_pszText);
			EXPECT_FALSE(manager.TakeDeviceIDRenewal(&sKeptAs)) << "told once";
		}
		if (row.m_pszText && !row.m_bRenewed)
			EXPECT_EQ(prefs.Read("device_id.txt"), row.m_pszText);
	}
}

TEST_F(Pairing, ALegacyKeyIsUsedAndNotCopied)
{
	ListHost();
	const std::string sLegacy = "5c" + std::string(62, 'a');
	m_prefs.Write(LegacyPairingKeyFileName(k_ulHost), sLegacy + "\n");
	m_pManager->StartStreaming(k_ulHost, "");
	EXPECT_EQ(HexText(CurrentKey()), sLegacy);
	EXPECT_FALSE(m_prefs.Exists(PairingKeyFileName(k_ulHost, k_ulKelvo)));
	EXPECT_EQ(m_prefs.Read(LegacyPairingKeyFileName(k_ulHost)), sLegacy + "\n");
}

TEST(PairingKeyFiles, TheWriterRefusesNamesThatLeaveItsFolder)
{
	CTempPrefs prefs;
	for (const char *pszName : { "../x", "a/../b", "/abs", "a//b", "" })
		EXPECT_FALSE(BWritePrivateFileAtomic(prefs.Path(), pszName, "x")) << pszName;
	EXPECT_TRUE(BWritePrivateFileAtomic(prefs.Path(), "a/b/c.txt", "data"));
	EXPECT_EQ(prefs.Read("a/b/c.txt"), "data");
	EXPECT_EQ(FileMode(prefs.Path() + "a/b/c.txt"), 0600);
	// An existing folder open to others is closed to them.
	std::system(("mkdir -p '" + prefs.Path() + "d' && chmod 0755 '" + prefs.Path() + "d'").c_str());
	EXPECT_TRUE(BWritePrivateFileAtomic(prefs.Path(), "d/e.txt", "data"));
	EXPECT_EQ(FileMode(prefs.Path() + "d"), 0700);
}

// ---- Proof ----

TEST_F(Pairing, ProofRequestsAreAnsweredForTheTargetAndRotateTheKeyOnce)
{
	ListHost();
	ListHost(k_ulOther, "10.71.2.2:27036");
	m_pManager->StartStreaming(k_ulHost, "");
	const std::string sKey = CurrentKey();
	const uint32 unID = m_pManager->GetStreamingRequestID();

	// Another host: an empty response, nothing else.
	CMsgRemoteDeviceProofRequest proof;
	proof.set_challenge("challenge-bytes");
	Deliver(k_ulOther, k_ERemoteDeviceProofRequest, proof, "10.71.2.2:27036");
	auto vec = m_pManager->Sent<CMsgRemoteDeviceProofResponse>(k_ERemoteDeviceProofResponse);
	ASSERT_EQ(vec.size(), 1u);
	EXPECT_TRUE(vec[0].has_response());
	EXPECT_EQ(vec[0].response(), "");
	EXPECT_FALSE(vec[0].has_request_id());
	EXPECT_FALSE(vec[0].has_updated_secret());
	EXPECT_EQ(AddressString(m_pManager->LastSent(k_ERemoteDeviceProofResponse)->m_adr), "10.71.2.2:27036");

	// Another request id: ignored.
	proof.set_request_id(unID + 1);
	Deliver(k_ulHost, k_ERemoteDeviceProofRequest, proof);
	EXPECT_EQ(m_pManager->CountSent(k_ERemoteDeviceProofResponse), 1u);

	// No request id: answered with the current one, the challenge encrypted under the key.
	proof.clear_request_id();
	Deliver(k_ulHost, k_ERemoteDeviceProofRequest, proof);
	vec = m_pManager->Sent<CMsgRemoteDeviceProofResponse>(k_ERemoteDeviceProofResponse);
	ASSERT_EQ(vec.size(), 2u);
	EXPECT_EQ(vec[1].request_id(), unID);
	EXPECT_FALSE(vec[1].updated_secret());
	std::string sPlain;
	ASSERT_TRUE(BAesDecrypt(vec[1].response(), sKey, &sPlain));
	EXPECT_EQ(sPlain, "challenge-bytes");

	// update_secret twice: one rotation to SHA-256(key || challenge), both answers say so.
	proof.set_request_id(unID);
	proof.set_update_secret(true);
	Deliver(k_ulHost, k_ERemoteDeviceProofRequest, proof);
	proof.set_challenge("second");
	Deliver(k_ulHost, k_ERemoteDeviceProofRequest, proof);
	const std::string sRotated = Sha256(sKey + "challenge-bytes");
	EXPECT_EQ(CurrentKey(), sRotated);
	EXPECT_EQ(FiledKey(), sRotated);
	vec = m_pManager->Sent<CMsgRemoteDeviceProofResponse>(k_ERemoteDeviceProofResponse);
	ASSERT_EQ(vec.size(), 4u);
	for (int i : { 2, 3 }) {
		EXPECT_TRUE(vec[i].updated_secret());
		ASSERT_TRUE(BAesDecrypt(vec[i].response(), sRotated, &sPlain));
		EXPECT_EQ(sPlain, i == 2 ? "challenge-bytes" : "second");
	}

	// The host, holding the rotated key too, grants the next request.
	m_pManager->StopStreaming(k_EServerRequestResultOK);
	m_pManager->StartStreaming(k_ulHost, "");
	EXPECT_EQ(CurrentKey(), sRotated);
	CMsgRemoteDeviceStreamingResponse grant = Response(k_ERemoteDeviceStreamingSuccess);
	grant.set_port(27040);
	grant.set_encrypted_session_key(AesEncrypt(std::string(32, 'S'), sRotated));
	Deliver(k_ulHost, k_ERemoteDeviceStreamingResponse, grant);
	EXPECT_EQ(m_pManager->GetState(), k_EStateStreaming);
}

// ---- Result codes, PINs and the request's build ----

TEST(PairingResultCodes, BothTablesOverZeroToTwenty)
{
	const int rgAuthorization[21] = { 1, 2, 3, 4, 5, 1, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 };
	const int rgStreaming[21] = { 1, 1, 11, 16, 1, 1, 7, 9, 8, 12, 13, 14, 15, 1, 17, 10, 1, 1, 1, 1, 1 };
	for (int i = 0; i <= 20; ++i) {
		EXPECT_EQ(int(CServerManager::GetAuthorizationResultCode(i)), rgAuthorization[i]) << i;
		EXPECT_EQ(int(CServerManager::GetStreamingResultCode(i)), rgStreaming[i]) << i;
	}
	EXPECT_EQ(int(CServerManager::GetAuthorizationResultCode(-1)), 1);
	EXPECT_EQ(int(CServerManager::GetStreamingResultCode(1000)), 1);
}

TEST_F(Pairing, PINsHaveFourDigitsAtLeastAndAreNeverZero)
{
	ListHost();
	StartPairing();
	m_pManager->SetPairingPIN(7);
	EXPECT_EQ(m_pManager->GetPairingPIN(), "0007");
	m_pManager->SetPairingPIN(12345);
	EXPECT_EQ(m_pManager->GetPairingPIN(), "12345");
	std::set<std::string> setSeen;
	for (int i = 0; i < 3000; ++i) {
		m_pManager->SetRandomPairingPIN();
		const std::string &s = m_pManager->GetPairingPIN();
		ASSERT_EQ(s.size(), 4u);
		ASSERT_NE(s, "0000");
		setSeen.insert(s);
	}
	EXPECT_GT(setSeen.size(), 2000u);
}

class PairingWithUniverseKeys : public Pairing
{
protected:
	static void SetUpTestSuite()
	{
		char szDir[] = "/tmp/kl_universe_XXXXXX";
		ASSERT_NE(mkdtemp(szDir), nullptr);
		s_sDir = szDir;
		for (int i = 1; i <= 3; ++i) {
			const std::string sBase = s_sDir + "/u" + std::to_string(i);
			ASSERT_EQ(std::system(("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -outform DER -out '" + sBase +
			                       ".der' 2>/dev/null && openssl pkey -inform DER -in '" + sBase + ".der' -pubout -outform DER | base64 -w 72 > '" +
			                       sBase + ".pub'")
			                          .c_str()),
			          0);
		}
	}
	static void TearDownTestSuite() { std::system(("rm -rf '" + s_sDir + "'").c_str()); }
	void SetUp() override
	{
		Pairing::SetUp();
		for (int i = 1; i <= 3; ++i) {
			const std::string sPublic = RunCommandOutput("cat '" + s_sDir + "/u" + std::to_string(i) + ".pub'");
			ASSERT_EQ(sPublic.size(), 398u);
			ASSERT_TRUE(CServerManager::BSetUniversePublicKey(i, sPublic.c_str()));
		}
	}
	// The ticket of a request, decrypted by openssl with the private key of key i (one OAEP block
	// per 256 bytes).
	static bool BDecryptTicket(const CMsgRemoteDeviceAuthorizationRequest &request, int i,
	                           CMsgRemoteDeviceAuthorizationRequest_CKeyEscrow_Ticket *pTicket)
	{
		const std::string &sCipher = request.encrypted_request();
		if (sCipher.empty() || sCipher.size() % 256 != 0)
			return false;
		std::string sPlain;
		for (size_t ib = 0; ib < sCipher.size(); ib += 256) {
			const std::string sIn = s_sDir + "/block";
			std::ofstream(sIn, std::ios::binary) << sCipher.substr(ib, 256);
			int nStatus = 0;
			sPlain += RunCommandOutput("openssl pkeyutl -decrypt -keyform DER -inkey '" + s_sDir + "/u" + std::to_string(i) +
			                               ".der' -pkeyopt rsa_padding_mode:oaep -in '" + sIn + "' 2>/dev/null",
			                           &nStatus);
			if (nStatus != 0)
				return false;
		}
		return pTicket->ParseFromString(sPlain);
	}
	static inline std::string s_sDir;
};

TEST_F(PairingWithUniverseKeys, TheRequestCarriesTheMaskedKeyAndTheTicketForTheUniverse)
{
	ListHost();
	const CMsgRemoteDeviceAuthorizationRequest request = StartPairing();
	const std::string sPIN = m_pManager->GetPairingPIN();
	CMsgRemoteDeviceAuthorizationRequest_CKeyEscrow_Ticket ticket;
	ASSERT_TRUE(BDecryptTicket(request, 1, &ticket));
	EXPECT_EQ(ticket.password(), sPIN);
	EXPECT_EQ(ticket.identifier(), k_ulDevice);
	EXPECT_EQ(ticket.payload(), CurrentKey());
	EXPECT_FALSE(ticket.has_timestamp());
	EXPECT_TRUE(ticket.has_usage());
	EXPECT_EQ(ticket.usage(), 0);
	EXPECT_EQ(ticket.device_name(), "Streaming Client");
	EXPECT_TRUE(ticket.has_device_model());
	EXPECT_TRUE(ticket.has_device_serial());
	EXPECT_EQ(ticket.device_model(), "");
	EXPECT_EQ(request.encrypted_request().size(), 256u);
	EXPECT_EQ(request.request_id(), m_pManager->GetStreamingRequestID());
	EXPECT_EQ(request.device_name(), "Streaming Client");
	std::string sToken;
	ASSERT_TRUE(BAesDecrypt(request.device_token(), CurrentKey(), &sToken));
	EXPECT_EQ(sToken, LittleEndian64(k_ulDevice));
	EXPECT_EQ(request.device_token().size(), 32u);
	// auth_key unmasked with the PIN is a usable X25519 key: the host's exchange works with it.
	ASSERT_EQ(request.auth_key().size(), 32u);
	CECKeyExchangePublicKey clientKey;
	EXPECT_TRUE(clientKey.SetRawData(XorBytes(request.auth_key(), Sha256(sPIN)).data(), 32));
}

TEST_F(PairingWithUniverseKeys, DeviceTextLimitsAndUniverses)
{
	ListHost();
	StartPairing();
	struct Case_t
	{
		size_t m_cchName, m_cchModel, m_cchSerial;
		bool m_bBuilds;
	} rgCases[] = {
		{ 64, 0, 0, true }, { 65, 0, 0, false }, { 0, 64, 0, true }, { 0, 65, 0, false }, { 0, 0, 32, true }, { 0, 0, 33, false },
	};
	for (const Case_t &c : rgCases) {
		m_pManager->SetDeviceName(std::string(c.m_cchName, 'n').c_str());
		m_pManager->SetDeviceModel(std::string(c.m_cchModel, 'm').c_str());
		m_pManager->SetDeviceSerial(std::string(c.m_cchSerial, 's').c_str());
		CMsgRemoteDeviceAuthorizationRequest request;
		EXPECT_EQ(m_pManager->BBuildAuthorizationRequest(1, &request), c.m_bBuilds) << c.m_cchName << " " << c.m_cchModel << " " << c.m_cchSerial;
	}
	m_pManager->SetDeviceName("d");
	m_pManager->SetDeviceModel("");
	m_pManager->SetDeviceSerial("");
	CPairingLogCapture log;
	for (int nUniverse : { 0, 5 }) {
		CMsgRemoteDeviceAuthorizationRequest request;
		EXPECT_FALSE(m_pManager->BBuildAuthorizationRequest(nUniverse, &request));
	}
	EXPECT_TRUE(log.BAnyContains("Don't know the public key for unknown universe 5"));
	// Universe 2 uses its own key; 3 and 4 share the third.
	const std::map<int, int> mapKey = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 3 } };
	for (const auto &[nUniverse, iKey] : mapKey) {
		CMsgRemoteDeviceAuthorizationRequest request;
		ASSERT_TRUE(m_pManager->BBuildAuthorizationRequest(nUniverse, &request));
		CMsgRemoteDeviceAuthorizationRequest_CKeyEscrow_Ticket ticket;
		EXPECT_TRUE(BDecryptTicket(request, iKey, &ticket)) << nUniverse;
		EXPECT_FALSE(BDecryptTicket(request, iKey == 1 ? 2 : 1, &ticket)) << nUniverse;
	}
}

// python's cryptography package reads the device token, the escrow ticket and the streaming PIN
// the client made: the wire's AES-CBC and RSA-OAEP forms checked against a second implementation.
TEST_F(PairingWithUniverseKeys, PythonDecryptsTheTokenTicketAndPIN)
{
	KL_SKIP_UNLESS_MACHINE_HAS("python3-cryptography", testneeds::BMachineHasPythonCryptography(),
	                           "a second implementation of the wire's AES-CBC and RSA-OAEP");
	ListHost();
	const CMsgRemoteDeviceAuthorizationRequest request = StartPairing();
	const std::string sScript = std::string(KL_SOURCE_DIR) + "/tests/streaming/client/servers/data/pairing_decrypt.py";
	const std::string sKeyFile = s_sDir + "/pairing.key", sData = s_sDir + "/data";
	int fd = open(sKeyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	ASSERT_GE(fd, 0);
	const std::string sKeyHex = HexText(CurrentKey()) + "\n";
	ASSERT_EQ(write(fd, sKeyHex.data(), sKeyHex.size()), ssize_t(sKeyHex.size()));
	close(fd);
	auto python = [&](const std::string &sArgs, const std::string &sInput) {
		std::ofstream(sData, std::ios::binary) << sInput;
		return RunCommandOutput("python3 '" + sScript + "' " + sArgs + " '" + sData + "'");
	};
	EXPECT_EQ(python("aes '" + sKeyFile + "'", request.device_token()), HexText(LittleEndian64(k_ulDevice)) + "\n");
	// The ticket, with the private key in PEM form.
	ASSERT_EQ(std::system(("openssl pkey -inform DER -in '" + s_sDir + "/u1.der' -out '" + s_sDir + "/u1.pem'").c_str()), 0);
	const std::string sTicketHex = python("rsa '" + s_sDir + "/u1.pem'", request.encrypted_request());
	std::string sTicket;
	for (size_t i = 0; i + 1 < sTicketHex.size(); i += 2)
		sTicket.push_back(char(std::stoi(sTicketHex.substr(i, 2), nullptr, 16)));
	CMsgRemoteDeviceAuthorizationRequest_CKeyEscrow_Ticket ticket;
	ASSERT_TRUE(ticket.ParseFromString(sTicket));
	EXPECT_EQ(ticket.password(), m_pManager->GetPairingPIN());
	EXPECT_EQ(ticket.payload(), CurrentKey());
	// A streaming PIN.
	m_pManager->StopStreaming(k_EServerRequestResultOK);
	m_pManager->StartStreaming(k_ulHost, "1357");
	const auto vec = m_pManager->Sent<CMsgRemoteDeviceStreamingRequest>(k_ERemoteDeviceStreamingRequest);
	EXPECT_EQ(python("aes '" + sKeyFile + "'", vec.back().pin()), HexText("1357") + "\n");
}

// ---- LAN pairing ----

TEST_F(Pairing, ThreeWrongPINsAreDeniedAndTheFourthEndsTheRequest)
{
	ListHost();
	const CMsgRemoteDeviceAuthorizationRequest request = StartPairing();
	const std::string sPIN = m_pManager->GetPairingPIN();
	const std::string sWrong = sPIN == "1111" ? "2222" : "1111";
	HostExchange_t last;
	for (int i = 1; i <= 3; ++i) {
		last = HostKeyExchange(request.auth_key(), sWrong, k_ulDevice, k_ulKelvo);
		Deliver(k_ulHost, k_ERemoteDeviceAuthorizationResponse, last.m_response);
		EXPECT_EQ(m_pManager->GetState(), k_EStateAuthorizing) << i;
		EXPECT_EQ(m_pManager->GetPINAttempts(), i);
	}
	EXPECT_EQ(Confirmations(), (std::vector<int>{ 1, 1, 1 }));
	// The last auth_key again: the same confirmation, not an attempt.
	Deliver(k_ulHost, k_ERemoteDeviceAuthorizationResponse, last.m_response);
	EXPECT_EQ(Confirmations(), (std::vector<int>{ 1, 1, 1, 1 }));
	EXPECT_EQ(m_pManager->GetPINAttempts(), 3);
	EXPECT_EQ(m_pManager->GetState(), k_EStateAuthorizing);
	// A fourth new one, even with the right PIN: Denied, and the request ends with code 2.
	const HostExchange_t right = HostKeyExchange(request.auth_key(), sPIN, k_ulDevice, k_ulKelvo);
	Deliver(k_ulHost, k_ERemoteDeviceAuthorizationResponse, right.m_response);
	EXPECT_EQ(Confirmations().back(), 1);
	EXPECT_EQ(m_delegate.Count("failed 2"), 1u);
	EXPECT_EQ(m_pManager->GetState(), k_EStateIdle);
	// Ended in state 4: the host got an authorization cancel.
	EXPECT_EQ(m_pManager->CountSent(k_ERemoteDeviceAuthorizationCancelRequest), 1u);
}

TEST_F(Pairing, TheRightPINPairsFilesTheSharedKeyAndStreams)
{
	ListHost();
	CPairingLogCapture log;
	const CMsgRemoteDeviceAuthorizationRequest request = StartPairing();
	const std::string sPIN = m_pManager->GetPairingPIN();
	const size_t cRequests = m_pManager->CountSent(k_ERemoteDeviceStreamingRequest);
	const HostExchange_t x = HostKeyExchange(request.auth_key(), sPIN, k_ulDevice, k_ulKelvo);
	Deliver(k_ulHost, k_ERemoteDeviceAuthorizationResponse, x.m_response);
	EXPECT_EQ(Confirmations(), (std::vector<int>{ 0 }));
	EXPECT_EQ(m_pManager->GetState(), k_EStateStartingStreaming);
	EXPECT_EQ(CurrentKey(), x.m_sSharedKey);
	EXPECT_EQ(FiledKey(), x.m_sSharedKey);
	// The streaming request went again at once, with a token under the new key.
	ASSERT_EQ(m_pManager->CountSent(k_ERemoteDeviceStreamingRequest), cRequests + 1);
	const auto vecRequests = m_pManager->Sent<CMsgRemoteDeviceStreamingRequest>(k_ERemoteDeviceStreamingRequest);
	std::string sToken;
	ASSERT_TRUE(BAesDecrypt(vecRequests.back().device_token(), x.m_sSharedKey, &sToken));
	EXPECT_EQ(sToken, LittleEndian64(k_ulDevice));

	const std::string sSessionKey(32, '\x42');
	CMsgRemoteDeviceStreamingResponse grant = Response(k_ERemoteDeviceStreamingSuccess);
	grant.set_port(27100);
	grant.set_encrypted_session_key(AesEncrypt(sSessionKey, x.m_sSharedKey));
	Deliver(k_ulHost, k_ERemoteDeviceStreamingResponse, grant);
	ASSERT_EQ(m_pManager->GetState(), k_EStateStreaming);
	EXPECT_EQ(std::string(m_pManager->GetSessionKey().begin(), m_pManager->GetSessionKey().end()), sSessionKey);
	// No log line holds the PIN, the pairing key or the session key.
	for (const std::string &sLine : log.Lines()) {
		EXPECT_FALSE(BShowsPIN(sLine, sPIN)) << sLine;
		for (const std::string &sSecret : { x.m_sSharedKey, sSessionKey }) {
			EXPECT_EQ(sLine.find(HexText(sSecret)), std::string::npos) << sLine;
			EXPECT_EQ(sLine.find(sSecret), std::string::npos) << sLine;
		}
	}
}

TEST_F(Pairing, InProgressWaitsWithTheRequestRepeatedEveryThreeSeconds)
{
	ListHost();
	const CMsgRemoteDeviceAuthorizationRequest first = StartPairing();
	CMsgRemoteDeviceAuthorizationResponse wait;
	wait.set_result(k_ERemoteDeviceAuthorizationInProgress);
	Deliver(k_ulHost, k_ERemoteDeviceAuthorizationResponse, wait);
	EXPECT_EQ(m_pManager->GetState(), k_EStateAuthorizing);
	m_clock.Advance(2);
	m_pManager->RunFrame();
	EXPECT_EQ(m_pManager->CountSent(k_ERemoteDeviceAuthorizationRequest), 1u);
	m_clock.Advance(1);
	m_pManager->RunFrame();
	m_clock.Advance(3);
	m_pManager->RunFrame();
	const auto vec = m_pManager->Sent<CMsgRemoteDeviceAuthorizationRequest>(k_ERemoteDeviceAuthorizationRequest);
	ASSERT_EQ(vec.size(), 3u);
	std::set<std::string> setTokens;
	for (const auto &request : vec) {
		EXPECT_EQ(request.auth_key(), first.auth_key());
		setTokens.insert(request.device_token());
	}
	EXPECT_EQ(setTokens.size(), 3u);
	EXPECT_EQ(m_pManager->GetState(), k_EStateAuthorizing);
	// A failure of the target ends it with the mapped code.
	CMsgRemoteDeviceAuthorizationResponse busy;
	busy.set_result(k_ERemoteDeviceAuthorizationBusy);
	Deliver(k_ulHost, k_ERemoteDeviceAuthorizationResponse, busy);
	EXPECT_EQ(m_delegate.Count("failed 5"), 1u);
	EXPECT_EQ(m_pManager->GetState(), k_EStateIdle);
}

TEST_F(Pairing, InStateFourOnlyTheTargetsAnswerIsUsed)
{
	ListHost();
	ListHost(k_ulOther, "10.71.2.2:27036");
	const CMsgRemoteDeviceAuthorizationRequest request = StartPairing();
	const std::vector<uint64> vecKelvoIDs = m_pManager->GetKnownServer(k_ulOther)->m_vecKelvoIDs;
	const std::string sKey = CurrentKey();
	// Four answers of another host, each a new auth_key with another account id: each is told
	// Canceled; no PIN try is used, no record reordered, no key changed.
	for (int i = 0; i < 4; ++i) {
		HostExchange_t x = HostKeyExchange(request.auth_key(), m_pManager->GetPairingPIN(), k_ulDevice, k_ulKelvoOther + i);
		Deliver(k_ulOther, k_ERemoteDeviceAuthorizationResponse, x.m_response, "10.71.2.2:27036");
	}
	EXPECT_EQ(Confirmations(), (std::vector<int>{ 8, 8, 8, 8 }));
	EXPECT_EQ(m_pManager->GetPINAttempts(), 0);
	EXPECT_EQ(m_pManager->GetKnownServer(k_ulOther)->m_vecKelvoIDs, vecKelvoIDs);
	EXPECT_EQ(CurrentKey(), sKey);
	EXPECT_EQ(m_pManager->GetState(), k_EStateAuthorizing);
	// The target still pairs.
	HostExchange_t x = HostKeyExchange(request.auth_key(), m_pManager->GetPairingPIN(), k_ulDevice, k_ulKelvo);
	Deliver(k_ulHost, k_ERemoteDeviceAuthorizationResponse, x.m_response);
	EXPECT_EQ(m_pManager->GetState(), k_EStateStartingStreaming);
}

TEST_F(Pairing, InternetPairingTakesAnyHostsAnswerAndFilesTheEscrowedKey)
{
	SetRemoteClientSessionFactory(&CRecordingSession::Create);
	m_pManager = std::make_unique<CPairingTestManager>();
	m_pManager->SetClientID(k_ulDevice);
	m_pManager->AddDelegate(&m_delegate);
	ASSERT_TRUE(m_pManager->BStart());
	ASSERT_NE(CRecordingSession::s_pLast, nullptr);
	CRecordingSession::s_pLast->m_nState = k_ESessionStateConnected;
	m_pManager->StartRemotePairing();
	EXPECT_EQ(m_pManager->GetState(), k_EStateStartingPairing);
	m_pManager->OnPairingPIN(4321);
	EXPECT_EQ(m_pManager->GetState(), k_EStatePairingRemote);
	EXPECT_EQ(m_pManager->GetPairingPIN(), "4321");
	const std::string sKey = CurrentKey();
	ASSERT_EQ(sKey.size(), 32u);
	EXPECT_NE(sKey[0], 0);
	// A host that keeps the escrowed key answers without auth_key.
	CMsgRemoteDeviceAuthorizationResponse ok;
	ok.set_result(k_ERemoteDeviceAuthorizationSuccess);
	ok.set_kelvoid(k_ulKelvoOther);
	// It comes as the service relays it.
	const std::string sFrame = TestFrame(k_ulOther, k_ERemoteDeviceAuthorizationResponse, ok.SerializeAsString());
	m_pManager->OnRemotePacket(sFrame.data(), uint32(sFrame.size()));
	EXPECT_EQ(FiledKey(k_ulOther, k_ulKelvoOther), sKey);
	EXPECT_EQ(m_pManager->GetState(), k_EStateIdle);
	EXPECT_EQ(m_pManager->GetKnownServer(k_ulOther)->m_vecKelvoIDs.front(), k_ulKelvoOther);
	for (const std::string &sEvent : m_delegate.m_vecEvents)
		EXPECT_EQ(sEvent.rfind("failed", 0), std::string::npos) << sEvent;

	// Without the service: code 18 at once.
	CRecordingSession::s_pLast->m_nState = k_ESessionStateIdle;
	m_pManager->StartRemotePairing();
	EXPECT_EQ(m_delegate.Count("failed 18"), 1u);
	EXPECT_EQ(m_pManager->GetState(), k_EStateIdle);
}

// ---- Streaming request ----

TEST_F(Pairing, TheRequestNamesTheHostItsTransportsAndGamepads)
{
	ListHost();
	m_pManager->m_nGamepadCount = 2;
	m_pManager->StartStreaming(k_ulHost, "");
	const uint32 unID = m_pManager->GetStreamingRequestID();
	EXPECT_GE(unID, 1u);
	EXPECT_LE(unID, 0x7FFFFFFu);
	auto vec = m_pManager->Sent<CMsgRemoteDeviceStreamingRequest>(k_ERemoteDeviceStreamingRequest);
	ASSERT_EQ(vec.size(), 1u);
	const CMsgRemoteDeviceStreamingRequest &r = vec[0];
	EXPECT_EQ(r.request_id(), unID);
	EXPECT_EQ(r.client_id(), k_ulHost);
	ASSERT_EQ(r.supported_transport_size(), 2);
	EXPECT_EQ(r.supported_transport(0), 1);
	EXPECT_EQ(r.supported_transport(1), 4);
	ASSERT_EQ(r.gamepads_size(), 2);
	for (const auto &g : r.gamepads()) {
		EXPECT_EQ(g.controller_type(), 2u);
		EXPECT_EQ(g.controller_subtype(), 1u);
	}
	EXPECT_TRUE(r.has_pin());
	EXPECT_EQ(r.pin(), "");
	EXPECT_TRUE(r.has_device_version());
	EXPECT_FALSE(r.has_stream_desktop());
	EXPECT_EQ(r.form_factor(), 4);
	EXPECT_EQ(AddressString(m_pManager->LastSent(k_ERemoteDeviceStreamingRequest)->m_adr), k_szHostAddress);

	// Twice for the same host: nothing new, the same id. Repeats once a second, same id.
	m_pManager->StartStreaming(k_ulHost, "");
	EXPECT_EQ(m_pManager->GetStreamingRequestID(), unID);
	EXPECT_EQ(m_pManager->CountSent(k_ERemoteDeviceStreamingRequest), 1u);
	m_clock.Advance(1);
	m_pManager->RunFrame();
	vec = m_pManager->Sent<CMsgRemoteDeviceStreamingRequest>(k_ERemoteDeviceStreamingRequest);
	ASSERT_EQ(vec.size(), 2u);
	EXPECT_EQ(vec[1].request_id(), unID);
	EXPECT_NE(vec[1].device_token(), vec[0].device_token());

	// An unknown host: code 18, the request stays.
	m_pManager->StartStreaming(0x77, "");
	EXPECT_EQ(m_delegate.Count("failed 18"), 1u);
	EXPECT_EQ(m_pManager->GetState(), k_EStateStartingStreaming);
	EXPECT_EQ(m_pManager->GetStreamingRequestID(), unID);
}

TEST_F(Pairing, GrantsAddressesAndTheirChecks)
{
	ListHost();
	ListHost(k_ulOther, "10.71.2.2:27036");
	const std::string sSession16(16, '\x16'), sSession32(32, '\x32');
	struct Case_t
	{
		const char *m_pszName;
		uint64 m_ulFrom;
		const char *m_pszFrom; // empty: relayed by the service
		uint32 m_unPort;
		std::string m_sSessionKey;
		bool m_bWrongKey;
		int m_nState;
		const char *m_pszAddress;
		int m_nFailed;
	} rgCases[] = {
		{ "lan", k_ulHost, "10.71.1.2:5555", 27100, sSession32, false, k_EStateStreaming, "10.71.1.2:27100", 0 },
		{ "lan16", k_ulHost, "10.71.1.2:5555", 65535, sSession16, false, k_EStateStreaming, "10.71.1.2:65535", 0 },
		{ "relayed", k_ulHost, "", 0, sSession32, false, k_EStateStreaming, "", 0 },
		{ "wrongkey", k_ulHost, "10.71.1.2:5555", 27100, sSession32, true, k_EStateIdle, nullptr, 1 },
		{ "keysize", k_ulHost, "10.71.1.2:5555", 27100, std::string(24, 'k'), false, k_EStateIdle, nullptr, 1 },
		{ "port0", k_ulHost, "10.71.1.2:5555", 0, sSession32, false, k_EStateIdle, nullptr, 1 },
		{ "port70000", k_ulHost, "10.71.1.2:5555", 70000, sSession32, false, k_EStateIdle, nullptr, 1 },
		{ "nottarget", k_ulOther, "10.71.2.2:5555", 27100, sSession32, false, k_EStateStartingStreaming, nullptr, 0 },
	};
	for (const Case_t &c : rgCases) {
		m_pManager->StopStreaming(k_EServerRequestResultOK);
		m_delegate.m_vecEvents.clear();
		m_pManager->StartStreaming(k_ulHost, "");
		CMsgRemoteDeviceStreamingResponse grant = Response(k_ERemoteDeviceStreamingSuccess);
		if (c.m_unPort)
			grant.set_port(c.m_unPort);
		grant.set_encrypted_session_key(AesEncrypt(c.m_sSessionKey, c.m_bWrongKey ? std::string(32, 'w') : CurrentKey()));
		const std::string sFrame = TestFrame(c.m_ulFrom, k_ERemoteDeviceStreamingResponse, grant.SerializeAsString());
		if (*c.m_pszFrom) {
			CUtlBuffer buf;
			buf.Put(sFrame.data(), int(sFrame.size()));
			m_pManager->HandleDiscoveryPacket(TestAddress(c.m_pszFrom), buf, false);
		} else {
			m_pManager->OnRemotePacket(sFrame.data(), uint32(sFrame.size()));
		}
		EXPECT_EQ(int(m_pManager->GetState()), c.m_nState) << c.m_pszName;
		if (c.m_nFailed)
			EXPECT_EQ(m_delegate.Count("failed " + std::to_string(c.m_nFailed)), 1u) << c.m_pszName;
		else
			EXPECT_EQ(m_delegate.m_vecEvents.size(), 0u) << c.m_pszName;
		if (c.m_pszAddress && c.m_nState == k_EStateStreaming) {
			const CIPAndPort &adr = m_pManager->GetStreamingServerAddress();
			EXPECT_EQ(*c.m_pszAddress ? AddressString(adr) : std::string(adr.BIsValid() ? "valid" : ""), c.m_pszAddress) << c.m_pszName;
			EXPECT_EQ(std::string(m_pManager->GetSessionKey().begin(), m_pManager->GetSessionKey().end()), c.m_sSessionKey);
			EXPECT_EQ(m_pManager->GetStreamTransport(), k_EStreamTransportUDP);
			EXPECT_EQ(m_pManager->GetStreamingKelvoID(), k_ulKelvo);
		}
	}
}

TEST_F(Pairing, StaleAnswersPINRequiredAndOtherResults)
{
	ListHost();
	CMsgRemoteDeviceStreamingResponse stale = Response(k_ERemoteDeviceStreamingInProgress, 0);
	stale.set_request_id(0);
	// request_id 0 is stale even with nothing outstanding; a stale InProgress is cancelled.
	Deliver(k_ulHost, k_ERemoteDeviceStreamingResponse, stale);
	auto vecCancels = m_pManager->Sent<CMsgRemoteDeviceStreamingCancelRequest>(k_ERemoteDeviceStreamingCancelRequest);
	ASSERT_EQ(vecCancels.size(), 1u);
	EXPECT_EQ(vecCancels[0].request_id(), 0u);

	m_pManager->StartStreaming(k_ulHost, "");
	const uint32 unID = m_pManager->GetStreamingRequestID();
	Deliver(k_ulHost, k_ERemoteDeviceStreamingResponse, Response(k_ERemoteDeviceStreamingInProgress, unID + 7));
	Deliver(k_ulHost, k_ERemoteDeviceStreamingResponse, Response(k_ERemoteDeviceStreamingBusy, unID + 8));
	vecCancels = m_pManager->Sent<CMsgRemoteDeviceStreamingCancelRequest>(k_ERemoteDeviceStreamingCancelRequest);
	ASSERT_EQ(vecCancels.size(), 2u);
	EXPECT_EQ(vecCancels[1].request_id(), unID + 7);
	EXPECT_EQ(AddressString(m_pManager->LastSent(k_ERemoteDeviceStreamingCancelRequest)->m_adr), k_szHostAddress);
	EXPECT_EQ(m_pManager->GetState(), k_EStateStartingStreaming);
	// Busy and InProgress of the request itself: it waits.
	Deliver(k_ulHost, k_ERemoteDeviceStreamingResponse, Response(k_ERemoteDeviceStreamingBusy));
	EXPECT_EQ(m_pManager->GetState(), k_EStateStartingStreaming);

	// PIN required: code 14; then with the PIN, which the host decrypts.
	Deliver(k_ulHost, k_ERemoteDeviceStreamingResponse, Response(k_ERemoteDeviceStreamingPINRequired));
	EXPECT_EQ(m_delegate.Count("failed 14"), 1u);
	EXPECT_EQ(m_pManager->GetState(), k_EStateIdle);
	// Ended in state 5: a streaming cancel with the ended request's id.
	EXPECT_EQ(m_pManager->Sent<CMsgRemoteDeviceStreamingCancelRequest>(k_ERemoteDeviceStreamingCancelRequest).back().request_id(), unID);
	m_pManager->StartStreaming(k_ulHost, "8642");
	const auto vecRequests = m_pManager->Sent<CMsgRemoteDeviceStreamingRequest>(k_ERemoteDeviceStreamingRequest);
	std::string sPIN;
	ASSERT_TRUE(BAesDecrypt(vecRequests.back().pin(), CurrentKey(), &sPIN));
	EXPECT_EQ(sPIN, "8642");

	// Other results end the request with the mapped code; progress goes to the delegates.
	CMsgRemoteDeviceStreamingProgress progress;
	progress.set_request_id(m_pManager->GetStreamingRequestID());
	progress.set_progress(1.0f);
	Deliver(k_ulHost, k_ERemoteDeviceStreamingProgress, progress);
	EXPECT_EQ(m_delegate.Count("progress 1.000000"), 1u);
	Deliver(k_ulHost, k_ERemoteDeviceStreamingResponse, Response(k_ERemoteDeviceStreamingScreenLocked));
	EXPECT_EQ(m_delegate.Count("failed 11"), 1u);
}

TEST_F(Pairing, StopStreamingInIdleReportsNothingAndZeroInformsNoDelegate)
{
	ListHost();
	m_delegate.m_vecEvents.clear();
	CPairingLogCapture log;
	m_pManager->StopStreaming(k_EServerRequestResultFailed);
	EXPECT_TRUE(m_delegate.m_vecEvents.empty());
	for (const std::string &sLine : log.Lines())
		ADD_FAILURE() << sLine;
	m_pManager->StartStreaming(k_ulHost, "");
	m_delegate.m_vecEvents.clear();
	m_pManager->StopStreaming(k_EServerRequestResultOK);
	EXPECT_TRUE(m_delegate.m_vecEvents.empty());
	EXPECT_EQ(m_pManager->GetStreamingRequestID(), 0u);
	EXPECT_EQ(m_pManager->GetTargetClientID(), 0u);
}
} // namespace
