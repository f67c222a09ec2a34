// Reading and writing the message files whole through the kbase file helpers.
#include "common/proto/streamfiles.h"

#include <limits>
#include <memory>

#include "kbase/dbg.h"
#include "kbase/files.h"
#include "kutil/utlbuffer.h"

namespace
{
// Whether the bytes parse whole as a message of the kind of message (the loaders' rule).
bool BBytesReadBack(const std::string &sBytes, const google::protobuf::Message &message)
{
	std::unique_ptr<google::protobuf::Message> pCheck(message.New());
	return ParseStreamFileBytes(sBytes.data(), sBytes.size(), pCheck.get()) == k_EStreamFileLoadOK;
}
} // namespace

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
	std::string sBytes = message.SerializePartialAsString();
	if (!BBytesReadBack(sBytes, message)) {
		std::unique_ptr<google::protobuf::Message> pWhole(message.New());
		pWhole->CopyFrom(message);
		KeepWholeStreamFileParts(pWhole.get());
		sBytes = pWhole->SerializePartialAsString();
		if (!BBytesReadBack(sBytes, message)) {
			LogWarning("Couldn't save %s: its bytes would not read back\n", pszPath);
			return false;
		}
	}
	CUtlBuffer buf;
	if (!sBytes.empty())
		buf.Put(sBytes.data(), int(sBytes.size()));
	return BWriteFileToPath(pszPath, buf);
}

