// The controllers panel: list page, pairing pages, the diagram and the test view. The mapping
// wizard's page is in panelcontrollersmapping.cpp.
#include "shell/panels/panelcontrollers.h"

#include "shell/panels/panelscroll.h"

#include "shell/controller/controllermanager.h"
#include "shell/controller/sdlgamepadcompat.h"
#include "shell/shellapplication.h"
#include "shell/shellsettingsstore.h"
#include "shell/shellsystem.h"
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/paneldialog.h"

#include <QDateTime>
#include <QFile>
#include <QScrollArea>
#include <QStyle>
#include <QtDebug>

#include <algorithm>

namespace {

constexpr int k_nRumbleIntervalMS = 100;
constexpr int k_nRumbleDurationMS = 250;
constexpr int k_nTestAxisThreshold = 15999;

bool CompareControllerNames(const CControllerWidget *pA, const CControllerWidget *pB)
{
    return pA->Name().toLower() < pB->Name().toLower();
}

CControllerManager *ManagerOf(CShellApplication *pApp)
{
    return pApp && pApp->GetShellSystem() ? pApp->GetShellSystem()->m_pControllerManager : nullptr;
}

} // namespace

// ---- CControllerWidget -----------------------------------------------------------------------

CControllerWidget::CControllerWidget(CShellApplication *, SDL_JoystickID nJoystickID, bool bIsGamepad)
    : m_nJoystickID(nJoystickID), m_bIsGamepad(bIsGamepad)
{
    setProperty("type", "ControllerWidget");
    std::string sName = bIsGamepad ? KlGetGamepadNameForID(nJoystickID) : KlGetJoystickNameForID(nJoystickID);
    m_strName = QString::fromStdString(sName);
    setProperty("controllerType", BIsKelvoController() ? "KelvoController" : "GameController");
    setText(m_strName);
    connect(this, &QAbstractButton::clicked, this, &CControllerWidget::OnClicked);
}

bool CControllerWidget::BIsKelvoController() const
{
    return m_strName == QLatin1String(CControllerManager::k_pszKelvoControllerName);
}

void CControllerWidget::OnClicked() { emit clicked(this); }

// ---- construction ----------------------------------------------------------------------------

CPanelControllers::CPanelControllers(CShellApplication *pApp) : CPanelBase(pApp), m_pShellApp(pApp)
{
    m_pControllerManager = ManagerOf(pApp);
    m_nControllerCount = m_pControllerManager ? m_pControllerManager->GetControllerCount() : 0;
    if (m_pControllerManager) {
        m_pControllerManager->AddEventListener(this);
        m_pControllerManager->SetControllerPairingEnabled(true);
    }
    m_bOpenedForConfiguration = BConfigureUnmappedJoystick();
    if (m_eState == k_EControllersPanelStateNone)
        ShowControllerList();
    connect(&m_timerRumble, &QTimer::timeout, this, &CPanelControllers::OnRumbleUpdate);
}

CPanelControllers::~CPanelControllers()
{
    if (m_pControllerManager) {
        m_pControllerManager->RemoveEventListener(this);
        m_pControllerManager->SetControllerPairingEnabled(false);
        if (m_nControllerID >= 0)
            m_pControllerManager->SetConfiguringController(m_nControllerID, false);
    }
    if (m_pTestGamepad)
        SDL_GameControllerClose(m_pTestGamepad);
    if (m_pConfigureJoystick)
        SDL_JoystickClose(m_pConfigureJoystick);
}

// ---- list page -------------------------------------------------------------------------------

void CPanelControllers::ShowControllerList()
{
    SetButtons(k_EPanelButtonBack | k_EPanelButtonHelp);
    SetTitle(tr("Controller Settings"));
    SetDescription(tr("Select a controller"));
    ForgetPageWidgets();
    QString sActive = GetShellSetting(k_EShellSettingActiveControllerName).toString();

    for (SDL_JoystickID nID : KlGetJoysticks()) {
        auto *pEntry = new CControllerWidget(m_pShellApp, nID, KlIsGamepad(nID));
        connect(pEntry, &CControllerWidget::clicked, this, &CPanelControllers::OnControllerClicked);
        m_listControllers.append(pEntry);
    }
    std::stable_sort(m_listControllers.begin(), m_listControllers.end(), CompareControllerNames);

    auto *pPage = new QWidget;
    auto *pLayout = new CMarginlessVBoxLayout(pPage);
    CControllerWidget *pSelectedEntry = nullptr, *pActiveEntry = nullptr;
    if (m_listControllers.isEmpty()) {
        SetDescription(tr("No controllers connected"));
    } else {
        auto *pInner = new QWidget;
        auto *pRow = new CMarginlessHBoxLayout(pInner);
        for (CControllerWidget *pEntry : m_listControllers) {
            pRow->addWidget(pEntry);
            if (pEntry->JoystickID() == m_nSelectedJoystickID)
                pSelectedEntry = pEntry;
            if (!pActiveEntry && pEntry->Name() == sActive)
                pActiveEntry = pEntry;
        }
        pRow->addStretch();
        m_pScrollArea = MakeDragScrollArea(pInner);
        pLayout->addWidget(m_pScrollArea);
    }
    pLayout->addStretch();

    auto *pButtons = new QWidget;
    auto *pButtonRow = new CMarginlessHBoxLayout(pButtons);
    auto *pPair = new CPushButton(tr("Pair Controller"));
    m_pTestButton = new CPushButton(tr("Test Controller"));
    m_pSetupButton = new CPushButton(tr("Setup Controller"));
    for (CPushButton *pButton : {pPair, m_pTestButton, m_pSetupButton}) {
        pButton->setProperty("type", "PanelBottomButton");
        pButtonRow->addWidget(pButton);
    }
    pPair->setObjectName("PairController");
    m_pTestButton->setObjectName("TestController");
    m_pSetupButton->setObjectName("SetupController");
    pButtonRow->addStretch();
    connect(pPair, &QAbstractButton::clicked, this, &CPanelControllers::OnPairController);
    connect(m_pTestButton, &QAbstractButton::clicked, this, &CPanelControllers::OnTestController);
    connect(m_pSetupButton, &QAbstractButton::clicked, this, &CPanelControllers::OnConfigureController);
    pLayout->addWidget(new CWidgetPackLeft(pButtons));

    auto *pGrid = new CFocusGrid;
    QList<QWidget *> vecEntries;
    for (CControllerWidget *pEntry : m_listControllers)
        vecEntries.append(pEntry);
    pGrid->AddRow(vecEntries);
    pGrid->AddRow(QList<QWidget *>{pPair, m_pTestButton, m_pSetupButton});

    CControllerWidget *pChoice = pSelectedEntry ? pSelectedEntry : pActiveEntry;
    if (!pChoice && !m_listControllers.isEmpty())
        pChoice = m_listControllers.first();
    SetState(k_EControllersPanelStateList);
    SetContent(pPage, pGrid);
    SetSelection(pChoice ? static_cast<QWidget *>(pChoice) : pPair);
    UpdateControllerButtons(pChoice);
}

void CPanelControllers::UpdateControllerButtons(CControllerWidget *pController)
{
    m_nSelectedJoystickID = pController ? pController->JoystickID() : -1;
    if (!m_pTestButton || !m_pSetupButton)
        return;
    m_pTestButton->hide();
    m_pSetupButton->hide();
    if (pController && pController->BIsGamepad())
        m_pTestButton->show();
    if (pController && !pController->BIsKelvoController())
        m_pSetupButton->show();
}

void CPanelControllers::SetSelection(QWidget *pWidget)
{
    CPanelBase::SetSelection(pWidget);
    if (auto *pEntry = qobject_cast<CControllerWidget *>(pWidget))
        UpdateControllerButtons(pEntry);
    if (m_eState != k_EControllersPanelStateList)
        return;
    for (CControllerWidget *pEntry : m_listControllers) {
        pEntry->setProperty("state", pEntry->JoystickID() == m_nSelectedJoystickID ? "selected" : "normal");
        RestyleWidget(pEntry);
    }
}

void CPanelControllers::OnSelectionUpdated()
{
    if (m_eState == k_EControllersPanelStateList && m_pScrollArea && Selection())
        m_pScrollArea->ensureWidgetVisible(Selection(), k_nEnsureVisibleMargin, k_nEnsureVisibleMargin);
}

void CPanelControllers::OnControllerClicked(CControllerWidget *pController)
{
    SetSelection(pController);
    if (!pController->BIsGamepad()) {
        StartConfigure(pController->JoystickID());
        return;
    }
    (void)BSetShellSetting(k_EShellSettingActiveControllerName, pController->Name());
}

void CPanelControllers::OnTestController() { StartTest(m_nSelectedJoystickID); }
void CPanelControllers::OnConfigureController() { StartConfigure(m_nSelectedJoystickID); }

bool CPanelControllers::BConfigureUnmappedJoystick()
{
    for (SDL_JoystickID nID : KlGetJoysticks()) {
        if (KlIsGamepad(nID) || (m_pControllerManager && m_pControllerManager->BIsJoystickIgnored(nID)))
            continue;
        StartConfigure(nID);
        return true;
    }
    return false;
}

// ---- pairing pages ---------------------------------------------------------------------------

void CPanelControllers::OnPairController() { ShowPairChoice(); }

void CPanelControllers::ShowPairChoice()
{
    ForgetPageWidgets();
    SetButtons(k_EPanelButtonBack | k_EPanelButtonHelp);
    SetTitle(tr("Pair Controller"));
    SetDescription(QString());
    auto *pPage = new QWidget;
    auto *pLayout = new CMarginlessVBoxLayout(pPage);
    auto *pTop = new QWidget;
    pTop->setProperty("type", "PanelControllerChoiceTop");
    pLayout->addWidget(pTop);
    auto *pKelvo = new CToolButton;
    pKelvo->setProperty("type", "KelvoControllerChoiceButton");
    pKelvo->setObjectName("PairKelvoController");
    pKelvo->setText(tr("Pair a Kelvo Controller"));
    auto *pOther = new CToolButton;
    pOther->setProperty("type", "GameControllerChoiceButton");
    pOther->setObjectName("PairOtherController");
    pOther->setText(tr("Pair other controllers"));
    connect(pKelvo, &QAbstractButton::clicked, this, &CPanelControllers::OnPairKelvoController);
    connect(pOther, &QAbstractButton::clicked, this, &CPanelControllers::OnPairOtherController);
    pLayout->addWidget(new CWidgetPackCenterHorizontally(pKelvo, pOther));
    pLayout->addStretch();
    auto *pGrid = new CFocusGrid;
    pGrid->AddRow(QList<QWidget *>{pKelvo, pOther});
    pGrid->AddRow(QList<QWidget *>{});
    SetState(k_EControllersPanelStatePairChoice);
    SetContent(pPage, pGrid);
    SetSelection(pKelvo);
}

void CPanelControllers::OnPairKelvoController() { ShowKelvoControllerPairingHelp(); }

void CPanelControllers::ShowKelvoControllerPairingHelp()
{
    ForgetPageWidgets();
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Pair Kelvo Controller"));
    SetDescription(QString());
    auto *pPage = new QWidget;
    auto *pLayout = new CMarginlessVBoxLayout(pPage);
    QString sText = tr("To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.") +
                    "\n\n" +
                    tr("Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller "
                       "chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.") +
                    "\n\n" +
                    tr("Go to your device's Bluetooth settings and find the Kelvo Controller. It will identify itself as "
                       "'Kelvo Ctrl (BT) FXA...'");
    auto *pLabel = new CWrappingLabel(sText);
    pLabel->setProperty("type", "SetupKelvoControllerText");
    pLayout->addWidget(pLabel);
    pLayout->addStretch();
    SetState(k_EControllersPanelStatePairHelp);
    SetContent(pPage, nullptr);
}

void CPanelControllers::OnPairOtherController()
{
    if (!BConfigureUnmappedJoystick())
        ShowOtherControllerPairingHelp();
}

void CPanelControllers::ShowOtherControllerPairingHelp()
{
    ForgetPageWidgets();
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("Pair Game Controller"));
    SetDescription(QString());
    auto *pPage = new QWidget;
    auto *pLayout = new CMarginlessVBoxLayout(pPage);
    for (const QString &sText :
         {tr("Please refer to your controller's instructions to learn how to pair it with your device."),
          tr("This may include putting your controller into pairing mode, going to your device's Bluetooth settings, "
             "and connecting to the controller.")}) {
        auto *pLabel = new CWrappingLabel(sText);
        pLabel->setProperty("type", "SetupOtherControllerText");
        pLayout->addWidget(pLabel);
    }
    pLayout->addStretch();
    SetState(k_EControllersPanelStatePairHelp);
    SetContent(pPage, nullptr);
}

// ---- actions and events ----------------------------------------------------------------------

void CPanelControllers::OnActionCancel()
{
    switch (m_eState) {
    case k_EControllersPanelStateList:
        if (m_pShellApp)
            m_pShellApp->Back();
        break;
    case k_EControllersPanelStatePairChoice:
        ShowControllerList();
        break;
    case k_EControllersPanelStatePairHelp:
        ShowPairChoice();
        break;
    case k_EControllersPanelStateTest:
        StopTest();
        break;
    case k_EControllersPanelStateMapping:
        if (m_pControllerManager)
            m_pControllerManager->IgnoreController(m_strControllerGUID.toUtf8().constData(),
                                                   m_strControllerName.toUtf8().constData());
        EndConfigure(false);
        break;
    case k_EControllersPanelStateNone:
        break;
    }
}

void CPanelControllers::OnActionHelp()
{
    ShowDialog(new CPanelDialog(this, tr("Tip:"),
                                tr("The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad "
                                   "that is compatible with your device."),
                                CPanelDialog::k_EButtonsOK, QString()));
}

void CPanelControllers::OnControllerEvent(SDL_Event *pEvent)
{
    if (m_eState == k_EControllersPanelStateTest) {
        HandleTestEvent(pEvent);
    } else if (m_eState == k_EControllersPanelStateMapping) {
        HandleMappingEvent(pEvent);
    } else if (pEvent->type == SDL_JOYDEVICEADDED || pEvent->type == SDL_JOYDEVICEREMOVED ||
               pEvent->type == SDL_CONTROLLERDEVICEADDED) {
        // SDL2 reports a gamepad's joystick first and the gamepad after it; the controller
        // manager opens the gamepad (and so counts it) only on the second event.
        OnControllerConfigurationChanged();
    }
}

void CPanelControllers::OnControllerConfigurationChanged()
{
    if (property("deleted").isValid())
        return;
    if (m_eState == k_EControllersPanelStateList)
        ShowControllerList();
    BConfigureUnmappedJoystick();
    int nCount = m_pControllerManager ? m_pControllerManager->GetControllerCount() : 0;
    bool bPairing = m_eState == k_EControllersPanelStatePairChoice || m_eState == k_EControllersPanelStatePairHelp;
    if (bPairing && nCount > m_nControllerCount)
        ShowControllerList();
    m_nControllerCount = nCount;
}

void CPanelControllers::OnResetMappings()
{
    if (m_pControllerManager)
        QFile::remove(m_pControllerManager->GetControllerMappingPath());
    QTimer::singleShot(0, this, &CPanelControllers::OnResetMappingsComplete);
}

void CPanelControllers::OnResetMappingsComplete()
{
    ResetControllers();
    ShowDialog(new CPanelDialog(this, tr("Controllers reset"), tr("Controller mappings have been reset to default."),
                                CPanelDialog::k_EButtonsOK, QString()));
}

void CPanelControllers::ResetControllers()
{
    if (!m_pControllerManager)
        return;
    m_pControllerManager->RemoveEventListener(this);
    m_pControllerManager->ResetGamepads();
    m_pControllerManager->AddEventListener(this);
}

void CPanelControllers::OnConfigureComplete()
{
    if (m_bOpenedForConfiguration && m_pShellApp)
        m_pShellApp->Back();
    else
        ShowControllerList();
}

void CPanelControllers::OnConfigureCompleteResetControllers()
{
    ResetControllers();
    OnConfigureComplete();
}

// ---- diagram ---------------------------------------------------------------------------------

QWidget *CPanelControllers::CreateControllerDiagram(QWidget *pParent)
{
    float flScale = m_pShellApp ? m_pShellApp->GetScale() : 1.0f;
    auto pixmap = [this](const char *pszName) {
        return m_pShellApp ? m_pShellApp->GetPixmap(QString::fromLatin1(pszName)) : QPixmap();
    };
    auto *pContainer = new QWidget(pParent);
    m_pFrontImage = new QLabel(pContainer);
    m_pFrontImage->setPixmap(pixmap(GetDiagramFrontPicture(m_bPlayStationLabels, m_bNintendoLayout)));
    m_pFrontImage->adjustSize();
    m_pFrontImage->move(0, 0);
    m_pBackImage = new QLabel(pContainer);
    m_pBackImage->setPixmap(pixmap("panelcontroller_map_back"));
    m_pBackImage->adjustSize();
    m_pBackImage->move(0, 0);
    m_pBackImage->hide();
    m_bFrontView = true;
    pContainer->setFixedSize(m_pFrontImage->size());

    for (int k = 0; k < k_nControllerElements; ++k) {
        DiagramHighlight_t h = GetDiagramHighlight(k, flScale);
        QPixmap image;
        if (h.m_pszImage) {
            image = pixmap(h.m_pszImage);
            if (h.m_nWidth != 0 && !image.isNull()) {
                qreal flRatio = image.devicePixelRatio();
                image = image.scaledToWidth(int(h.m_nWidth * flRatio), Qt::SmoothTransformation);
                image.setDevicePixelRatio(flRatio);
            }
        }
        auto *pLabel = new QLabel(h.m_bBackPicture ? m_pBackImage : m_pFrontImage);
        pLabel->setPixmap(image);
        pLabel->adjustSize();
        pLabel->move(h.m_nX, h.m_nY);
        pLabel->hide();
        m_rgHighlights[k] = pLabel;
    }
    return pContainer;
}

void CPanelControllers::ShowFrontView(bool bFront)
{
    if (m_bFrontView == bFront || !m_pFrontImage || !m_pBackImage)
        return;
    m_pFrontImage->setVisible(bFront);
    m_pBackImage->setVisible(!bFront);
    m_bFrontView = bFront;
}

void CPanelControllers::UpdateDiagramView()
{
    bool bPaddle = false;
    for (int k = k_nFirstPaddleElement; k <= k_nLastPaddleElement; ++k)
        bPaddle = bPaddle || (m_rgHighlights[k] && !m_rgHighlights[k]->isHidden());
    ShowFrontView(!bPaddle);
}

void CPanelControllers::ForgetPageWidgets()
{
    m_pScrollArea = nullptr;
    m_listControllers.clear();
    m_pTestButton = m_pSetupButton = nullptr;
    m_pFrontImage = m_pBackImage = nullptr;
    m_pBindingLabel = nullptr;
    for (QLabel *&pLabel : m_rgHighlights)
        pLabel = nullptr;
    m_bFrontView = true;
}

void CPanelControllers::SetHighlightVisible(int nElement, bool bVisible)
{
    if (QLabel *pLabel = Highlight(nElement))
        pLabel->setVisible(bVisible);
}

// ---- test view -------------------------------------------------------------------------------

void CPanelControllers::StartTest(SDL_JoystickID nID)
{
    SetButtons(k_EPanelButtonBack | k_EPanelButtonHelp);
    SetTitle(tr("Controller Settings"));
    m_pTestGamepad = KlOpenGamepad(nID);
    if (!m_pTestGamepad) {
        qWarning() << "Couldn't open game controller with ID" << nID;
        return;
    }
    m_nControllerID = nID;
    const char *pszName = SDL_GameControllerName(m_pTestGamepad);
    m_strControllerName = pszName ? QString::fromUtf8(pszName) : QString();
    if (m_pControllerManager) {
        m_bPlayStationLabels = m_pControllerManager->BUsesPlayStationLabels(nID);
        m_bNintendoLayout = m_pControllerManager->BHasNintendoLayout(nID);
        m_bReverseDiamondLayout = m_pControllerManager->BReverseDiamondButtonLayout(nID);
    }
    m_bCancelPressed = false;
    m_unTestButtonsDown = 0;
    if (m_pControllerManager)
        m_pControllerManager->SetConfiguringController(nID, true);
    SetDescription(tr("Test mapping for %1").arg(m_strControllerName));
    ForgetPageWidgets();

    auto *pPage = new QWidget;
    auto *pColumn = new CMarginlessVBoxLayout(pPage);
    auto *pRow = new CMarginlessHBoxLayout;
    pRow->addWidget(CreateControllerDiagram(pPage));
    pRow->addStretch();
    pColumn->addLayout(pRow);
    // The tested gamepad no longer moves through the shell, so the page names its way out: the
    // cancel button (east, or south on the reversed layout) by the label printed on it.
    const int nCancel = TestCancelButton();
    const char *pszLabel = GetFaceButtonLabelPrompt(KlGamepadButtonLabelForType(KlGetGamepadType(m_pTestGamepad), nCancel));
    auto *pHint = new QLabel(tr("Press %1 twice to end the test").arg(tr(pszLabel ? pszLabel : GetElementPrompt(nCancel, m_bPlayStationLabels))));
    pHint->setObjectName("TestExitHint");
    pHint->setProperty("type", "ControllerBindingPrompt");
    pColumn->addWidget(pHint);
    pColumn->addStretch();
    SetContent(pPage, nullptr);
    m_timerRumble.start(k_nRumbleIntervalMS);
    SetState(k_EControllersPanelStateTest);
}

int CPanelControllers::TestCancelButton() const { return m_bReverseDiamondLayout ? k_EKlGamepadButtonSouth : k_EKlGamepadButtonEast; }

void CPanelControllers::HandleTestEvent(SDL_Event *pEvent)
{
    switch (pEvent->type) {
    case SDL_CONTROLLERAXISMOTION: {
        if (pEvent->caxis.which != m_nControllerID)
            return;
        int nAxis = pEvent->caxis.axis, nValue = pEvent->caxis.value;
        if (nAxis <= SDL_CONTROLLER_AXIS_RIGHTY) {
            int nNeg = k_nFirstAxisElement + 2 * nAxis;
            SetHighlightVisible(nNeg, nValue < -k_nTestAxisThreshold);
            SetHighlightVisible(nNeg + 1, nValue > k_nTestAxisThreshold);
        } else if (nAxis <= SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            SetHighlightVisible(k_nLeftTriggerElement + (nAxis - SDL_CONTROLLER_AXIS_TRIGGERLEFT), nValue > k_nTestAxisThreshold);
        }
        return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        if (pEvent->cbutton.which != m_nControllerID)
            return;
        int nButton = pEvent->cbutton.button;
        bool bPressed = pEvent->type == SDL_CONTROLLERBUTTONDOWN;
        // SDL2 repeats gamepad events once its gamepad subsystem was restarted while joysticks
        // stayed open: a press of a button already held is not a new press.
        if (nButton >= 0 && nButton < 32) {
            Uint32 unBit = 1u << nButton;
            if (bPressed == ((m_unTestButtonsDown & unBit) != 0))
                return;
            m_unTestButtonsDown = bPressed ? (m_unTestButtonsDown | unBit) : (m_unTestButtonsDown & ~unBit);
        }
        if (nButton == TestCancelButton()) {
            if (bPressed) {
                if (m_bCancelPressed)
                    QTimer::singleShot(0, this, &CPanelControllers::OnButtonB);
                else
                    m_bCancelPressed = true;
            }
        } else {
            m_bCancelPressed = false;
            if (nButton >= k_nControllerElements)
                return;
        }
        SetHighlightVisible(nButton, bPressed);
        UpdateDiagramView();
        return;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        if (pEvent->cdevice.which == m_nControllerID)
            StopTest();
        return;
    default:
        return;
    }
}

void CPanelControllers::OnRumbleUpdate()
{
    if (!m_pTestGamepad)
        return;
    int nLeft = std::max<int>(0, SDL_GameControllerGetAxis(m_pTestGamepad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    int nRight = std::max<int>(0, SDL_GameControllerGetAxis(m_pTestGamepad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    SDL_GameControllerRumble(m_pTestGamepad, Uint16(2 * nLeft), Uint16(2 * nRight), k_nRumbleDurationMS);
}

void CPanelControllers::StopTest()
{
    if (m_pControllerManager && m_nControllerID >= 0)
        m_pControllerManager->SetConfiguringController(m_nControllerID, false);
    m_timerRumble.stop();
    if (m_pTestGamepad) {
        SDL_GameControllerRumble(m_pTestGamepad, 0, 0, 0);
        SDL_GameControllerClose(m_pTestGamepad);
    }
    m_pTestGamepad = nullptr;
    m_nControllerID = -1;
    m_strControllerName.clear();
    ShowControllerList();
}
