// What a stream-client run could not show its user: the texts of the message boxes SDL could not
// open (no helper program, no window manager, no display). The player records each one as it
// fails to show it; whoever ran the stream client in this process takes them once the run has
// returned: the shell shows them in a dialog of its own, and the stream client run alone writes
// them to standard error. So the user always learns why a stream ended.
//
// Main thread only: the player's boxes, the entry and the shell loop all run there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct UnshownStreamMessage_t
{
    std::string m_sTitle;
    std::string m_sText;
};

// Messages kept for one run; later ones are dropped (the first say why the stream ended).
constexpr size_t k_cMaxUnshownStreamMessages = 4;

// Records a message that could not be shown. An empty or null text, a message already recorded
// (the same title and text) and messages past the limit are not kept. Never fails.
void RecordUnshownStreamMessage(const char *pszTitle, const char *pszText);
// The messages recorded since the last take (or clear), oldest first; the record is empty
// afterwards. Never fails.
std::vector<UnshownStreamMessage_t> TakeUnshownStreamMessages();
// Forgets what was recorded (a new run starts with nothing left over). Never fails.
void ClearUnshownStreamMessages();
// The messages as lines for a terminal: "kelvolink: TITLE: TEXT\n" each; empty for none.
std::string FormatUnshownStreamMessagesForTerminal(const std::vector<UnshownStreamMessage_t> &vecMessages);
