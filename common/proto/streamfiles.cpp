// Whole-file message files and the network test's sample text.
#include "common/proto/streamfiles.h"

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <vector>

#include "kutil/checksum_crc.h"

void KeepWholeStreamFileParts(google::protobuf::Message *pMessage)
{
	pMessage->DiscardUnknownFields();
	const google::protobuf::Reflection *pReflection = pMessage->GetReflection();
	std::vector<const google::protobuf::FieldDescriptor *> vecFields;
	pReflection->ListFields(*pMessage, &vecFields);
	for (const google::protobuf::FieldDescriptor *pField : vecFields) {
		if (pField->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE)
			continue;
		if (!pField->is_repeated()) {
			google::protobuf::Message *pPart = pReflection->MutableMessage(pMessage, pField);
			KeepWholeStreamFileParts(pPart);
			if (!pPart->IsInitialized())
				pReflection->ClearField(pMessage, pField);
			continue;
		}
		// The whole entries move to the front in their order; the rest are dropped.
		const int cEntries = pReflection->FieldSize(*pMessage, pField);
		int cKept = 0;
		for (int i = 0; i < cEntries; ++i) {
			google::protobuf::Message *pPart = pReflection->MutableRepeatedMessage(pMessage, pField, i);
			KeepWholeStreamFileParts(pPart);
			if (!pPart->IsInitialized())
				continue;
			if (cKept != i)
				pReflection->SwapElements(pMessage, pField, cKept, i);
			++cKept;
		}
		while (pReflection->FieldSize(*pMessage, pField) > cKept)
			pReflection->RemoveLast(pMessage, pField);
	}
}

EStreamFileLoad ParseStreamFileBytes(const void *pvData, uint64 cubData, google::protobuf::Message *pMessage)
{
	pMessage->Clear();
	if (cubData > uint64(std::numeric_limits<int>::max()))
		return k_EStreamFileLoadParseFailed;
	if (cubData == 0)
		return k_EStreamFileLoadOK;
	// ParseFromArray clears, merges what it can read and then checks required fields; on
	// failure the fields read so far stay in the message, of which only the whole parts are
	// kept: saved again, the rest (unknown fields of the damaged part, nested messages that
	// lack a required field) would make a file that does not read.
	if (pMessage->ParseFromArray(pvData, int(cubData)))
		return k_EStreamFileLoadOK;
	KeepWholeStreamFileParts(pMessage);
	return k_EStreamFileLoadParseFailed;
}

std::string BuildNetworkTestData(const NetworkTestSample_t *pSamples, int nSamples)
{
	CRC32_t crc;
	Crc32Init(&crc);
	for (int i = 0; i < nSamples; ++i) {
		const uint32 rgun[2] = { pSamples[i].m_unGroup, pSamples[i].m_unNetworkTime };
		uint8 rgub[8];
		for (int k = 0; k < 2; ++k)
			for (int b = 0; b < 4; ++b)
				rgub[k * 4 + b] = uint8(rgun[k] >> (8 * b));
		Crc32Update(&crc, rgub, sizeof(rgub));
	}
	Crc32Finish(&crc);

	std::string sText;
	char rgch[64];
	bool bFirst = true;
	uint32 unGroup = 0;
	for (int i = 0; i < nSamples; ++i) {
		const NetworkTestSample_t &sample = pSamples[i];
		if (sample.m_unGroup == 0)
			continue;
		if (bFirst || sample.m_unGroup != unGroup) {
			if (!bFirst)
				sText += ';';
			std::snprintf(rgch, sizeof(rgch), "%u:", sample.m_unGroup);
			sText += rgch;
		} else {
			sText += ',';
		}
		bFirst = false;
		unGroup = sample.m_unGroup;
		// Network times are signed 16.16 seconds.
		const double flMilliseconds = double(int32(sample.m_unNetworkTime)) * 1000.0 / 65536.0;
		std::snprintf(rgch, sizeof(rgch), "%.2f", flMilliseconds);
		sText += rgch;
	}
	if (!bFirst)
		sText += ';';

	std::snprintf(rgch, sizeof(rgch), "%u=", crc);
	return rgch + sText;
}

std::string ControllerPersonalizationFileName(uint16 unVendorID, uint16 unProductID)
{
	char rgch[64];
	std::snprintf(rgch, sizeof(rgch), "controller_personalization_0x%.4x_0x%.4x.bin", unVendorID, unProductID);
	return rgch;
}
