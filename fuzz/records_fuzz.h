// The record format several fuzz targets split their input into ([length u16 little-endian]
// [bytes], with the length's top bit a switch of the record's own), and an argument list made of
// one record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads records [length u16 little-endian][bytes] from the input, one at a time: false when the
// input is used up. The top bit of the length is handed out as *pbFlag (the record's own switch,
// such as "make it a symbolic link"); a record longer than what is left takes the rest.
struct FuzzRecordReader_t
{
	const uint8_t *m_pData;
	size_t m_cubLeft;

	bool BNext(const uint8_t **ppRecord, size_t *pcubRecord, bool *pbFlag)
	{
		if (m_cubLeft < 2)
			return false;
		const unsigned nWord = unsigned(m_pData[0]) | unsigned(m_pData[1]) << 8;
		*pbFlag = (nWord & 0x8000) != 0;
		size_t cub = nWord & 0x7FFF;
		m_pData += 2;
		m_cubLeft -= 2;
		if (cub > m_cubLeft)
			cub = m_cubLeft;
		*ppRecord = m_pData;
		*pcubRecord = cub;
		m_pData += cub;
		m_cubLeft -= cub;
		return true;
	}
};

// An argument list: pszProgram, then sList split at NUL bytes (no argument for an empty list), at
// most cMax arguments in all.
inline std::vector<std::string> SplitFuzzArguments(const char *pszProgram, const std::string &sList, size_t cMax)
{
	std::vector<std::string> vecArgs = { pszProgram };
	for (size_t ib = 0; !sList.empty() && ib <= sList.size() && vecArgs.size() < cMax;) {
		const size_t ibEnd = std::min(sList.find('\0', ib), sList.size());
		vecArgs.push_back(sList.substr(ib, ibEnd - ib));
		ib = ibEnd + 1;
	}
	return vecArgs;
}
