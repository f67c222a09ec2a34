// Test helpers of the dialog suites: a host that records the player calls the dialogs make and
// keeps a dialog list the way the player does, and the stream-time test clock.
#pragma once

#include <strings.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kbase/testclock.h"
#include "streaming/client/overlay/dialogs/overlaydialog.h"

class CRecordingDialogHost : public IOverlayDialogHost {
public:
    ~CRecordingDialogHost() override
    {
        for (COverlayDialog *p : m_vecDialogs)
            delete p;
    }
    void ShowDialog(COverlayDialog *pDialog) override
    {
        Add(std::string("show ") + pDialog->GetName());
        auto it = m_vecDialogs.begin();
        while (it != m_vecDialogs.end() && (*it)->GetDialogKind() <= pDialog->GetDialogKind())
            ++it;
        m_vecDialogs.insert(it, pDialog);
    }
    void CloseDialog(COverlayDialog *pDialog) override
    {
        Add(std::string("close ") + pDialog->GetName());
        m_vecDialogs.erase(std::remove(m_vecDialogs.begin(), m_vecDialogs.end(), pDialog), m_vecDialogs.end());
        delete pDialog;
    }
    COverlayDialog *FindDialog(const char *pszName) override
    {
        for (auto it = m_vecDialogs.rbegin(); it != m_vecDialogs.rend(); ++it)
            if (strcasecmp((*it)->GetName(), pszName) == 0)
                return *it;
        return nullptr;
    }
    void PlayClickSound() override { Add("click"); }
    void StopStreaming() override { Add("stop streaming"); }

    COverlayDialog *Top() const { return m_vecDialogs.empty() ? nullptr : m_vecDialogs.back(); }
    bool BOpen(const COverlayDialog *p) const
    {
        return std::find(m_vecDialogs.begin(), m_vecDialogs.end(), p) != m_vecDialogs.end();
    }
    void Add(const std::string &s) { m_vecCalls.push_back(s); }
    std::string Calls() const
    {
        std::string s;
        for (const std::string &c : m_vecCalls)
            s += (s.empty() ? "" : "; ") + c;
        return s;
    }

    std::vector<COverlayDialog *> m_vecDialogs;
    std::vector<std::string> m_vecCalls;
};

// Stream time under the test clock, in 16.16 units from a whole second.
class CStreamTestClock {
public:
    explicit CStreamTestClock(uint64 ulStartSeconds = 1000) : m_ulBase(ulStartSeconds * 1000000000ull)
    {
        KbaseSetTestClockNanoseconds(m_ulBase);
    }
    ~CStreamTestClock() { KbaseClearTestClock(); }
    // Moves to exactly this many 1/65536 s past the start.
    void SetUnits(uint64 ulUnits)
    {
        m_ulUnits = ulUnits;
        KbaseSetTestClockNanoseconds(m_ulBase + (ulUnits * 1000000000ull + 65535) / 65536);
    }
    void AdvanceUnits(uint64 ulUnits) { SetUnits(m_ulUnits + ulUnits); }

private:
    uint64 m_ulBase;
    uint64 m_ulUnits = 0;
};
