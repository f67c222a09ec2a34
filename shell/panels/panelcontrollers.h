// CPanelControllers (panel 8): the controller list with the choice of the active controller, the
// pairing pages, the controller test view and the mapping wizard that teaches SDL an unmapped
// joystick, both drawn on the controller diagram. The page shown is the panel's state; every
// page is rebuilt through CPanelBase::SetContent.
//
// GUI thread only. The panel listens to every raw SDL joystick and gamepad event of the shell's
// controller manager while it exists.
#pragma once

#include "shell/panels/controllermapping.h"
#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"

#include <QList>
#include <QTimer>

#include <SDL.h>

class CControllerManager;
class CShellApplication;
class QScrollArea;

class CControllerWidget : public CToolButton
{
    Q_OBJECT
public:
    CControllerWidget(CShellApplication *pApp, SDL_JoystickID nJoystickID, bool bIsGamepad);

    // Whether SDL's name for the device, as read when the entry was made, is exactly the maker's
    // controller name; false for a device SDL gave no name.
    bool BIsKelvoController() const;
    bool BIsGamepad() const { return m_bIsGamepad; }
    SDL_JoystickID JoystickID() const { return m_nJoystickID; }
    const QString &Name() const { return m_strName; }

signals:
    void clicked(CControllerWidget *pController);

public slots:
    void OnClicked();

private:
    SDL_JoystickID m_nJoystickID;
    bool m_bIsGamepad;
    QString m_strName;
};

enum EControllersPanelState {
    k_EControllersPanelStateNone,
    k_EControllersPanelStateList,
    k_EControllersPanelStatePairChoice,
    k_EControllersPanelStatePairHelp,
    k_EControllersPanelStateTest,
    k_EControllersPanelStateMapping,
};

// Milliseconds since the epoch for the wizard's start time; null restores the real clock (tests).
void SetControllersPanelClockForTesting(qint64 (*pfnNowMs)());

class CPanelControllers : public CPanelBase
{
    Q_OBJECT
public:
    explicit CPanelControllers(CShellApplication *pApp);
    ~CPanelControllers() override;

    void SetSelection(QWidget *pWidget) override;

    // ---- what tests and the diagram read ----
    EControllersPanelState State() const { return m_eState; }
    bool BOpenedForConfiguration() const { return m_bOpenedForConfiguration; }
    const QList<CControllerWidget *> &ControllerList() const { return m_listControllers; }
    CPushButton *TestButton() const { return m_pTestButton; }
    CPushButton *SetupButton() const { return m_pSetupButton; }
    const CMappingWizard &Wizard() const { return m_wizard; }
    QLabel *BindingLabel() const { return m_pBindingLabel; }
    // Null for a number outside 0-35 and while the page shown has no diagram (the wizard and the
    // test pages have one).
    QLabel *Highlight(int nElement) const { return nElement >= 0 && nElement < k_nControllerElements ? m_rgHighlights[nElement] : nullptr; }
    QLabel *FrontImage() const { return m_pFrontImage; }
    QLabel *BackImage() const { return m_pBackImage; }
    bool BFrontView() const { return m_bFrontView; }
    const QString &ControllerGUID() const { return m_strControllerGUID; }
    SDL_JoystickID ControllerID() const { return m_nControllerID; }
    // The mapping line the wizard would save now; never fails (with no joystick open the GUID is
    // empty, so the line starts with its comma).
    std::string ComposeMapping() const;

    // ---- pages ----
    void ShowControllerList();
    void ShowPairChoice();
    void ShowKelvoControllerPairingHelp();
    void ShowOtherControllerPairingHelp();
    // Starts the wizard on the first joystick SDL cannot map that is not ignored; false when
    // there is none (nothing changes). True once StartConfigure ran, also when the joystick then
    // failed to open (StartConfigure only warns and leaves the page as it was).
    bool BConfigureUnmappedJoystick();
    void ResetControllers();
    void StartConfigure(SDL_JoystickID nID);
    void EndConfigure(bool bSave);
    void StartTest(SDL_JoystickID nID);
    void StopTest();

    // ---- diagram ----
    // The front and back pictures with one highlight per element, as a child of pParent; the
    // highlights are hidden. Never null; a picture that does not load is left empty, and
    // without a shell application every picture is.
    QWidget *CreateControllerDiagram(QWidget *pParent);
    void ShowFrontView(bool bFront);
    void UpdateDiagramView();

public slots:
    void OnControllerConfigurationChanged();
    void OnControllerClicked(CControllerWidget *pController);
    void OnPairController();
    void OnPairKelvoController();
    void OnPairOtherController();
    void OnTestController();
    void OnConfigureController();
    void OnConfigureCompleteResetControllers();
    void OnConfigureComplete();
    void OnResetMappings();
    void OnResetMappingsComplete();
    void OnAdvanceBinding();
    void OnNextBinding();
    void OnPrevBinding();
    void OnRestartBinding();
    void OnRumbleUpdate();
    void OnControllerEvent(SDL_Event *pEvent);

    void OnActionCancel() override;
    void OnActionHelp() override;
    void OnSelectionUpdated() override;

private:
    void SetState(EControllersPanelState eState) { m_eState = eState; }
    void UpdateControllerButtons(CControllerWidget *pController);
    void HandleTestEvent(SDL_Event *pEvent);
    // The test view's cancel button: east, or south on the reversed layout.
    int TestCancelButton() const;
    void HandleMappingEvent(SDL_Event *pEvent);
    void HandleWizardOffer(EWizardOffer eOffer);
    // A button or hat binding offered to the wizard for the current step: logged, then acted on.
    void OfferToWizard(const ControllerBinding_t &b);
    // The debug lines of an offer that reached the step (not one that steered the wizard).
    void LogWizardOffer(const ControllerBinding_t &b, EWizardOffer eOffer);
    void GoToBinding(int iStep);
    void UpdateBindingPrompt();
    void SetHighlightVisible(int nElement, bool bVisible);
    // The previous page's widgets go with SetContent: forget the pointers into them.
    void ForgetPageWidgets();
    void SaveMapping();
    CShellApplication *ShellApp() const { return m_pShellApp; }

    CShellApplication *m_pShellApp;
    bool m_bOpenedForConfiguration = false;
    EControllersPanelState m_eState = k_EControllersPanelStateNone;
    QScrollArea *m_pScrollArea = nullptr;
    QList<CControllerWidget *> m_listControllers;
    SDL_JoystickID m_nSelectedJoystickID = -1;
    CPushButton *m_pTestButton = nullptr;
    CPushButton *m_pSetupButton = nullptr;
    CControllerManager *m_pControllerManager = nullptr;
    int m_nControllerCount = 0;
    SDL_GameController *m_pTestGamepad = nullptr;
    qint64 m_nConfigureStartTime = 0;
    SDL_Joystick *m_pConfigureJoystick = nullptr;
    QString m_strControllerName;
    QString m_strControllerGUID;
    // SDL2 numbers joysticks from 0, so "none" is -1 here.
    SDL_JoystickID m_nControllerID = -1;
    bool m_bPlayStationLabels = false;
    bool m_bNintendoLayout = false;
    bool m_bReverseDiamondLayout = false;
    CMappingWizard m_wizard;
    bool m_bCancelPressed = false;
    Uint32 m_unTestButtonsDown = 0; // test view: gamepad buttons held, bit per button
    bool m_bFrontView = true;
    QLabel *m_pFrontImage = nullptr;
    QLabel *m_pBackImage = nullptr;
    QLabel *m_rgHighlights[k_nControllerElements] = {};
    QLabel *m_pBindingLabel = nullptr;
    QTimer m_timerRumble;
};
