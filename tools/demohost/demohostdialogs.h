// Host messages that open the player's in-stream dialogs or change its stream settings, sent by
// the demo host at given times after streaming starts:
//   --capture-failed REASON[@SECONDS]      one capture-failed message with that reason number
//   --input-disabled SECONDS[,SECONDS...]  input disabled at the first time, enabled at the
//                                          second, disabled again at the third, and so on
//   --group-update PATH[@SECONDS]          the shared-session group update written in PATH as
//                                          protobuf text (at most 64 KB)
//   --client-config TEXT[@SECONDS]         the client's stream settings as the host would change
//                                          them: a CStreamingClientConfig in protobuf text
// Times default to 0 (as soon as streaming starts); they may repeat a switch to add steps.
#pragma once

#include <string>
#include <vector>

#include "kbase/ktypes.h"

enum EDemoDialogStep
{
    k_EDemoDialogCaptureFailed,
    k_EDemoDialogInputDisabled,
    k_EDemoDialogGroupUpdate,
    k_EDemoDialogClientConfig,
};

struct DemoDialogStep_t
{
    double m_flSeconds = 0;
    EDemoDialogStep m_eKind = k_EDemoDialogCaptureFailed;
    int m_nValue = 0;           // capture-failed reason; 1 disabled / 0 enabled
    std::string m_sGroupUpdate; // the serialized group update, or the serialized stream settings
};

// Largest group-update file the host reads.
constexpr int k_cubDemoGroupUpdateFileMax = 64 * 1024;
// Most steps the switches may add together.
constexpr int k_nDemoDialogStepsMax = 256;

// True for the names of the switches above.
bool BIsDemoDialogOption(const char *pszArg);
// Adds the steps of one switch and its value, kept ordered by time (steps of one time in the
// order given). False with a one-line reason on a bad value or an unreadable file.
bool BParseDemoDialogOption(const char *pszArg, const char *pszValue, std::vector<DemoDialogStep_t> *pSteps,
                            std::string *pError);
