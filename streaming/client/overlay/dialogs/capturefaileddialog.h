// CCaptureFailedDialog: the notice shown when the host cannot capture its screen. A centred
// panel over a darkened picture with a title, a reason text telling the user what to do on the
// host, and a Quit button that ends the stream. The player opens at most one (by its name).
#pragma once

#include "streaming/client/overlay/dialogs/overlaydialog.h"

class CCaptureFailedDialog : public COverlayDialog {
public:
    CCaptureFailedDialog(IOverlayDialogHost *pPlayer, IOverlayRenderer *pRenderer, int eReason);

    const char *GetName() override { return "CaptureFailed"; }
    void RunFrame() override;

    // The English reason text of an ECaptureFailedReason value; an unknown value gets the
    // general "Check Kelvo logs" text. Never null.
    static const char *GetReasonText(int eReason);

private:
    COverlayElement *m_pAButton = nullptr;
    COverlayElement *m_pAButtonPS4 = nullptr;
};
