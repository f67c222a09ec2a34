// Case changes in place over the kutil string and wide-character array types.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kutil/utlssostring.h"
#include "kutil/utlstring.h"
#include "kutil/utlvector.h"
#include "tstdlib/casemap.h"
#include "tstdlib/strtools.h"

int V_SSOStringChangeCase(CUtlSSOString &str, int nStringCaseFlags, int flags)
{
    char local[2000];
    int n = V_UTF8ChangeCase(str.Get(), local, sizeof(local), nStringCaseFlags, flags | STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE);
    if (n <= 0)
        return n;
    if (n <= (int)sizeof(local)) {
        str.SetBytes(local, (uint32)strlen(local));
        return n;
    }
    if ((uint32)n > 0x7FFF0000u)
        CUtlString().ReportMaxLengthExceeded();
    std::vector<char> heap((size_t)n);
    int n2 = V_UTF8ChangeCase(str.Get(), heap.data(), n, nStringCaseFlags, flags & ~STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE);
    if (n2 > 0)
        str.SetBytes(heap.data(), (uint32)strlen(heap.data()));
    return n2;
}

int V_UtlStringChangeCase(CUtlString &str, int nStringCaseFlags, int flags)
{
    CUtlSSOString temp;
    temp.Set(str.Get());
    int n = V_SSOStringChangeCase(temp, nStringCaseFlags, flags);
    if (n > 0)
        str.Set(temp.Get());
    return n;
}

int V_WideVectorChangeCase(CUtlVector<wchar_t> &vec, int nStringCaseFlags, int flags)
{
    if (vec.Count() == 0 || vec[vec.Count() - 1] != 0)
        vec.AddToTail(0);
    wchar_t local[1000];
    int n = V_UTF32ChangeCase(vec.Base(), local, 1000, nStringCaseFlags, flags | STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE);
    if (n <= 0)
        return n;
    if (n <= 1000) {
        vec.RemoveAll();
        vec.AddMultipleToTail(n, local);
        return n;
    }
    CUtlVector<wchar_t> bigger;
    bigger.SetCount(n);
    int n2 = V_UTF32ChangeCase(vec.Base(), bigger.Base(), n, nStringCaseFlags, flags & ~STRINGCONVERT_FLAG_RETURN_NEEDED_SIZE);
    if (n2 > 0) {
        bigger.SetCount(n2);
        vec.Swap(bigger);
    }
    return n2;
}
