// The in-process shell screen tests' fixture: the shell pass of ShellTest, keys pressed on its
// window as the platform delivers them, and widgets saved as pictures.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "shell/panels/panelfactory.h"
#include "tests/shell/shellseenpixels.h"
#include "tests/shell/shelltestenv.h"

// The widget as drawn, saved as sName.png in the artifact folder (a failed save fails the test);
// returns the picture.
inline QImage SaveGrab(QWidget *pWidget, const QString &sName)
{
    QImage image = pWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(image.save(ShellSeenArtifactDir() + "/" + sName + ".png")) << sName.toStdString();
    return image;
}

class ShellSeenTest : public ShellTest
{
protected:
    // The real panels, the welcome already seen and a host chosen before.
    void SetUp() override
    {
        ShellTest::SetUp();
        SetShellPanelFactory(&CreateShellPanel);
        SetSetting("welcomeShown", true);
        SetSetting("activeHostSet", true);
    }
    QWidget *Root() { return m_pShell->GetRootWindow(); }
    // Events, posted deletes and a little real time, so what a key started is drawn.
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(20);
        }
    }
    // A key pressed and released on the window, as the platform delivers it.
    void Key(Qt::Key eKey)
    {
        QTest::keyClick(Root()->windowHandle(), eKey);
        Settle();
    }
};
