// CPanelWelcome (panel id 2): the first-start greeting with "Get Started", shown until the user
// pressed it once ("welcomeShown"). GUI thread; the panel stack owns it.
#pragma once

#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"

class CShellApplication;
class QAbstractItemView;

class CPanelWelcome : public CPanelBase
{
    Q_OBJECT
public:
    // Gaps between the welcome's lines, in unscaled pixels, for the small and the normal layout.
    static constexpr int k_nSmallLayoutSpacing = 50;
    static constexpr int k_nNormalLayoutSpacing = 25;

    explicit CPanelWelcome(CShellApplication *pApp);
    // Whether the welcome panel should show: true until the setting "welcomeShown" is set.
    static bool BShouldShow();
    // The gap in pixels for a scale and layout (rounded down); never fails.
    static int GetSpacing(float flScale, bool bSmallLayout);
    QWidget *GetStartedButton() const { return m_pButton; }

public slots:
    // B, Escape or Back: quits on TV and desktop devices; the flag stays unset.
    void OnActionCancel() override;
    void OnGetStartedClicked();

private:
    CShellApplication *m_pShellApp;
    CPushButton *m_pButton = nullptr;
};

// Item-view utilities kept beside the welcome panel. The row of the first selected index in
// column 0; -1 when the view is null, has no selection model, or nothing in column 0 is
// selected.
int GetSelectedItemRow(QAbstractItemView *pView);
// Selects (row, 0) as whole rows, makes it current and scrolls to it.
void SelectItemRow(QAbstractItemView *pView, int nRow);
