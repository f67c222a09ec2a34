// Case-mapping tables, generated at build time (see casemap_tables.py).
#pragma once

#include "kbase/ktypes.h"

struct CaseRange_t {
    uint32 m_nFirst;
    uint16 m_nLength;
    uint8 m_bAlternating; // 1: code points at an even offset from the start map, odd ones do not
    int32 m_nDelta;
};

struct CaseFullEntry3_t {
    uint16 m_nCodePoint;
    uint16 m_Items[3];
};
struct CaseFullEntry2_t {
    uint16 m_nCodePoint;
    uint16 m_Items[2];
};

extern const CaseRange_t g_CaseRangesUpper[];
extern const int g_nCaseRangesUpper;
extern const CaseRange_t g_CaseRangesLower[];
extern const int g_nCaseRangesLower;
extern const CaseFullEntry3_t g_CaseFullUpper[];
extern const int g_nCaseFullUpper;
extern const CaseFullEntry2_t g_CaseFullLower[];
extern const int g_nCaseFullLower;
