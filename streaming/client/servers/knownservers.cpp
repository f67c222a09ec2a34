// CServerManager: this device's client id, the paired account ids, the known-server record of
// each host (account ids, addresses in send order, MAC addresses) and the one-time client id map.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "common/crypto/crypto.h"
#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kutil/utlbuffer.h"
#include "tstdlib/strtools.h"
#include "streaming/client/servers/pairingkeystore.h"
#include "streaming/client/servers/servermanager.h"

namespace
{
constexpr const char k_szDeviceIDFile[] = "device_id.txt";

std::vector<std::string> ReadLines(const std::string &sName)
{
	std::vector<std::string> vec;
	CUtlBuffer buf;
	if (!BReadFile(GetPrefPath(), sName.c_str(), buf))
		return vec;
	const char *p = static_cast<const char *>(buf.Base());
	const char *pEnd = p + buf.TellPut();
	while (p && p < pEnd) {
		while (p < pEnd && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f'))
			++p;
		if (p >= pEnd)
			break;
		std::string sLine;
		while (p < pEnd && *p != '\n' && *p != '\0') {
			if (*p != '\r' && sLine.size() < 255)
				sLine.push_back(*p);
			++p;
		}
		if (p < pEnd)
			++p;
		vec.push_back(sLine);
	}
	return vec;
}

bool BWriteText(const std::string &sName, const std::string &sText)
{
	CUtlBuffer buf;
	if (!sText.empty())
		buf.Put(sText.data(), (int)sText.size());
	return BWriteFile(GetPrefPath(), sName.c_str(), buf);
}

std::string HostFile(uint64 ulClientID, const char *pszName)
{
	return KnownServerIDToHex(ulClientID) + "/" + pszName;
}
} // namespace

uint64 CServerManager::GetClientID()
{
	if (m_ulClientID != 0)
		return m_ulClientID;
	CUtlBuffer buf;
	if (BReadFile(GetPrefPath(), k_szDeviceIDFile, buf) && buf.TellPut() >= 16) {
		std::string sText(static_cast<const char *>(buf.Base()), 16);
		bool bHex = true;
		for (char ch : sText)
			bHex = bHex && isxdigit((unsigned char)ch);
		if (bHex)
			m_ulClientID = KnownServerIDFromHex(sText.c_str());
	}
	if (m_ulClientID != 0)
		return m_ulClientID;
	const std::string sPath = PrefFilePath(k_szDeviceIDFile);
	if (BPathExists(sPath.c_str())) {
		// The hosts know this device by its id: a new one pairs with none of them.
		m_bDeviceIDRenewed = true;
		m_sDeviceIDKeptAs.clear();
		(void)BMoveAsideUnreadableFile(sPath.c_str(), "device id", &m_sDeviceIDKeptAs);
		LogWarning("This device gets a new id, since %s held none: every computer it was paired with must be "
		           "paired again\n",
		           sPath.c_str());
	}
	while (m_ulClientID == 0)
		CCrypto::FillRandomBytes(&m_ulClientID, sizeof(m_ulClientID));
	BWriteText(k_szDeviceIDFile, KnownServerIDToHex(m_ulClientID) + "\n");
	return m_ulClientID;
}

bool CServerManager::TakeDeviceIDRenewal(std::string *psKeptAs)
{
	if (!m_bDeviceIDRenewed)
		return false;
	m_bDeviceIDRenewed = false;
	*psKeptAs = m_sDeviceIDKeptAs;
	return true;
}

uint64 CServerManager::TranslateClientID(uint64 ulClientID) const
{
	auto it = m_mapClientIDs.find(ulClientID);
	return it == m_mapClientIDs.end() ? ulClientID : it->second;
}

// An id line of the known-host lists as they are written: 16 hex digits.
static bool BIsKnownServerIDLine(const std::string &sLine)
{
	return sLine.size() == 16 && V_IsHexString(sLine.c_str(), 16);
}

// A list with a line that is not what the list holds is set aside (NAME.bad, a warning) before
// the lines that did read are written back over it.
static void SetAsideUnreadableList(const std::string &sName)
{
	(void)BMoveAsideUnreadableFile(PrefFilePath(sName).c_str(), "known-host list");
}

void CServerManager::LoadPairedKelvoIDs()
{
	bool bUnreadable = false;
	for (const std::string &sLine : ReadLines("paired_kelvoid.txt")) {
		bUnreadable = bUnreadable || !BIsKnownServerIDLine(sLine);
		if (sLine.size() >= 2 && V_IsHexString(sLine.c_str(), (int)sLine.size()))
			m_vecPairedKelvoIDs.push_back(KnownServerIDFromHex(sLine.c_str()));
	}
	if (bUnreadable) {
		SetAsideUnreadableList("paired_kelvoid.txt");
		SavePairedKelvoIDs();
	}
}

void CServerManager::SavePairedKelvoIDs()
{
	std::string sText;
	for (uint64 ulID : m_vecPairedKelvoIDs)
		sText += KnownServerIDToHex(ulID) + "\n";
	BWriteText("paired_kelvoid.txt", sText);
}

void CServerManager::AddPairedKelvoID(uint64 ulKelvoID)
{
	if (std::find(m_vecPairedKelvoIDs.begin(), m_vecPairedKelvoIDs.end(), ulKelvoID) != m_vecPairedKelvoIDs.end())
		return;
	m_vecPairedKelvoIDs.push_back(ulKelvoID);
	SavePairedKelvoIDs();
}

void CServerManager::LoadServerFiles(uint64 ulClientID)
{
	if (m_mapKnownServers.count(ulClientID))
		return;
	KnownServer_t &record = m_mapKnownServers[ulClientID];
	const std::string sKelvoIDFile = HostFile(ulClientID, "kelvoid.txt");
	bool bAllRead = true, bUnreadable = false;
	for (const std::string &sLine : ReadLines(sKelvoIDFile)) {
		bUnreadable = bUnreadable || !BIsKnownServerIDLine(sLine);
		if (sLine.size() < 2 || !V_IsHexString(sLine.c_str(), (int)sLine.size()))
			continue;
		if (record.m_vecKelvoIDs.size() >= k_cMaxKnownServerKelvoIDs) {
			bAllRead = false; // a longer file of an earlier version: rewritten at the next save
			break;
		}
		record.m_vecKelvoIDs.push_back(KnownServerIDFromHex(sLine.c_str()));
	}
	if (bUnreadable)
		SetAsideUnreadableList(sKelvoIDFile);
	record.m_bKelvoIDsOnDisk = bAllRead && !bUnreadable && BPathExists(PrefFilePath(sKelvoIDFile).c_str());
	record.m_vecKelvoIDsOnDisk = record.m_vecKelvoIDs;
	const std::string sAddressFile = HostFile(ulClientID, "network_addresses.txt");
	bool bAddressUnreadable = false;
	for (const std::string &sLine : ReadLines(sAddressFile)) {
		if (sLine.size() < 2 || record.m_vecAddresses.size() >= k_cMaxKnownServerAddresses)
			continue;
		KnownServerAddress_t address;
		uint16 usPort = 0;
		CIPAddress adr;
		if (!adr.BSetFromString(sLine.c_str(), &usPort)) {
			// Set aside once; the addresses that did read are written at the next save.
			if (!bAddressUnreadable)
				SetAsideUnreadableList(sAddressFile);
			bAddressUnreadable = true;
			continue;
		}
		address.m_adr = CIPAndPort(adr, usPort);
		record.m_vecAddresses.push_back(address);
	}
	for (const std::string &sLine : ReadLines(HostFile(ulClientID, "hardware_addresses.txt")))
		if (sLine.size() >= 2 && record.m_vecHardwareAddresses.size() < k_cMaxKnownServerMACAddresses)
			record.m_vecHardwareAddresses.push_back(sLine);
	if (BIsRemoteClientServiceConnected()) {
		const std::vector<uint64> vecIDs = record.m_vecKelvoIDs;
		for (uint64 ulKelvoID : vecIDs)
			m_pRemoteClientSession->RegisterStatusUpdate(ulKelvoID, GetClientID());
	}
}

KnownServer_t *CServerManager::GetKnownServer(uint64 ulClientID)
{
	LoadServerFiles(ulClientID);
	return &m_mapKnownServers[ulClientID];
}

const KnownServer_t *CServerManager::FindKnownServer(uint64 ulClientID) const
{
	auto it = m_mapKnownServers.find(ulClientID);
	return it == m_mapKnownServers.end() ? nullptr : &it->second;
}

bool CServerManager::BHasPairingKeyFiles(uint64 ulClientID, const KnownServer_t &record) const
{
	for (uint64 ulKelvoID : record.m_vecKelvoIDs) {
		const std::string sPath = PrefFilePath(PairingKeyFileName(ulClientID, ulKelvoID));
		if (BPathExists(sPath.c_str()))
			return true;
	}
	return false;
}

bool CServerManager::BMayCreateRecordForStatus(uint64 ulClientID)
{
	if (m_mapKnownServers.count(ulClientID) ||
	    std::find(m_vecKnownServers.begin(), m_vecKnownServers.end(), ulClientID) != m_vecKnownServers.end())
		return true;
	LoadServerFiles(ulClientID);
	KnownServer_t &record = m_mapKnownServers[ulClientID];
	if (BHasPairingKeyFiles(ulClientID, record))
		return true;
	size_t cUnpaired = 0;
	for (const auto &entry : m_mapKnownServers)
		cUnpaired += entry.second.m_bFromOutside;
	if (cUnpaired >= k_cMaxUnpairedKnownServers && !BEvictSilentUnpairedRecord()) {
		m_mapKnownServers.erase(ulClientID);
		return false;
	}
	m_mapKnownServers[ulClientID].m_bFromOutside = true;
	return true;
}

bool CServerManager::BEvictSilentUnpairedRecord()
{
	auto itOut = m_mapKnownServers.end();
	for (auto it = m_mapKnownServers.begin(); it != m_mapKnownServers.end(); ++it) {
		if (!it->second.m_bFromOutside || m_mapServers.count(it->first) || it->first == m_ulTargetClientID)
			continue;
		if (itOut == m_mapKnownServers.end() || it->second.m_tLastHeard < itOut->second.m_tLastHeard)
			itOut = it;
	}
	if (itOut == m_mapKnownServers.end())
		return false;
	const uint64 ulClientID = itOut->first;
	m_mapKnownServers.erase(itOut);
	// Its files hold nothing but what its statuses said (an unpaired record has no key).
	const std::string sFolder = PrefFilePath(KnownServerIDToHex(ulClientID));
	if (sFolder.empty()) // no preferences folder: nothing was saved for it
		return true;
	for (const char *pszName : { "kelvoid.txt", "network_addresses.txt", "hardware_addresses.txt" })
		if (BPathExists((sFolder + "/" + pszName).c_str()))
			BDeleteFile((sFolder + "/" + pszName).c_str());
	rmdir(sFolder.c_str()); // fails, harmlessly, when something else is in it
	return true;
}

void CServerManager::TrimKnownServerKelvoIDs(uint64 ulClientID, std::vector<uint64> *pvec) const
{
	while (pvec->size() > k_cMaxKnownServerKelvoIDs) {
		size_t iOut = pvec->size() - 1;
		for (size_t i = pvec->size() - 1; i >= 1; --i) {
			const std::string sKey = PrefFilePath(PairingKeyFileName(ulClientID, (*pvec)[i]));
			if (!BPathExists(sKey.c_str())) {
				iOut = i;
				break;
			}
		}
		pvec->erase(pvec->begin() + (ptrdiff_t)iOut);
	}
}

void CServerManager::SaveServerFiles(uint64 ulClientID)
{
	auto itRecord = m_mapKnownServers.find(ulClientID);
	if (itRecord == m_mapKnownServers.end())
		return;
	KnownServer_t *pRecord = &itRecord->second;
	std::string sText;
	if (!pRecord->m_bKelvoIDsOnDisk || pRecord->m_vecKelvoIDsOnDisk != pRecord->m_vecKelvoIDs) {
		for (uint64 ulKelvoID : pRecord->m_vecKelvoIDs)
			sText += KnownServerIDToHex(ulKelvoID) + "\n";
		pRecord->m_bKelvoIDsOnDisk = BWriteText(HostFile(ulClientID, "kelvoid.txt"), sText);
		pRecord->m_vecKelvoIDsOnDisk = pRecord->m_vecKelvoIDs;
	}
	if (!pRecord->m_vecAddresses.empty()) {
		sText.clear();
		for (const KnownServerAddress_t &address : pRecord->m_vecAddresses) {
			char sz[128];
			address.m_adr.ToString(sz, sizeof(sz), true);
			sText += std::string(sz) + "\n";
		}
		BWriteText(HostFile(ulClientID, "network_addresses.txt"), sText);
	}
	if (!pRecord->m_vecHardwareAddresses.empty()) {
		sText.clear();
		for (const std::string &sMAC : pRecord->m_vecHardwareAddresses)
			sText += sMAC + "\n";
		BWriteText(HostFile(ulClientID, "hardware_addresses.txt"), sText);
	}
}

void CServerManager::ResetKnownServer(uint64 ulClientID)
{
	KnownServer_t *pRecord = GetKnownServer(ulClientID);
	std::vector<KnownServerAddress_t> &vec = pRecord->m_vecAddresses;
	for (size_t i = vec.size(); i-- > 0;) {
		if (!vec[i].m_bResponded) {
			vec[i] = vec.back();
			vec.pop_back();
		}
	}
	pRecord->m_vecHardwareAddresses.clear();
}

bool CServerManager::BAddKnownServerKelvoID(uint64 ulClientID, uint64 ulKelvoID)
{
	if (ulKelvoID == 0)
		return false;
	std::vector<uint64> &vec = GetKnownServer(ulClientID)->m_vecKelvoIDs;
	auto it = std::find(vec.begin(), vec.end(), ulKelvoID);
	if (it != vec.end()) {
		std::iter_swap(vec.begin(), it);
		return false;
	}
	vec.insert(vec.begin(), ulKelvoID);
	TrimKnownServerKelvoIDs(ulClientID, &vec);
	return true;
}

bool CServerManager::BAddKnownServerAddress(uint64 ulClientID, const CIPAndPort &adr, bool bResponded, bool bPublic)
{
	std::vector<KnownServerAddress_t> &vec = GetKnownServer(ulClientID)->m_vecAddresses;
	const int64 tNow = NowSeconds();
	bool bNew = true;
	for (KnownServerAddress_t &address : vec) {
		if (!address.m_adr.BEqual(adr, true))
			continue;
		if (bResponded) {
			address.m_bResponded = true;
			address.m_tLastSeen = tNow;
			address.m_adr.SetPort(adr.GetPort());
		}
		if (bPublic)
			address.m_bPublic = true;
		bNew = false;
		break;
	}
	if (bNew) {
		if (vec.size() >= k_cMaxKnownServerAddresses) {
			// Full: the oldest address that never answered goes first, else the oldest of all.
			size_t iOut = vec.size();
			for (int nPass = 0; nPass < 2 && iOut == vec.size(); ++nPass)
				for (size_t i = 0; i < vec.size(); ++i)
					if ((nPass == 1 || !vec[i].m_bResponded) && (iOut == vec.size() || vec[i].m_tLastSeen < vec[iOut].m_tLastSeen))
						iOut = i;
			vec.erase(vec.begin() + (ptrdiff_t)iOut);
		}
		KnownServerAddress_t address;
		address.m_bResponded = bResponded;
		address.m_bPublic = bPublic;
		address.m_tLastSeen = tNow;
		address.m_adr = adr;
		vec.push_back(address);
	}
	SortKnownServerAddresses(&vec);
	return bNew;
}

CIPAndPort CServerManager::GetServerAddress(uint64 ulClientID)
{
	const KnownServer_t *pRecord = GetKnownServer(ulClientID);
	if (!pRecord->m_vecAddresses.empty() && pRecord->m_vecAddresses[0].m_bResponded)
		return pRecord->m_vecAddresses[0].m_adr;
	return CIPAndPort();
}

void CServerManager::LoadClientIDMap()
{
	const std::vector<std::string> vecLines = ReadLines("client_id_map.txt");
	if (vecLines.empty())
		return;
	for (const std::string &sLine : vecLines) {
		unsigned long long ulOld = 0, ulNew = 0;
		if (sscanf(sLine.c_str(), "%llu %llu", &ulOld, &ulNew) != 2)
			continue;
		if (ulOld != 0) {
			m_mapClientIDs[ulOld] = ulNew;
			LoadServerFiles(ulOld);
		}
	}
	for (const auto &entry : m_mapKnownServers)
		for (uint64 ulKelvoID : entry.second.m_vecKelvoIDs)
			if (std::find(m_vecPairedKelvoIDs.begin(), m_vecPairedKelvoIDs.end(), ulKelvoID) == m_vecPairedKelvoIDs.end())
				m_vecPairedKelvoIDs.push_back(ulKelvoID);
	SavePairedKelvoIDs();
	BDeleteFile(PrefFilePath("client_id_map.txt").c_str());
}
