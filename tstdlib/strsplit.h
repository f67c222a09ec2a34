// tstdlib operations that fill or read kutil vectors: splitting at separators, joining, command
// lines (POSIX and Windows rules) and lists of numbers.
#pragma once

#include "kbase/ktypes.h"
#include "kutil/utlssostring.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"
#include "tstdlib/strtools.h"

// Splits at every occurrence of any separator (the locale's case ignored; the nearest wins, the
// one listed first on a tie); empty pieces are dropped unless asked for. The output vectors are
// emptied first (the old char pieces are not freed: the caller's to delete); a null text gives
// no pieces, and empty separators are never found. Pieces are new[]-allocated: the caller
// releases each with delete[].
void V_SplitString(const char *pText, const char **ppSeparators, int nSeparators, CUtlVector<char *> &outPieces,
                   bool bIncludeEmptyStrings = false);
void V_SplitStringToUtlStrings(const char *pText, const char **ppSeparators, int nSeparators,
                               CUtlVector<CUtlString> &outPieces, bool bIncludeEmptyStrings = false);
// As V_SplitStringToUtlStrings, keeping in outSeparators the run of separators after each piece
// (a leading run belongs to an empty first piece); both vectors are emptied first.
void V_SplitStringKeepSeparators(const char *pText, const char **ppSeparators, int nSeparators,
                                 CUtlVector<CUtlString> &outPieces, CUtlVector<CUtlString> &outSeparators);
// The pieces with pSeparator between them (null pieces and a null separator count as ""), into
// out, which is returned. Never fails.
CUtlString &V_JoinStrings(CUtlString &out, const CUtlVector<const char *> &pieces, const char *pSeparator);

// Splits a command line into at most maxArgs arguments (-1: all) by POSIX shell or Windows C
// run-time rules (quotes, backslashes); *ppRest gets where reading stopped. outArgs is emptied
// first; a null line or a maxArgs of 0 gives no arguments. An unclosed quote runs to the end.
void V_SplitCommandLinePosix(const char *pLine, CUtlVector<CUtlString> &outArgs, int maxArgs = -1,
                             const char **ppRest = nullptr);
void V_SplitCommandLineWindows(const char *pLine, CUtlVector<CUtlString> &outArgs, int maxArgs = -1,
                               const char **ppRest = nullptr);
// Appends pArg quoted (as V_QuoteArgPosix or V_QuoteArgWindows), after a space when the line
// holds text; returns the characters added. 0, with the line unchanged, for a null pArg, one of
// 256 MiB or more (a failed assertion) or a line in the error state; 0 also when the line enters
// the error state on the way.
uint32 V_AppendCommandLineArg(CUtlSSOString &line, const char *pArg, bool bWindows);

// The numbers in decimal with sep between them; never fails ("" for no values).
void V_IntArrayToString(char sep, const CUtlVector<int32> &values, CUtlString &out);
void V_Uint32ArrayToString(char sep, const CUtlVector<uint32> &values, CUtlString &out);
void V_Uint64ArrayToString(char sep, const CUtlVector<uint64> &values, CUtlString &out);
CUtlString V_IntArrayToString(char sep, const CUtlVector<int32> &values);
CUtlString V_Uint32ArrayToString(char sep, const CUtlVector<uint32> &values);
CUtlString V_Uint64ArrayToString(char sep, const CUtlVector<uint64> &values);
// Reads the pieces between the separators as V_atoi does (white space trimmed, at most 31
// characters of each) into out, emptied first; returns how many. Empty pieces are skipped, a
// piece that is no number reads as 0; 0 for a null text.
int V_StringToIntArray(const char *pText, char sep, CUtlVector<int32> &out);
int V_StringToUint32Array(const char *pText, char sep, CUtlVector<uint32> &out);
