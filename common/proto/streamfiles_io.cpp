// Reading and writing the message files whole through the kbase file helpers.
#include "common/proto/streamfiles.h"

#include <limits>

#include "kbase/files.h"
#include "kutil/utlbuffer.h"

EStreamFileLoad LoadStreamFile(const char *pszPath, google::protobuf::Message *pMessage)
{
	pMessage->Clear();
	CUtlBuffer buf;
	if (!pszPath || !BReadFileFromPath(pszPath, buf))
		return k_EStreamFileLoadMissing;
	return ParseStreamFileBytes(buf.Base(), uint64(buf.TellPut()), pMessage);
}

EStreamFileLoad LoadStreamingClientConfig(const char *pszPath, CStreamingClientConfig *pConfig)
{
	const EStreamFileLoad eLoad = LoadStreamFile(pszPath, pConfig);
	if (eLoad == k_EStreamFileLoadParseFailed)
		(void)BMoveAsideUnreadableFile(pszPath, "stream settings");
	return eLoad;
}

bool BSaveStreamFile(const char *pszPath, const google::protobuf::Message &message)
{
	if (!pszPath)
		return false;
	const size_t cub = message.ByteSizeLong();
	if (cub > size_t(std::numeric_limits<int>::max()))
		return false;
	// Written as held, required fields or not: a file that loaded partly is saved again unchanged.
	const std::string sBytes = message.SerializePartialAsString();
	CUtlBuffer buf;
	if (!sBytes.empty())
		buf.Put(sBytes.data(), int(sBytes.size()));
	return BWriteFileToPath(pszPath, buf);
}

