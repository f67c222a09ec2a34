// Helpers of the networking-library schema tests: protoc over the five files, python's own
// codec as a second reader and writer, a filler that sets every field of a message, and the
// field numbers of an encoding in the order they were written.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>
#include <google/protobuf/unknown_field_set.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "schematest.h"

namespace knltest {

// The five files; protoc resolves their imports from the schema folder.
inline const char *Files()
{
	return "kelvonetworkingsockets_messages_certs.proto kelvonetworkingsockets_messages.proto "
		   "kelvonetworkingsockets_messages_udp.proto kelvodatagram_messages_auth.proto kelvodatagram_messages_qrn.proto";
}

// protoc --encode=T / --decode=T over the five files, or --decode_raw.
inline bool Protoc(const std::string &sMode, const std::string &sInput, std::string *pOutput)
{
	return schematest::RunProtoc(sMode, sMode == "decode_raw" ? "" : Files(), sInput, pOutput);
}

// Python's answer to each request line "type<TAB>hex<TAB>text" (see knlschemas_crosscheck.py),
// one line per request; empty when python or its protobuf package is missing.
inline std::vector<std::string> PythonCrossCheck(const std::vector<std::string> &vecRequests)
{
	schematest::CTempDir dir;
	std::string sOut;
	if (!schematest::RunProtoc("python_out=" + dir.Path(), Files(), "", &sOut))
		return {};
	std::string sInput;
	for (const std::string &s : vecRequests)
		sInput += s + "\n";
	if (!schematest::RunCommand(std::string("/usr/bin/python3 '") + KL_SOURCE_DIR + "/tests/proto/knlschemas_crosscheck.py' '" + dir.Path() + "'",
			sInput, &sOut))
		return {};
	std::vector<std::string> vecLines;
	std::istringstream in(sOut);
	for (std::string sLine; std::getline(in, sLine);)
		vecLines.push_back(sLine);
	return vecLines;
}

inline std::vector<std::string> SplitTabs(const std::string &sLine)
{
	std::vector<std::string> cols;
	std::istringstream in(sLine);
	for (std::string sCol; std::getline(in, sCol, '\t');)
		cols.push_back(sCol);
	return cols;
}

// Sets every field of *pMsg, sub-messages recursively, repeated fields with two elements, to
// values that take more than one byte where the type allows. Texts begin with 't' and bytes
// with 0, so that a schema-less decoder never mistakes them for nested messages.
inline void FillEveryField(google::protobuf::Message *pMsg, int nDepth = 0)
{
	using google::protobuf::FieldDescriptor;
	const google::protobuf::Descriptor *pDesc = pMsg->GetDescriptor();
	const google::protobuf::Reflection *pRefl = pMsg->GetReflection();
	for (int i = 0; i < pDesc->field_count(); ++i) {
		const FieldDescriptor *pField = pDesc->field(i);
		const int cValues = pField->is_repeated() ? 2 : 1;
		for (int iValue = 0; iValue < cValues; ++iValue) {
			const uint64_t n = uint64_t(pField->number()) * 2 + uint64_t(iValue);
			const bool bRep = pField->is_repeated();
			switch (pField->cpp_type()) {
			case FieldDescriptor::CPPTYPE_INT32:
				bRep ? pRefl->AddInt32(pMsg, pField, -int32_t(n)) : pRefl->SetInt32(pMsg, pField, -int32_t(n));
				break;
			case FieldDescriptor::CPPTYPE_INT64:
				bRep ? pRefl->AddInt64(pMsg, pField, -int64_t(n) - (int64_t(1) << 40))
					 : pRefl->SetInt64(pMsg, pField, -int64_t(n) - (int64_t(1) << 40));
				break;
			case FieldDescriptor::CPPTYPE_UINT32:
				bRep ? pRefl->AddUInt32(pMsg, pField, 0x01020300u + uint32_t(n)) : pRefl->SetUInt32(pMsg, pField, 300u + uint32_t(n));
				break;
			case FieldDescriptor::CPPTYPE_UINT64:
				bRep ? pRefl->AddUInt64(pMsg, pField, (uint64_t(1) << 40) + n) : pRefl->SetUInt64(pMsg, pField, 0x0102030405060700ull + n);
				break;
			case FieldDescriptor::CPPTYPE_BOOL:
				bRep ? pRefl->AddBool(pMsg, pField, true) : pRefl->SetBool(pMsg, pField, true);
				break;
			case FieldDescriptor::CPPTYPE_ENUM: {
				const google::protobuf::EnumDescriptor *pEnum = pField->enum_type();
				const google::protobuf::EnumValueDescriptor *pValue = pEnum->value(pEnum->value_count() - 1 - iValue % pEnum->value_count());
				bRep ? pRefl->AddEnum(pMsg, pField, pValue) : pRefl->SetEnum(pMsg, pField, pValue);
				break;
			}
			case FieldDescriptor::CPPTYPE_STRING: {
				std::string s;
				if (pField->type() == FieldDescriptor::TYPE_BYTES)
					s = std::string("\0\xff", 2) + std::to_string(n);
				else
					s = "text " + pField->name() + " " + std::to_string(iValue);
				bRep ? pRefl->AddString(pMsg, pField, s) : pRefl->SetString(pMsg, pField, s);
				break;
			}
			case FieldDescriptor::CPPTYPE_MESSAGE:
				if (nDepth < 6)
					FillEveryField(bRep ? pRefl->AddMessage(pMsg, pField) : pRefl->MutableMessage(pMsg, pField), nDepth + 1);
				break;
			default:
				break;
			}
		}
	}
}

// Field numbers of the top level of an encoding, in the order they were written.
inline std::vector<int> WrittenNumbers(const std::string &sBytes)
{
	google::protobuf::UnknownFieldSet fields;
	std::vector<int> numbers;
	if (!fields.ParseFromString(sBytes))
		return { -1 };
	for (int i = 0; i < fields.field_count(); ++i)
		numbers.push_back(fields.field(i).number());
	return numbers;
}

// True when, at every nesting level of a `protoc --decode_raw` listing, field numbers never
// go down; *pcFields counts the fields listed.
inline bool DecodeRawInNumberOrder(const std::string &sText, int *pcFields, std::string *pWhere)
{
	std::vector<int> stackLast(1, 0);
	std::istringstream in(sText);
	*pcFields = 0;
	for (std::string sLine; std::getline(in, sLine);) {
		const size_t nStart = sLine.find_first_not_of(' ');
		if (nStart == std::string::npos)
			continue;
		if (sLine[nStart] == '}') {
			if (stackLast.size() > 1)
				stackLast.pop_back();
			continue;
		}
		size_t nEnd = nStart;
		while (nEnd < sLine.size() && isdigit((unsigned char)sLine[nEnd]))
			++nEnd;
		if (nEnd == nStart)
			continue;
		const int nNumber = std::stoi(sLine.substr(nStart, nEnd - nStart));
		++*pcFields;
		if (nNumber < stackLast.back()) {
			*pWhere = sLine;
			return false;
		}
		stackLast.back() = nNumber;
		if (sLine.find('{', nEnd) != std::string::npos)
			stackLast.push_back(0);
	}
	return true;
}

} // namespace knltest
