// The panel dialog with each button choice, driven by controller events and the pointer; focus
// return, also when the focus widget dies while the dialog shows.
#include "shell/widgets/paneldialog.h"
#include "tests/shell/widgets/shelltest.h"

#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <string>

namespace {
struct DialogRig_t {
    QWidget panel;
    QPushButton *pBefore = nullptr;
    QPointer<CPanelDialog> pDialog;
    std::string sSignals;

    bool BOpen(int nButtons, bool bModal)
    {
        panel.resize(800, 600);
        pBefore = new QPushButton("before", &panel);
        if (!BShowActive(&panel))
            return false;
        pBefore->setFocus();
        pDialog = new CPanelDialog(&panel, "Title", "Some text", nButtons);
        pDialog->SetModal(bModal);
        QObject::connect(pDialog, &CPanelDialog::accepted, [this] { sSignals += "accepted "; });
        QObject::connect(pDialog, &CPanelDialog::rejected, [this] { sSignals += "rejected "; });
        QObject::connect(pDialog, &CPanelDialog::finished, [this](int n) { sSignals += "finished" + std::to_string(n) + " "; });
        QObject::connect(pDialog, &CPanelDialog::hidden, [this](CPanelDialog *) { sSignals += "hidden "; });
        pDialog->Show();
        QCoreApplication::processEvents();
        return true;
    }
    void Act(char cAction)
    {
        if (!pDialog)
            return;
        switch (cAction) {
        case 'A': PressButton(QControllerEvent::ButtonA); break;
        case 'B': PressButton(QControllerEvent::ButtonB); break;
        case 'L': PushDPad(QControllerEvent::Left); break;
        case 'R': PushDPad(QControllerEvent::Right); break;
        case 'U': PushDPad(QControllerEvent::Up); break;
        case 'o': QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5)); break;
        case 'i': {
            QWidget *pContent = pDialog->Content();
            QPoint centre = pContent->mapTo(&panel, QPoint(pContent->width() / 2, 3));
            QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, centre);
            break;
        }
        default: break;
        }
        QCoreApplication::processEvents();
    }
};
} // namespace

TEST(PanelDialog, ButtonChoicesTable)
{
    struct Case_t {
        int nButtons;
        bool bModal;
        const char *pszActions;
        const char *pszSignals;
        int nSelectedAtEnd; // -1: the dialog is gone
    } cases[] = {
        {CPanelDialog::k_EButtonsOK, false, "A", "accepted finished1 hidden ", -1},
        {CPanelDialog::k_EButtonsOK, false, "BLRUi", "", 0},
        {CPanelDialog::k_EButtonsOK, false, "o", "rejected finished0 hidden ", -1},
        {CPanelDialog::k_EButtonsOK, true, "oi", "", 0},
        {CPanelDialog::k_EButtonsOKCancel, false, "LB", "accepted finished1 hidden ", -1},
        {CPanelDialog::k_EButtonsOKCancel, false, "LA", "rejected finished0 hidden ", -1},
        {CPanelDialog::k_EButtonsOKCancel, false, "B", "rejected finished0 hidden ", -1},
        {CPanelDialog::k_EButtonsOKCancel, false, "LRL", "", 1},
        {CPanelDialog::k_EButtonsOKCancel, true, "o", "", 0},
        {2, false, "ABLRi", "", 0},
        {2, false, "o", "rejected finished0 hidden ", -1},
        {2, true, "o", "", 0},
    };
    for (const Case_t &c : cases) {
        DialogRig_t rig;
        ASSERT_TRUE(rig.BOpen(c.nButtons, c.bModal));
        EXPECT_EQ(rig.pDialog->Result(), -1);
        for (const char *p = c.pszActions; *p; ++p)
            rig.Act(*p);
        EXPECT_EQ(rig.sSignals, c.pszSignals) << c.nButtons << " " << c.pszActions;
        if (c.nSelectedAtEnd < 0) {
            ProcessPendingEvents();
            EXPECT_FALSE(rig.pDialog) << "a closed dialog deletes itself";
            EXPECT_EQ(QApplication::focusWidget(), rig.pBefore) << c.pszActions;
        } else {
            ASSERT_TRUE(rig.pDialog);
            EXPECT_TRUE(rig.pDialog->isVisible());
            EXPECT_EQ(rig.pDialog->SelectedButton(), c.nSelectedAtEnd);
            if (CPushButton *pSelected = rig.pDialog->Button(c.nSelectedAtEnd)) {
                EXPECT_EQ(pSelected->property("state").toString(), "selected");
            }
        }
    }
}

TEST(PanelDialog, HiddenFromOutsideEmitsOnlyHidden)
{
    DialogRig_t rig;
    ASSERT_TRUE(rig.BOpen(CPanelDialog::k_EButtonsOKCancel, false));
    rig.pDialog->hide();
    EXPECT_EQ(rig.sSignals, "hidden ");
    EXPECT_EQ(QApplication::focusWidget(), rig.pBefore);
    ProcessPendingEvents();
    EXPECT_FALSE(rig.pDialog);
}

TEST(PanelDialog, FocusWidgetDeletedWhileShowing)
{
    DialogRig_t rig;
    ASSERT_TRUE(rig.BOpen(CPanelDialog::k_EButtonsOK, false));
    delete rig.pBefore;
    rig.pBefore = nullptr;
    rig.Act('A');
    EXPECT_EQ(rig.sSignals, "accepted finished1 hidden ");
    ProcessPendingEvents();
    EXPECT_FALSE(rig.pDialog);
}
