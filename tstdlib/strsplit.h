// tstdlib operations that fill or read kutil vectors: splitting at separators, joining, command
// lines (POSIX and Windows rules) and lists of numbers.
#pragma once

#include "kbase/ktypes.h"
#include "kutil/utlssostring.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"
#include "tstdlib/strtools.h"

// Pieces are new[]-allocated: the caller releases each with delete[].
void V_SplitString(const char *pText, const char **ppSeparators, int nSeparators, CUtlVector<char *> &outPieces,
                   bool bIncludeEmptyStrings = false);
void V_SplitStringToUtlStrings(const char *pText, const char **ppSeparators, int nSeparators,
                               CUtlVector<CUtlString> &outPieces, bool bIncludeEmptyStrings = false);
void V_SplitStringKeepSeparators(const char *pText, const char **ppSeparators, int nSeparators,
                                 CUtlVector<CUtlString> &outPieces, CUtlVector<CUtlString> &outSeparators);
CUtlString &V_JoinStrings(CUtlString &out, const CUtlVector<const char *> &pieces, const char *pSeparator);

void V_SplitCommandLinePosix(const char *pLine, CUtlVector<CUtlString> &outArgs, int maxArgs = -1,
                             const char **ppRest = nullptr);
void V_SplitCommandLineWindows(const char *pLine, CUtlVector<CUtlString> &outArgs, int maxArgs = -1,
                               const char **ppRest = nullptr);
uint32 V_AppendCommandLineArg(CUtlSSOString &line, const char *pArg, bool bWindows);

void V_IntArrayToString(char sep, const CUtlVector<int32> &values, CUtlString &out);
void V_Uint32ArrayToString(char sep, const CUtlVector<uint32> &values, CUtlString &out);
void V_Uint64ArrayToString(char sep, const CUtlVector<uint64> &values, CUtlString &out);
CUtlString V_IntArrayToString(char sep, const CUtlVector<int32> &values);
CUtlString V_Uint32ArrayToString(char sep, const CUtlVector<uint32> &values);
CUtlString V_Uint64ArrayToString(char sep, const CUtlVector<uint64> &values);
int V_StringToIntArray(const char *pText, char sep, CUtlVector<int32> &out);
int V_StringToUint32Array(const char *pText, char sep, CUtlVector<uint32> &out);
