// Helpers shared by the schema tests: byte strings, a scratch folder, shell commands and protoc
// as an independent encoder and decoder, messages by name from the generated pool, and a
// canonical text of a compiled file (every message, field, default, oneof, option and
// enumeration value in declaration order) that a test compares line by line with a table
// written down from the schema's description.
#pragma once

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/strutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "tests/common/realwait.h"

namespace schematest {

// Lower-case hex of s with pszBetween between two bytes: "0a02" by default, as openssl's -K and
// -iv take a key and python's bytes.hex() writes one.
inline std::string HexDigits(const std::string &s, const char *pszBetween = "")
{
	static const char k_rgch[] = "0123456789abcdef";
	std::string sHex;
	for (unsigned char ch : s) {
		if (!sHex.empty())
			sHex += pszBetween;
		sHex += k_rgch[ch >> 4];
		sHex += k_rgch[ch & 15];
	}
	return sHex;
}

inline std::string HexDigits(const uint8_t *pub, size_t cub)
{
	return HexDigits(std::string(reinterpret_cast<const char *>(pub), cub));
}

// "0a 02 08 05": a space between two bytes.
inline std::string Hex(const std::string &s)
{
	return HexDigits(s, " ");
}

inline std::string Bytes(std::initializer_list<int> bytes)
{
	std::string s;
	for (int b : bytes)
		s.push_back(char(b));
	return s;
}

// "0a 02 08 05" -> bytes; spaces are optional between pairs.
inline std::string FromHex(const std::string &sHex)
{
	std::string s;
	int nHalf = -1;
	for (char ch : sHex) {
		int n;
		if (ch >= '0' && ch <= '9')
			n = ch - '0';
		else if (ch >= 'a' && ch <= 'f')
			n = ch - 'a' + 10;
		else if (ch >= 'A' && ch <= 'F')
			n = ch - 'A' + 10;
		else
			continue;
		if (nHalf < 0)
			nHalf = n;
		else {
			s.push_back(char(nHalf * 16 + n));
			nHalf = -1;
		}
	}
	return s;
}

// A fresh folder under /tmp, removed with everything in it when the object goes. Path() is
// empty when the folder could not be made.
class CTempDir
{
public:
	CTempDir()
	{
		char szDir[] = "/tmp/kproto_XXXXXX";
		if (mkdtemp(szDir))
			m_sPath = szDir;
	}
	~CTempDir()
	{
		std::error_code ec;
		if (!m_sPath.empty())
			std::filesystem::remove_all(m_sPath, ec);
	}
	CTempDir(const CTempDir &) = delete;
	CTempDir &operator=(const CTempDir &) = delete;

	const std::string &Path() const { return m_sPath; }
	std::string File(const char *pszName) const { return m_sPath + "/" + pszName; }

private:
	std::string m_sPath;
};

// Runs a shell command with sInput on its standard input (its errors are dropped); *pOutput gets
// its standard output. True on exit status 0; false also when no scratch folder could be made.
inline bool RunCommand(const std::string &sCmd, const std::string &sInput, std::string *pOutput)
{
	CTempDir dir;
	pOutput->clear();
	if (dir.Path().empty())
		return false;
	std::ofstream(dir.File("in"), std::ios::binary).write(sInput.data(), std::streamsize(sInput.size()));
	const int nStatus = std::system((sCmd + " < " + dir.File("in") + " > " + dir.File("out") + " 2>/dev/null").c_str());
	*pOutput = ReadFile(dir.File("out"));
	return nStatus == 0;
}

// Runs protoc on one schema file of the source tree (imports resolved from the same folder and
// protobuf's own include folder), feeding sInput on stdin; returns its stdout. sMode is
// "encode=Type", "decode=Type" or "decode_raw".
inline bool RunProtoc(const std::string &sMode, const std::string &sFile, const std::string &sInput, std::string *pOutput)
{
	std::string sCmd = std::string("'") + KPROTO_PROTOC + "' --" + sMode + " -I '" + KPROTO_SCHEMA_DIR + "'";
#ifdef KPROTO_PROTOBUF_INCLUDE
	sCmd += std::string(" -I '") + KPROTO_PROTOBUF_INCLUDE + "'";
#endif
	if (!sFile.empty())
		sCmd += " " + sFile;
	return RunCommand(sCmd, sInput, pOutput);
}

// One protoc run for a whole table of one schema file's messages: a wrapper file in a scratch
// folder imports sFile and declares message KlTable with one optional field a row, field i + 1
// of the row's type, so that each row is a length-delimited field of one KlTable. A message
// written as a field is the same bytes as the message written alone.
struct ProtocTableRow_t
{
	std::string m_sType;
	std::string m_sValue; // text for EncodeTableWithProtoc, bytes for DecodeTableWithProtoc
};

inline bool BRunProtocOnTable(const std::string &sMode, const std::string &sFile, const std::vector<ProtocTableRow_t> &vecRows,
                              const std::string &sInput, std::string *pOutput)
{
	CTempDir dir;
	if (dir.Path().empty())
		return false;
	std::ofstream wrapper(dir.File("kltable.proto"));
	wrapper << "syntax = \"proto2\";\nimport \"" << sFile << "\";\nmessage KlTable {\n";
	for (size_t i = 0; i < vecRows.size(); ++i)
		wrapper << "  optional " << vecRows[i].m_sType << " row" << i + 1 << " = " << i + 1 << ";\n";
	wrapper << "}\n";
	wrapper.close();
	std::string sCmd = std::string("'") + KPROTO_PROTOC + "' --" + sMode + "=KlTable -I '" + dir.Path() + "' -I '" + KPROTO_SCHEMA_DIR + "'";
#ifdef KPROTO_PROTOBUF_INCLUDE
	sCmd += std::string(" -I '") + KPROTO_PROTOBUF_INCLUDE + "'";
#endif
	return RunCommand(sCmd + " kltable.proto", sInput, pOutput);
}

// The base-128 varint at *pi of s, moving *pi past it; false at a truncated or overlong one.
inline bool BReadVarint(const std::string &s, size_t *pi, uint64_t *pn)
{
	*pn = 0;
	for (int nShift = 0; nShift < 64 && *pi < s.size(); nShift += 7) {
		const uint8_t b = uint8_t(s[(*pi)++]);
		*pn |= uint64_t(b & 0x7f) << nShift;
		if (!(b & 0x80))
			return true;
	}
	return false;
}

// protoc's --encode of every row's text at once: (*pvecBytes)[i] gets row i's bytes. False when
// protoc failed (a row's text it does not take) or wrote something other than the rows'
// length-delimited fields in order; *pvecBytes is then incomplete.
inline bool EncodeTableWithProtoc(const std::string &sFile, const std::vector<ProtocTableRow_t> &vecRows,
                                  std::vector<std::string> *pvecBytes)
{
	pvecBytes->assign(vecRows.size(), std::string());
	std::string sText;
	for (size_t i = 0; i < vecRows.size(); ++i)
		sText += "row" + std::to_string(i + 1) + " { " + vecRows[i].m_sValue + " }\n";
	std::string sBytes;
	if (!BRunProtocOnTable("encode", sFile, vecRows, sText, &sBytes))
		return false;
	size_t i = 0;
	for (size_t nRow = 0; nRow < vecRows.size(); ++nRow) {
		uint64_t nTag = 0, cb = 0;
		if (!BReadVarint(sBytes, &i, &nTag) || nTag != ((nRow + 1) << 3 | 2) || !BReadVarint(sBytes, &i, &cb) ||
		    cb > sBytes.size() - i)
			return false;
		(*pvecBytes)[nRow] = sBytes.substr(i, size_t(cb));
		i += size_t(cb);
	}
	return i == sBytes.size();
}

// protoc's --decode of every row's bytes at once, each as a field of its row's type: true when
// protoc read them all (a row that is not a well-formed message of its type fails the run).
inline bool DecodeTableWithProtoc(const std::string &sFile, const std::vector<ProtocTableRow_t> &vecRows)
{
	std::string sBytes;
	for (size_t i = 0; i < vecRows.size(); ++i) {
		for (uint64_t n : {uint64_t((i + 1) << 3 | 2), uint64_t(vecRows[i].m_sValue.size())}) {
			for (; n >= 0x80; n >>= 7)
				sBytes.push_back(char(n | 0x80));
			sBytes.push_back(char(n));
		}
		sBytes += vecRows[i].m_sValue;
	}
	std::string sText;
	return BRunProtocOnTable("decode", sFile, vecRows, sBytes, &sText);
}

inline std::unique_ptr<google::protobuf::Message> NewMessage(const std::string &sType)
{
	const google::protobuf::Descriptor *pDesc =
		google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(sType);
	if (!pDesc)
		return nullptr;
	return std::unique_ptr<google::protobuf::Message>(
		google::protobuf::MessageFactory::generated_factory()->GetPrototype(pDesc)->New());
}

inline const char *LabelName(const google::protobuf::FieldDescriptor *pField)
{
	switch (pField->label()) {
	case google::protobuf::FieldDescriptor::LABEL_OPTIONAL: return "optional";
	case google::protobuf::FieldDescriptor::LABEL_REQUIRED: return "required";
	case google::protobuf::FieldDescriptor::LABEL_REPEATED: return "repeated";
	}
	return "?";
}

inline std::string DefaultText(const google::protobuf::FieldDescriptor *pField)
{
	using google::protobuf::FieldDescriptor;
	switch (pField->cpp_type()) {
	case FieldDescriptor::CPPTYPE_INT32: return std::to_string(pField->default_value_int32());
	case FieldDescriptor::CPPTYPE_INT64: return std::to_string(pField->default_value_int64());
	case FieldDescriptor::CPPTYPE_UINT32: return std::to_string(pField->default_value_uint32());
	case FieldDescriptor::CPPTYPE_UINT64: return std::to_string(pField->default_value_uint64());
	case FieldDescriptor::CPPTYPE_FLOAT: return google::protobuf::SimpleFtoa(pField->default_value_float());
	case FieldDescriptor::CPPTYPE_DOUBLE: return google::protobuf::SimpleDtoa(pField->default_value_double());
	case FieldDescriptor::CPPTYPE_BOOL: return pField->default_value_bool() ? "true" : "false";
	case FieldDescriptor::CPPTYPE_ENUM: return pField->default_value_enum()->name();
	case FieldDescriptor::CPPTYPE_STRING: return "\"" + google::protobuf::CEscape(pField->default_value_string()) + "\"";
	case FieldDescriptor::CPPTYPE_MESSAGE: break;
	}
	return "";
}

inline std::string TypeText(const google::protobuf::FieldDescriptor *pField)
{
	if (pField->message_type())
		return pField->message_type()->full_name();
	if (pField->enum_type())
		return pField->enum_type()->full_name();
	return pField->type_name();
}

// One field: "<number> <name> <label> <type>", then " =<default>" when a default is declared,
// " @<oneof>" for a oneof member, " [packed]" and " {<options>}" when it has options.
inline std::string FieldText(const google::protobuf::FieldDescriptor *pField)
{
	std::string s = std::to_string(pField->number()) + " " + pField->name() + " " + LabelName(pField) + " " + TypeText(pField);
	if (pField->has_default_value())
		s += " =" + DefaultText(pField);
	if (pField->containing_oneof())
		s += " @" + pField->containing_oneof()->name();
	if (pField->is_packed())
		s += " [packed]";
	const std::string sOptions = pField->options().ShortDebugString();
	if (!sOptions.empty() && !pField->is_packed())
		s += " {" + sOptions + "}";
	return s;
}

inline void DescribeEnum(const google::protobuf::EnumDescriptor *pEnum, std::vector<std::string> *pLines)
{
	std::string s = "enum " + pEnum->full_name() + ":";
	const std::string sOptions = pEnum->options().ShortDebugString();
	if (!sOptions.empty())
		s += " {" + sOptions + "}";
	for (int i = 0; i < pEnum->value_count(); ++i) {
		s += std::string(i ? ";" : "") + " " + std::to_string(pEnum->value(i)->number()) + " " + pEnum->value(i)->name();
		const std::string sValueOptions = pEnum->value(i)->options().ShortDebugString();
		if (!sValueOptions.empty())
			s += " {" + sValueOptions + "}";
	}
	pLines->push_back(s);
}

inline void DescribeMessage(const google::protobuf::Descriptor *pDesc, std::vector<std::string> *pLines)
{
	std::string s = "message " + pDesc->full_name() + ":";
	const std::string sOptions = pDesc->options().ShortDebugString();
	if (!sOptions.empty())
		s += " {" + sOptions + "}";
	for (int i = 0; i < pDesc->field_count(); ++i)
		s += std::string(i ? ";" : "") + " " + FieldText(pDesc->field(i));
	pLines->push_back(s);
	for (int i = 0; i < pDesc->enum_type_count(); ++i)
		DescribeEnum(pDesc->enum_type(i), pLines);
	for (int i = 0; i < pDesc->nested_type_count(); ++i)
		DescribeMessage(pDesc->nested_type(i), pLines);
}

// The whole file: a "file" line (imports in order, file options), then the top-level
// enumerations in order, the messages depth first (each followed by its own enumerations and
// nested messages), the extensions and the services with their methods.
inline std::vector<std::string> DescribeFile(const google::protobuf::FileDescriptor *pFile)
{
	std::vector<std::string> lines;
	std::string s = "file " + pFile->name() + " package=" + pFile->package() + " imports=";
	for (int i = 0; i < pFile->dependency_count(); ++i)
		s += std::string(i ? "," : "") + pFile->dependency(i)->name();
	s += " {" + pFile->options().ShortDebugString() + "}";
	lines.push_back(s);
	for (int i = 0; i < pFile->enum_type_count(); ++i)
		DescribeEnum(pFile->enum_type(i), &lines);
	for (int i = 0; i < pFile->message_type_count(); ++i)
		DescribeMessage(pFile->message_type(i), &lines);
	for (int i = 0; i < pFile->extension_count(); ++i)
		lines.push_back("extend " + pFile->extension(i)->containing_type()->full_name() + ": " + FieldText(pFile->extension(i)));
	for (int i = 0; i < pFile->service_count(); ++i) {
		const google::protobuf::ServiceDescriptor *pService = pFile->service(i);
		std::string sService = "service " + pService->full_name() + ": {" + pService->options().ShortDebugString() + "}";
		for (int j = 0; j < pService->method_count(); ++j) {
			const google::protobuf::MethodDescriptor *pMethod = pService->method(j);
			sService += std::string(j ? ";" : "") + " " + pMethod->name() + "(" + pMethod->input_type()->full_name() + ") " +
				pMethod->output_type()->full_name() + " {" + pMethod->options().ShortDebugString() + "}";
		}
		lines.push_back(sService);
	}
	return lines;
}

// Table text -> lines: blank lines dropped, runs of blanks folded, a line that starts with
// whitespace continues the one before (so long messages can be wrapped in the table).
inline std::vector<std::string> TableLines(const char *pszTable)
{
	std::vector<std::string> lines;
	std::istringstream in(pszTable);
	std::string sLine;
	while (std::getline(in, sLine)) {
		if (sLine.find_first_not_of(" \t") == std::string::npos)
			continue;
		const bool bContinued = (sLine[0] == ' ' || sLine[0] == '\t') && !lines.empty();
		const size_t nStart = sLine.find_first_not_of(" \t");
		sLine = sLine.substr(nStart);
		if (bContinued)
			lines.back() += " " + sLine;
		else
			lines.push_back(sLine);
	}
	return lines;
}

} // namespace schematest
