// The panel base: header or none, B and back, the up-onto-back preference, the delayed selection
// notice, rebuilding, selection by name, one dialog at a time.
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/panelbase.h"
#include "shell/widgets/panelhost.h"
#include "shell/widgets/paneldialog.h"
#include "tests/shell/widgets/shelltest.h"

#include <QPointer>

#include <memory>

namespace {
class CFakeHost : public IShellPanelHost
{
public:
    void Back() override { ++m_nBack; }
    int m_nBack = 0;
};

class CTestPanel : public CPanelBase
{
public:
    using CPanelBase::CPanelBase;
    void OnSelectionUpdated() override { ++m_nSelectionUpdates; }
    int m_nSelectionUpdates = 0;
};

struct PanelRig_t {
    CFakeHost host;
    CTestPanel panel{&host};
    CPushButton *pFirst = nullptr;
    QLabel *pLabel = nullptr;

    // Content: a button at the left under the header and a label below it.
    bool BBuild(const QString &sTitle, int nButtons)
    {
        panel.SetButtons(nButtons);
        panel.SetTitle(sTitle);
        panel.SetDescription("Description");
        pFirst = new CPushButton("First");
        pFirst->setObjectName("first");
        pLabel = new QLabel("Label");
        auto *pContent = new CWidgetPackTop({new CWidgetPackLeft(pFirst), pLabel});
        auto *pGrid = new CFocusGrid;
        pGrid->AddRow(pFirst);
        pGrid->AddRow(pLabel);
        panel.SetContent(pContent, pGrid);
        panel.resize(800, 600);
        if (!panel.isVisible() && !BShowActive(&panel))
            return false;
        ProcessPendingEvents();
        return true;
    }
    int HeaderCount() const
    {
        int n = 0;
        for (QWidget *p : panel.findChildren<QWidget *>())
            if (p->property("type").toString() == "PanelHeader")
                ++n;
        return n;
    }
};
} // namespace

TEST(PanelBase, WithoutTitleThereIsNoHeaderButBStillGoesBack)
{
    PanelRig_t rig;
    ASSERT_TRUE(rig.BBuild(QString(), CPanelBase::k_EPanelButtonBack));
    EXPECT_EQ(rig.HeaderCount(), 0);
    EXPECT_EQ(rig.panel.BackButton(), nullptr);
    EXPECT_EQ(rig.panel.DescriptionLabel(), nullptr);
    EXPECT_EQ(rig.panel.FocusGrid()->RowCount(), 2);
    EXPECT_EQ(rig.panel.property("type").toString(), "Panel");
    PressButton(QControllerEvent::ButtonB);
    EXPECT_EQ(rig.host.m_nBack, 1);
}

TEST(PanelBase, BWithoutTheBackFlagDoesNothing)
{
    PanelRig_t rig;
    ASSERT_TRUE(rig.BBuild("Title", CPanelBase::k_EPanelButtonNext));
    PressButton(QControllerEvent::ButtonB);
    EXPECT_EQ(rig.host.m_nBack, 0);
    EXPECT_FALSE(rig.panel.BackButton()->isVisible());
    EXPECT_TRUE(rig.panel.NextButton()->isVisible());
}

TEST(PanelBase, UpOntoTheHeaderPrefersNextThenClose)
{
    using P = CPanelBase;
    struct Case_t {
        int nButtons;
        const char *pszExpected;
    } cases[] = {
        {P::k_EPanelButtonBack | P::k_EPanelButtonNext | P::k_EPanelButtonClose, "PanelNextButton"},
        {P::k_EPanelButtonBack | P::k_EPanelButtonClose, "PanelCloseButton"},
        {P::k_EPanelButtonBack | P::k_EPanelButtonHelp, "PanelBackButton"},
        {P::k_EPanelButtonBack, "PanelBackButton"},
    };
    for (const Case_t &c : cases) {
        PanelRig_t rig;
        ASSERT_TRUE(rig.BBuild("Title", c.nButtons));
        EXPECT_EQ(rig.panel.FocusGrid()->RowCount(), 3);
        rig.panel.SetSelection(rig.pFirst);
        PushDPad(QControllerEvent::Up);
        ASSERT_NE(rig.panel.Selection(), nullptr);
        EXPECT_EQ(rig.panel.Selection()->property("type").toString(), c.pszExpected) << c.nButtons;
        EXPECT_EQ(rig.pFirst->property("state").toString(), "normal");
        EXPECT_EQ(rig.panel.Selection()->property("state").toString(), "selected");
    }
}

TEST(PanelBase, SelectingTheSelectedWidgetAgainSchedulesNothing)
{
    PanelRig_t rig;
    ASSERT_TRUE(rig.BBuild("Title", CPanelBase::k_EPanelButtonBack));
    rig.panel.SetSelection(rig.pFirst);
    rig.panel.SetSelection(rig.pFirst);
    rig.panel.SetSelection(rig.pLabel);
    // The repeated selection's notice would have come before the label's.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.panel.m_nSelectionUpdates >= 2; }, 10000));
    QTest::qWait(30);
    EXPECT_EQ(rig.panel.m_nSelectionUpdates, 2);
    // A on a widget that is not a button does nothing; on a button it clicks.
    int nClicks = 0;
    QObject::connect(rig.pFirst, &QAbstractButton::clicked, [&] { ++nClicks; });
    PressButton(QControllerEvent::ButtonA);
    EXPECT_EQ(nClicks, 0);
    PushDPad(QControllerEvent::Up);
    EXPECT_EQ(rig.panel.Selection(), rig.pFirst);
    PressButton(QControllerEvent::ButtonA);
    EXPECT_EQ(nClicks, 1);
}

TEST(PanelBase, ClearingTheTitleThenRebuildingLeavesNoHeader)
{
    PanelRig_t rig;
    ASSERT_TRUE(rig.BBuild("Title", CPanelBase::k_EPanelButtonBack));
    EXPECT_EQ(rig.HeaderCount(), 1);
    rig.panel.SetTitle(QString());
    EXPECT_FALSE(rig.panel.TitleLabel()->isVisible());
    EXPECT_TRUE(rig.panel.BackButton()->isVisible());
    QPointer<QWidget> pOldFirst = rig.pFirst;
    ASSERT_TRUE(rig.BBuild(QString(), CPanelBase::k_EPanelButtonBack));
    EXPECT_FALSE(pOldFirst);
    EXPECT_EQ(rig.HeaderCount(), 0);
    EXPECT_EQ(rig.panel.FocusGrid()->RowCount(), 2);
    EXPECT_EQ(rig.panel.Selection(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), &rig.panel);
}

TEST(PanelBase, SelectionByName)
{
    PanelRig_t rig;
    ASSERT_TRUE(rig.BBuild("Title", CPanelBase::k_EPanelButtonBack));
    rig.panel.SetSelectionByName("first");
    EXPECT_EQ(rig.panel.Selection(), rig.pFirst);
    EXPECT_EQ(QApplication::focusWidget(), rig.pFirst);
    rig.panel.SetSelectionByName("nothing-by-this-name");
    EXPECT_EQ(rig.panel.Selection(), rig.pFirst);
}

TEST(PanelBase, ShowingASecondDialogHidesTheFirst)
{
    PanelRig_t rig;
    ASSERT_TRUE(rig.BBuild("Title", CPanelBase::k_EPanelButtonBack));
    rig.panel.SetSelection(rig.pFirst);
    QPointer<CPanelDialog> pFirst = new CPanelDialog(&rig.panel, "One", "", CPanelDialog::k_EButtonsOK);
    rig.panel.ShowDialog(pFirst);
    QPointer<CPanelDialog> pSecond = new CPanelDialog(&rig.panel, "Two", "", CPanelDialog::k_EButtonsOK);
    rig.panel.ShowDialog(pSecond);
    EXPECT_EQ(rig.panel.Dialog(), pSecond.data());
    ProcessPendingEvents();
    EXPECT_FALSE(pFirst);
    // The controller reaches the dialog, not the panel.
    PressButton(QControllerEvent::ButtonA);
    EXPECT_EQ(rig.panel.Dialog(), nullptr);
    EXPECT_EQ(rig.host.m_nBack, 0);
    ProcessPendingEvents();
    EXPECT_FALSE(pSecond);
    EXPECT_EQ(QApplication::focusWidget(), rig.pFirst);
    // Header back button goes back.
    rig.panel.BackButton()->click();
    EXPECT_EQ(rig.host.m_nBack, 1);
}

TEST(PanelBase, DestroyedWhileShowingADialog)
{
    auto rig = std::make_unique<PanelRig_t>();
    ASSERT_TRUE(rig->BBuild("Title", CPanelBase::k_EPanelButtonBack));
    QPointer<CPanelDialog> pDialog = new CPanelDialog(&rig->panel, "Open", "", CPanelDialog::k_EButtonsOKCancel);
    rig->panel.ShowDialog(pDialog);
    rig.reset();
    EXPECT_FALSE(pDialog);
    ProcessPendingEvents();
}
