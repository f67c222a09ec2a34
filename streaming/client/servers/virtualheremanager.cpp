// The VirtualHere manager stub and its device records.
#include "streaming/client/servers/virtualheremanager.h"

#include <cstring>

namespace
{
char *Duplicate(const char *psz)
{
	if (!psz)
		return nullptr;
	const size_t cch = strlen(psz) + 1;
	char *pszCopy = new char[cch];
	memcpy(pszCopy, psz, cch);
	return pszCopy;
}
} // namespace

VirtualHereDevice_t::VirtualHereDevice_t(const char *pszID, const char *pszName, const char *pszAddress, uint16 unVendorID,
                                         uint16 unProductID)
	: m_sID(Duplicate(pszID)), m_sName(Duplicate(pszName)), m_sAddress(Duplicate(pszAddress)), m_unVendorID(unVendorID),
	  m_unProductID(unProductID)
{
}

VirtualHereDevice_t::~VirtualHereDevice_t()
{
	delete[] m_sAddress;
	delete[] m_sName;
	delete[] m_sID;
}

VirtualHereDevice_t::VirtualHereDevice_t(const VirtualHereDevice_t &other)
	: m_sID(Duplicate(other.m_sID)), m_sName(Duplicate(other.m_sName)), m_sAddress(Duplicate(other.m_sAddress)),
	  m_unVendorID(other.m_unVendorID), m_unProductID(other.m_unProductID)
{
}

VirtualHereDevice_t &VirtualHereDevice_t::operator=(const VirtualHereDevice_t &other)
{
	if (this != &other) {
		VirtualHereDevice_t copy(other);
		std::swap(m_sID, copy.m_sID);
		std::swap(m_sName, copy.m_sName);
		std::swap(m_sAddress, copy.m_sAddress);
		m_unVendorID = other.m_unVendorID;
		m_unProductID = other.m_unProductID;
	}
	return *this;
}

CVirtualHereManager::~CVirtualHereManager()
{
	// The records free their strings; the last record goes first.
	while (!m_vecDevices.empty())
		m_vecDevices.pop_back();
}
