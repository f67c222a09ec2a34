// Shows the kbase core runtime at work: worker threads that start with a handshake, pass a
// token around a ring of events, draw from the shared random stream, and report through the
// SDL log.
#include <cstdio>

#include "kbase/dbg.h"
#include "kbase/platformtime.h"
#include "kbase/randomstream.h"
#include "kbase/threadsync.h"
#include "kbase/threadtools.h"

namespace {

const int k_nWorkers = 4;
const int k_nLaps = 1000;

CThreadEvent g_rgTurn[k_nWorkers];
int64 g_nHandOffs = 0;

class CRingWorker : public KelvoThreadTools::CThread
{
public:
    explicit CRingWorker(int nIndex) : m_nIndex(nIndex)
    {
        char szName[32];
        snprintf(szName, sizeof(szName), "RingWorker%d", nIndex);
        SetName(szName);
    }
    int Run() override
    {
        int nSum = 0;
        for (int lap = 0; lap < k_nLaps; ++lap) {
            g_rgTurn[m_nIndex].Wait();
            ++g_nHandOffs; // only the thread holding the token runs here
            nSum += RandomInt(1, 6);
            g_rgTurn[(m_nIndex + 1) % k_nWorkers].Set();
        }
        return nSum;
    }

private:
    int m_nIndex;
};

} // namespace

int main()
{
    ThreadSetMainThread();
    RandomSeed(2024);
    CRingWorker *rgWorkers[k_nWorkers];
    for (int i = 0; i < k_nWorkers; ++i) {
        rgWorkers[i] = new CRingWorker(i);
        if (!rgWorkers[i]->Start()) {
            LogError("could not start %s\n", rgWorkers[i]->GetName());
            return 1;
        }
    }
    uint64 nStart = GetTimeNanoseconds();
    g_rgTurn[0].Set();
    int nTotal = 0;
    for (CRingWorker *pWorker : rgWorkers) {
        pWorker->Join();
        LogMessage("%s rolled %d in %d laps\n", pWorker->GetName(), pWorker->GetResult(), k_nLaps);
        nTotal += pWorker->GetResult();
        delete pWorker;
    }
    uint64 nElapsed = GetTimeNanoseconds() - nStart;
    LogMessage("%lld event hand-offs between %d threads in %llu ms (%.1f us each); dice total %d\n",
               (long long)g_nHandOffs, k_nWorkers, (unsigned long long)TicksToMilliseconds(0, nElapsed),
               double(nElapsed) / 1000.0 / double(g_nHandOffs), nTotal);
    return g_nHandOffs == int64(k_nWorkers) * k_nLaps ? 0 : 1;
}
