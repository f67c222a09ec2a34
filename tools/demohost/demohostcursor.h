// Scripted cursor messages of the demo host (--cursor-script PATH). One step a line, at a time
// in seconds after streaming starts:
//   <seconds> show <x> <y> [locked]     ShowCursor at a normalised position (-1 -1: no position)
//   <seconds> hide                      HideCursor
//   <seconds> set <id>                  SetCursor
//   <seconds> image <id> <w> <h>        SetCursorImage: an opaque white w x h block
//   <seconds> delete <id>               DeleteCursor
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <string>
#include <vector>

#include "kbase/ktypes.h"

enum EDemoCursorStep { k_EDemoCursorShow, k_EDemoCursorHide, k_EDemoCursorSet, k_EDemoCursorImage, k_EDemoCursorDelete };

struct DemoCursorStep_t
{
    double m_flSeconds = 0;
    EDemoCursorStep m_eKind = k_EDemoCursorHide;
    float m_flX = 0, m_flY = 0;
    bool m_bLocked = false;
    uint64 m_ulID = 0;
    int m_nWidth = 0, m_nHeight = 0;
};

// Largest script file and image the host accepts.
constexpr int k_cubDemoCursorScriptMax = 64 * 1024;
constexpr int k_nDemoCursorImageMax = 256;

// Reads a script; false with a one-line reason naming the line.
bool BReadDemoCursorScript(const char *pszPath, std::vector<DemoCursorStep_t> *pSteps, std::string *pError);
// Parses the text of a script (the same rules): false with a one-line reason naming the line.
bool BParseDemoCursorScript(const std::string &sText, std::vector<DemoCursorStep_t> *pSteps, std::string *pError);
