// This device's client id, the paired account ids, the known-server records with their address
// order, and the one-time client id map, in a temporary preferences folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/streaming/client/servers/servermanagertestutil.h"

namespace
{
class KnownServers : public ::testing::Test
{
protected:
	void SetUp() override { SetRemoteClientSessionFactory(nullptr); }
	CTempPrefs m_prefs;
	CTestClock m_clock;
};

bool BIsLowerHex16(const std::string &s)
{
	if (s.size() != 17 || s[16] != '\n')
		return false;
	for (size_t i = 0; i < 16; ++i)
		if (!((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'a' && s[i] <= 'f')))
			return false;
	return true;
}

TEST_F(KnownServers, ClientIDIsMadeOnceAndKept)
{
	uint64 ulID;
	{
		CTestServerManager manager;
		ulID = manager.GetClientID();
		EXPECT_NE(ulID, 0u);
		EXPECT_EQ(manager.GetClientID(), ulID);
	}
	const std::string sFile = m_prefs.Read("device_id.txt");
	EXPECT_TRUE(BIsLowerHex16(sFile)) << sFile;
	EXPECT_EQ(sFile, KnownServerIDToHex(ulID) + "\n");
	CTestServerManager again;
	EXPECT_EQ(again.GetClientID(), ulID);
}

TEST_F(KnownServers, ClientIDFileThatIsZeroOrShortIsReplacedAndUpperCaseIsRead)
{
	for (const char *pszText : { "0000000000000000\n", "0123456789abcde", "" }) {
		m_prefs.Write("device_id.txt", pszText);
		CTestServerManager manager;
		EXPECT_NE(manager.GetClientID(), 0u) << pszText;
		EXPECT_TRUE(BIsLowerHex16(m_prefs.Read("device_id.txt"))) << pszText;
		EXPECT_NE(m_prefs.Read("device_id.txt"), pszText);
	}
	m_prefs.Write("device_id.txt", "EFCDAB8967452301\n");
	CTestServerManager manager;
	EXPECT_EQ(manager.GetClientID(), 0x0123456789ABCDEFull);
	EXPECT_EQ(KnownServerIDToHex(0x0123456789ABCDEFull), "efcdab8967452301");
}

TEST_F(KnownServers, AccountIDsMostRecentFirst)
{
	CTestServerManager manager;
	const uint64 A = 0xA, B = 0xB, C = 0xC;
	EXPECT_TRUE(manager.BAddKnownServerKelvoID(1, A));
	EXPECT_TRUE(manager.BAddKnownServerKelvoID(1, B));
	EXPECT_TRUE(manager.BAddKnownServerKelvoID(1, C));
	EXPECT_EQ(manager.GetKnownServer(1)->m_vecKelvoIDs, (std::vector<uint64>{ C, B, A }));
	EXPECT_FALSE(manager.BAddKnownServerKelvoID(1, A)); // swapped with the first: no change reported
	EXPECT_EQ(manager.GetKnownServer(1)->m_vecKelvoIDs, (std::vector<uint64>{ A, B, C }));
	EXPECT_FALSE(manager.BAddKnownServerKelvoID(1, 0));

	// Saved and read back by the next manager.
	manager.SaveServerFiles(1);
	EXPECT_EQ(m_prefs.Read(KnownServerIDToHex(1) + "/kelvoid.txt"),
		KnownServerIDToHex(A) + "\n" + KnownServerIDToHex(B) + "\n" + KnownServerIDToHex(C) + "\n");
	CTestServerManager next;
	EXPECT_EQ(next.GetKnownServer(1)->m_vecKelvoIDs, (std::vector<uint64>{ A, B, C }));
}

std::vector<std::string> AddressTexts(const KnownServer_t *pRecord)
{
	std::vector<std::string> vec;
	for (const KnownServerAddress_t &address : pRecord->m_vecAddresses)
		vec.push_back(AddressString(address.m_adr, true));
	return vec;
}

TEST_F(KnownServers, AddressOrder)
{
	CTestServerManager manager;
	EXPECT_TRUE(manager.BAddKnownServerAddress(1, TestAddress("10.0.0.5", 27036), true, false));
	EXPECT_TRUE(manager.BAddKnownServerAddress(1, TestAddress("192.168.1.2"), false, false));
	EXPECT_TRUE(manager.BAddKnownServerAddress(1, TestAddress("fe80::1", 27036), true, false));
	EXPECT_EQ(AddressTexts(manager.GetKnownServer(1)), (std::vector<std::string>{ "10.0.0.5", "fe80::1", "192.168.1.2" }));
	EXPECT_EQ(AddressString(manager.GetServerAddress(1)), "10.0.0.5:27036");

	// Present with another port: not new; answering takes the new port.
	EXPECT_FALSE(manager.BAddKnownServerAddress(1, TestAddress("192.168.1.2", 5000), true, false));
	EXPECT_EQ(AddressTexts(manager.GetKnownServer(1))[0], "10.0.0.5");
	EXPECT_EQ(AddressString(manager.GetKnownServer(1)->m_vecAddresses[1].m_adr), "192.168.1.2:5000");

	// Two answered IPv4 addresses 2 s apart sort by value; 5 s apart, the newer first.
	EXPECT_TRUE(manager.BAddKnownServerAddress(2, TestAddress("192.168.0.10", 1), true, false));
	m_clock.Advance(2);
	EXPECT_TRUE(manager.BAddKnownServerAddress(2, TestAddress("192.168.0.2", 1), true, false));
	EXPECT_EQ(AddressTexts(manager.GetKnownServer(2)), (std::vector<std::string>{ "192.168.0.2", "192.168.0.10" }));
	EXPECT_TRUE(manager.BAddKnownServerAddress(3, TestAddress("192.168.0.2", 1), true, false));
	m_clock.Advance(5);
	EXPECT_TRUE(manager.BAddKnownServerAddress(3, TestAddress("192.168.0.10", 1), true, false));
	EXPECT_EQ(AddressTexts(manager.GetKnownServer(3)), (std::vector<std::string>{ "192.168.0.10", "192.168.0.2" }));
	// Public after not public.
	EXPECT_TRUE(manager.BAddKnownServerAddress(4, TestAddress("1.2.3.4"), false, true));
	EXPECT_TRUE(manager.BAddKnownServerAddress(4, TestAddress("9.9.9.9"), false, false));
	EXPECT_EQ(AddressTexts(manager.GetKnownServer(4)), (std::vector<std::string>{ "9.9.9.9", "1.2.3.4" }));
	// None answered: no LAN address.
	EXPECT_FALSE(manager.GetServerAddress(4).BIsValid());
	EXPECT_EQ(manager.GetServerAddress(4).GetPort(), 0);

	// Saved without ports, read back in the written order, not answered.
	manager.SaveServerFiles(1);
	EXPECT_EQ(m_prefs.Read(KnownServerIDToHex(1) + "/network_addresses.txt"), "10.0.0.5\n192.168.1.2\nfe80::1\n");
	CTestServerManager next;
	EXPECT_EQ(AddressTexts(next.GetKnownServer(1)), (std::vector<std::string>{ "10.0.0.5", "192.168.1.2", "fe80::1" }));
	EXPECT_FALSE(next.GetKnownServer(1)->m_vecAddresses[0].m_bResponded);
}

// The known-host files are read whatever their line ends: LF, CR LF (a file edited on another
// system), and a last line without an end. Each of them yields every id and address, and none is
// set aside as unreadable.
TEST_F(KnownServers, ListsReadWithEveryLineEnd)
{
	struct Row
	{
		const char *pszName;
		const char *pszEnd;
		bool bLastEnded;
	} rows[] = {
		{ "LF", "\n", true },
		{ "CR LF", "\r\n", true },
		{ "LF, last line without an end", "\n", false },
		{ "CR LF, last line without an end", "\r\n", false },
	};
	const uint64 ulHost = 0x5a;
	const std::string sHost = KnownServerIDToHex(ulHost) + "/";
	for (const Row &r : rows) {
		SCOPED_TRACE(r.pszName);
		const auto Lines = [&r](const std::string &a, const std::string &b) { return a + r.pszEnd + b + (r.bLastEnded ? r.pszEnd : ""); };
		m_prefs.Write("paired_kelvoid.txt", Lines(KnownServerIDToHex(0xA1), KnownServerIDToHex(0xA2)));
		m_prefs.Write(sHost + "kelvoid.txt", Lines(KnownServerIDToHex(0xB1), KnownServerIDToHex(0xB2)));
		m_prefs.Write(sHost + "network_addresses.txt", Lines("10.0.0.5", "fe80::1"));
		CTestServerManager manager;
		EXPECT_EQ(manager.GetPairedKelvoIDs(), (std::vector<uint64>{ 0xA1, 0xA2 }));
		ASSERT_NE(manager.GetKnownServer(ulHost), nullptr);
		EXPECT_EQ(manager.GetKnownServer(ulHost)->m_vecKelvoIDs, (std::vector<uint64>{ 0xB1, 0xB2 }));
		EXPECT_EQ(AddressTexts(manager.GetKnownServer(ulHost)), (std::vector<std::string>{ "10.0.0.5", "fe80::1" }));
		for (const char *pszBad : { "paired_kelvoid.txt.bad", "kelvoid.txt.bad", "network_addresses.txt.bad" })
			EXPECT_FALSE(m_prefs.Exists(std::string(pszBad).find("paired") == 0 ? pszBad : sHost + pszBad)) << pszBad;
	}
}

// Rule 4 ("within 3 s neither decides") makes the order intransitive. Many addresses seen within
// a few seconds of each other sort without leaving the list (ASan), keep every address once, and
// keep the first three rules in force along the whole list.
TEST_F(KnownServers, ManyAddressesWithinSecondsSortSafely)
{
	std::mt19937 rng(7);
	for (int nTrial = 0; nTrial < 50; ++nTrial) {
		std::vector<KnownServerAddress_t> vec;
		for (int i = 0; i < 200; ++i) {
			KnownServerAddress_t address;
			address.m_bResponded = rng() % 2;
			address.m_bPublic = rng() % 4 == 0;
			address.m_tLastSeen = 1000 + int64(rng() % 8);
			address.m_adr = TestAddress(rng() % 3 ? ("10.0." + std::to_string(rng() % 256) + "." + std::to_string(i % 256)).c_str()
			                                      : ("fe80::" + std::to_string(i)).c_str());
			vec.push_back(address);
		}
		std::vector<KnownServerAddress_t> vecSorted = vec;
		SortKnownServerAddresses(&vecSorted);
		ASSERT_EQ(vecSorted.size(), vec.size());
		for (size_t i = 1; i < vecSorted.size(); ++i) {
			const KnownServerAddress_t &a = vecSorted[i - 1], &b = vecSorted[i];
			// Neighbours are never in the wrong order by the rules that decide.
			EXPECT_FALSE(BKnownServerAddressBefore(b, a) && !BKnownServerAddressBefore(a, b) &&
				(a.m_bResponded != b.m_bResponded || (a.m_adr.GetType() == k_EIPTypeV4) != (b.m_adr.GetType() == k_EIPTypeV4) ||
					a.m_bPublic != b.m_bPublic));
			EXPECT_GE(a.m_bResponded, b.m_bResponded);
		}
	}
}

TEST_F(KnownServers, ClientIDMapIsConsumedOnce)
{
	m_prefs.Write("client_id_map.txt", "0 5\n7 9\nnonsense\n");
	m_prefs.Write(KnownServerIDToHex(7) + "/kelvoid.txt", KnownServerIDToHex(0x0110000100000077ull) + "\n");
	CTestServerManager manager;
	EXPECT_EQ(manager.TranslateClientID(7), 9u);
	EXPECT_EQ(manager.TranslateClientID(8), 8u);
	EXPECT_EQ(manager.TranslateClientID(0), 0u);
	EXPECT_FALSE(m_prefs.Exists("client_id_map.txt"));
	EXPECT_EQ(m_prefs.Read("paired_kelvoid.txt"), KnownServerIDToHex(0x0110000100000077ull) + "\n");
	CTestServerManager next;
	EXPECT_EQ(next.TranslateClientID(7), 7u);
	EXPECT_EQ(next.GetPairedKelvoIDs(), (std::vector<uint64>{ 0x0110000100000077ull }));
}

TEST_F(KnownServers, FirstStatusOfARunRebuildsTheRecord)
{
	m_prefs.Write(KnownServerIDToHex(1) + "/network_addresses.txt", "10.0.0.1\n10.0.0.2\n");
	m_prefs.Write(KnownServerIDToHex(1) + "/hardware_addresses.txt", "old-mac\n");
	CTestServerManager manager;
	ASSERT_TRUE(manager.BStart());
	CMsgRemoteClientBroadcastStatus status;
	status.add_ip_addresses("10.0.0.2");
	status.add_ip_addresses("not an address");
	status.set_public_ip_address("203.0.113.7");
	status.add_mac_addresses("02:00:00:00:00:01");
	status.add_users()->set_kelvoid(0x55);
	CUtlBuffer buf;
	const std::string sFrame = TestFrame(1, 1, status.SerializeAsString());
	buf.Put(sFrame.data(), int(sFrame.size()));
	ASSERT_TRUE(manager.HandleDiscoveryPacket(TestAddress("10.0.0.3", 40000), buf, false));
	EXPECT_EQ(AddressTexts(manager.GetKnownServer(1)), (std::vector<std::string>{ "10.0.0.3", "10.0.0.2", "203.0.113.7" }));
	EXPECT_EQ(m_prefs.Read(KnownServerIDToHex(1) + "/network_addresses.txt"), "10.0.0.3\n10.0.0.2\n203.0.113.7\n");
	EXPECT_EQ(m_prefs.Read(KnownServerIDToHex(1) + "/hardware_addresses.txt"), "02:00:00:00:00:01\n");
	EXPECT_EQ(m_prefs.Read(KnownServerIDToHex(1) + "/kelvoid.txt"), KnownServerIDToHex(0x55) + "\n");
	EXPECT_EQ(AddressString(manager.GetServerAddress(1)), "10.0.0.3:40000");
}

class KnownServersRegressions : public KnownServers
{
protected:
	// One status of host 1 from sFrom naming these account ids, most recent first.
	static bool BHandleStatus(CTestServerManager &manager, uint64 ulFirstID, int cIDs, const char *pszFrom = "10.0.0.3:40000")
	{
		CMsgRemoteClientBroadcastStatus status;
		for (int i = 0; i < cIDs; ++i)
			status.add_users()->set_kelvoid(ulFirstID + uint64(i));
		CUtlBuffer buf;
		const std::string sFrame = TestFrame(1, 1, status.SerializeAsString());
		buf.Put(sFrame.data(), int(sFrame.size()));
		return manager.HandleDiscoveryPacket(TestAddress(pszFrom), buf, false);
	}
	static std::string IDLines(uint64 ulFirstID, int cIDs)
	{
		std::string s;
		for (int i = 0; i < cIDs; ++i)
			s += KnownServerIDToHex(ulFirstID + uint64(i)) + "\n";
		return s;
	}
};

TEST_F(KnownServersRegressions, ThousandsOfAccountIDsKeepTheNewestAndTheFileIsWrittenOnlyWhenTheyChange)
{
	const std::string sFile = KnownServerIDToHex(1) + "/kelvoid.txt";
	CTestServerManager manager;
	ASSERT_TRUE(manager.BStart());
	ASSERT_TRUE(BHandleStatus(manager, 0x1000, 5000));
	std::vector<uint64> vecFirst;
	for (int i = 0; i < int(k_cMaxKnownServerKelvoIDs); ++i)
		vecFirst.push_back(0x1000 + uint64(i));
	EXPECT_EQ(manager.GetKnownServer(1)->m_vecKelvoIDs, vecFirst);
	EXPECT_EQ(m_prefs.Read(sFile), IDLines(0x1000, int(k_cMaxKnownServerKelvoIDs)));

	// The first of them alone, then the same from a new address: the address file is written
	// again, the unchanged id file is not.
	ASSERT_TRUE(BHandleStatus(manager, 0x1000, 1));
	EXPECT_EQ(m_prefs.Read(sFile), IDLines(0x1000, int(k_cMaxKnownServerKelvoIDs)));
	m_prefs.Write(sFile, "untouched\n");
	ASSERT_TRUE(BHandleStatus(manager, 0x1000, 1, "10.0.0.4:40000"));
	EXPECT_EQ(m_prefs.Read(KnownServerIDToHex(1) + "/network_addresses.txt"), "10.0.0.3\n10.0.0.4\n");
	EXPECT_EQ(m_prefs.Read(sFile), "untouched\n");

	// An id we hold a pairing key under stays, however many new ids follow; the rest is newest.
	const uint64 ulPaired = 0x1000 + 10;
	m_prefs.Write(KnownServerIDToHex(1) + "/" + KnownServerIDToHex(ulPaired) + "/secret_key.txt", "7f" + std::string(62, 'e') + "\n");
	for (int n = 0; n < 200; ++n)
		ASSERT_TRUE(BHandleStatus(manager, 0x100000 + uint64(n) * 100, 100));
	const std::vector<uint64> &vec = manager.GetKnownServer(1)->m_vecKelvoIDs;
	ASSERT_EQ(vec.size(), k_cMaxKnownServerKelvoIDs);
	EXPECT_EQ(vec.front(), 0x100000 + 199u * 100);
	EXPECT_NE(std::find(vec.begin(), vec.end(), ulPaired), vec.end());
	const std::string sText = m_prefs.Read(sFile);
	EXPECT_EQ(sText.size(), 17 * k_cMaxKnownServerKelvoIDs);
	EXPECT_NE(sText.find(KnownServerIDToHex(ulPaired)), std::string::npos);

	// A longer file of an earlier run is read up to the bound.
	m_prefs.Write(KnownServerIDToHex(2) + "/kelvoid.txt", IDLines(0x50, 300));
	EXPECT_EQ(manager.GetKnownServer(2)->m_vecKelvoIDs.size(), k_cMaxKnownServerKelvoIDs);
	EXPECT_EQ(manager.GetKnownServer(2)->m_vecKelvoIDs.front(), 0x50u);
}

} // namespace
