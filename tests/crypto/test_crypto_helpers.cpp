#include <mutex>

#include "kbase/dbg.h"
#include "test_crypto_helpers.h"

static std::mutex s_Mutex;
static std::vector<std::string> s_vecMessages;

static bool RecordAssert(const char *pszMessage, const char *, int)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_vecMessages.push_back(pszMessage ? pszMessage : "");
    return true;
}

CAssertRecorder::CAssertRecorder()
{
    Clear();
    SetAssertHookForTesting(RecordAssert);
}

CAssertRecorder::~CAssertRecorder()
{
    SetAssertHookForTesting(nullptr);
}

bool CAssertRecorder::Saw(const std::string &strText) const
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (const std::string &s : s_vecMessages)
        if (s.find(strText) != std::string::npos)
            return true;
    return false;
}

size_t CAssertRecorder::Count() const
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_vecMessages.size();
}

void CAssertRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_vecMessages.clear();
}
