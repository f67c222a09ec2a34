// The record of the message boxes a stream-client run could not show.
#include "streaming/client/player/streamendreport.h"

namespace {
std::vector<UnshownStreamMessage_t> &Record()
{
    static std::vector<UnshownStreamMessage_t> s_vecMessages;
    return s_vecMessages;
}
} // namespace

void RecordUnshownStreamMessage(const char *pszTitle, const char *pszText)
{
    if (!pszText || !*pszText)
        return;
    std::vector<UnshownStreamMessage_t> &vec = Record();
    if (vec.size() >= k_cMaxUnshownStreamMessages)
        return;
    UnshownStreamMessage_t message{pszTitle ? pszTitle : "", pszText};
    for (const UnshownStreamMessage_t &m : vec)
        if (m.m_sTitle == message.m_sTitle && m.m_sText == message.m_sText)
            return;
    vec.push_back(std::move(message));
}

std::vector<UnshownStreamMessage_t> TakeUnshownStreamMessages()
{
    std::vector<UnshownStreamMessage_t> vec;
    vec.swap(Record());
    return vec;
}

void ClearUnshownStreamMessages() { Record().clear(); }

std::string FormatUnshownStreamMessagesForTerminal(const std::vector<UnshownStreamMessage_t> &vecMessages)
{
    std::string s;
    for (const UnshownStreamMessage_t &m : vecMessages)
        s += "kelvolink: " + (m.m_sTitle.empty() ? std::string() : m.m_sTitle + ": ") + m.m_sText + "\n";
    return s;
}
