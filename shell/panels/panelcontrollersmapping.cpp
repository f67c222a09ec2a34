// The controllers panel's mapping wizard page: opening the joystick, feeding its raw events to
// the wizard's rules (controllermapping.h), stepping through the elements and saving the line.
#include "shell/panels/panelcontrollers.h"

#include "shell/controller/controllermanager.h"
#include "shell/controller/sdlgamepadcompat.h"
#include "shell/shellapplication.h"
#include "shell/widgets/focusgrid.h"

#include <QDateTime>
#include <QtDebug>

#include <cstdlib>

namespace {

constexpr int k_nAdvanceDelayMS = 30;
constexpr int k_nEndConfigureDelayMS = 1;

qint64 (*g_pfnPanelClock)() = nullptr;
qint64 NowMs() { return g_pfnPanelClock ? g_pfnPanelClock() : QDateTime::currentMSecsSinceEpoch(); }

// The GUID as text, optionally with the CRC bytes zeroed; the CRC through *punCRC.
QString GUIDText(SDL_JoystickGUID guid, bool bZeroCRC, unsigned *punCRC)
{
    Uint16 unVendor = 0, unProduct = 0, unVersion = 0, unCRC = 0;
    SDL_GetJoystickGUIDInfo(guid, &unVendor, &unProduct, &unVersion, &unCRC);
    if (punCRC)
        *punCRC = unCRC;
    if (bZeroCRC && unCRC != 0) {
        guid.data[2] = 0;
        guid.data[3] = 0;
    }
    char szGUID[33] = {};
    SDL_JoystickGetGUIDString(guid, szGUID, sizeof(szGUID));
    return QString::fromLatin1(szGUID);
}

} // namespace

void SetControllersPanelClockForTesting(qint64 (*pfnNowMs)()) { g_pfnPanelClock = pfnNowMs; }

void CPanelControllers::StartConfigure(SDL_JoystickID nID)
{
    SetButtons(k_EPanelButtonBack | k_EPanelButtonHelp);
    SetTitle(tr("Controller Settings"));
    m_pConfigureJoystick = KlOpenJoystick(nID);
    if (!m_pConfigureJoystick) {
        qWarning() << "Couldn't open joystick with ID" << nID;
        return;
    }
    m_nControllerID = nID;
    m_nConfigureStartTime = NowMs();
    if (KlIsGamepad(nID)) {
        m_strControllerName = QString::fromStdString(KlGetGamepadNameForID(nID));
    } else {
        const char *pszName = SDL_JoystickName(m_pConfigureJoystick);
        m_strControllerName = pszName ? QString::fromUtf8(pszName) : QString();
    }
    if (m_pControllerManager) {
        m_bPlayStationLabels = m_pControllerManager->BUsesPlayStationLabels(nID);
        m_bNintendoLayout = m_pControllerManager->BHasNintendoLayout(nID);
        m_bReverseDiamondLayout = m_pControllerManager->BReverseDiamondButtonLayout(nID);
    }
    m_strControllerGUID = GUIDText(SDL_JoystickGetGUID(m_pConfigureJoystick), false, nullptr);
    qDebug() << "Configuring mapping for joystick" << m_strControllerName
             << QString::asprintf("0x%.4x/0x%.4x", KlGetJoystickVendorForID(nID), KlGetJoystickProductForID(nID))
             << "with" << SDL_JoystickNumButtons(m_pConfigureJoystick) << "buttons and"
             << SDL_JoystickNumAxes(m_pConfigureJoystick) << "axes";
    m_wizard.Start(SDL_JoystickNumAxes(m_pConfigureJoystick), m_bNintendoLayout, m_bReverseDiamondLayout);
    if (m_pControllerManager)
        m_pControllerManager->SetConfiguringController(nID, true);
    SetDescription(tr("Setup mapping for %1").arg(m_strControllerName));
    ForgetPageWidgets();

    auto *pPage = new QWidget;
    auto *pOuter = new CMarginlessVBoxLayout(pPage);
    auto *pColumn = new CMarginlessVBoxLayout;
    auto *pRow = new CMarginlessHBoxLayout;
    pRow->addWidget(CreateControllerDiagram(pPage));
    pRow->addStretch();
    pColumn->addLayout(pRow);
    m_pBindingLabel = new QLabel;
    m_pBindingLabel->setObjectName("BindingPrompt");
    m_pBindingLabel->setProperty("type", "ControllerBindingPrompt");
    pColumn->addWidget(m_pBindingLabel);
    pColumn->addStretch();
    pOuter->addLayout(pColumn);
    pOuter->addStretch();

    auto *pButtons = new QWidget;
    auto *pButtonRow = new CMarginlessHBoxLayout(pButtons);
    auto *pSkip = new CPushButton(tr("Skip"));
    auto *pBack = new CPushButton(tr("Back"));
    auto *pRestart = new CPushButton(tr("Restart"));
    pSkip->setObjectName("SkipBinding");
    pBack->setObjectName("PrevBinding");
    pRestart->setObjectName("RestartBinding");
    for (CPushButton *pButton : {pSkip, pBack, pRestart}) {
        pButton->setProperty("type", "PanelBottomButton");
        pButtonRow->addWidget(pButton);
    }
    pButtonRow->addStretch();
    connect(pSkip, &QAbstractButton::clicked, this, &CPanelControllers::OnNextBinding);
    connect(pBack, &QAbstractButton::clicked, this, &CPanelControllers::OnPrevBinding);
    connect(pRestart, &QAbstractButton::clicked, this, &CPanelControllers::OnRestartBinding);
    pOuter->addWidget(new CWidgetPackLeft(pButtons));

    auto *pGrid = new CFocusGrid;
    pGrid->AddRow(QList<QWidget *>{pSkip, pBack, pRestart});
    SetState(k_EControllersPanelStateMapping);
    SetContent(pPage, pGrid);
    SetSelection(pSkip);
    UpdateBindingPrompt();
}

void CPanelControllers::UpdateBindingPrompt()
{
    int e = m_wizard.CurrentElement();
    SetHighlightVisible(GetWizardHighlightElement(e, m_bNintendoLayout), true);
    QString sPrompt = tr(GetElementPrompt(e, m_bPlayStationLabels));
    qDebug() << "Currently binding:" << sPrompt;
    if (m_pBindingLabel)
        m_pBindingLabel->setText(tr("Currently binding: %1").arg(sPrompt));
}

void CPanelControllers::GoToBinding(int iStep)
{
    if (iStep < 0)
        return;
    if (iStep >= k_nBindingSteps) {
        EndConfigure(true);
        return;
    }
    SetHighlightVisible(GetWizardHighlightElement(m_wizard.CurrentElement(), m_bNintendoLayout), false);
    m_wizard.GoToStep(iStep);
    int e = m_wizard.CurrentElement();
    ShowFrontView(!(e >= k_nFirstPaddleElement && e <= k_nLastPaddleElement));
    UpdateBindingPrompt();
}

void CPanelControllers::OnNextBinding()
{
    if (m_eState == k_EControllersPanelStateMapping && m_pConfigureJoystick)
        GoToBinding(m_wizard.CurrentStep() + 1);
}

void CPanelControllers::OnPrevBinding()
{
    if (m_eState == k_EControllersPanelStateMapping && m_pConfigureJoystick)
        GoToBinding(m_wizard.CurrentStep() - 1);
}

void CPanelControllers::OnRestartBinding()
{
    if (m_eState != k_EControllersPanelStateMapping || !m_pConfigureJoystick)
        return;
    m_wizard.ClearBindings();
    GoToBinding(0);
}

void CPanelControllers::OnAdvanceBinding()
{
    if (m_wizard.BCommitted())
        OnNextBinding();
}

void CPanelControllers::HandleWizardOffer(EWizardOffer eOffer)
{
    switch (eOffer) {
    case k_EWizardOfferNext:
        OnNextBinding();
        break;
    case k_EWizardOfferPrev:
        OnPrevBinding();
        break;
    case k_EWizardOfferRestart:
        OnRestartBinding();
        break;
    case k_EWizardOfferStoredAdvance:
        QTimer::singleShot(k_nAdvanceDelayMS, this, &CPanelControllers::OnAdvanceBinding);
        break;
    default:
        break;
    }
}

void CPanelControllers::OfferToWizard(const ControllerBinding_t &b)
{
    EWizardOffer eOffer = m_wizard.OfferBinding(b);
    LogWizardOffer(b, eOffer);
    HandleWizardOffer(eOffer);
}

void CPanelControllers::LogWizardOffer(const ControllerBinding_t &b, EWizardOffer eOffer)
{
    // Input that steered the wizard (or matched another element) was never a binding.
    if (eOffer != k_EWizardOfferStored && eOffer != k_EWizardOfferStoredAdvance && eOffer != k_EWizardOfferKept)
        return;
    switch (b.m_eType) {
    case k_EControllerBindingButton:
        qDebug() << "Configuring button binding for button" << b.m_nIndex;
        break;
    case k_EControllerBindingHat:
        qDebug() << "Configuring hat binding for hat" << b.m_nIndex << b.m_nValue;
        break;
    case k_EControllerBindingAxis:
        qDebug() << "Configuring axis binding for axis" << b.m_nIndex << b.m_nValue << "/" << b.m_nValueEnd << "committed ="
                 << (b.m_bCommitted ? "true" : "false");
        break;
    default:
        break;
    }
    if (eOffer == k_EWizardOfferKept)
        qDebug() << "Ignoring binding, existing binding is sufficient";
}

void CPanelControllers::HandleMappingEvent(SDL_Event *pEvent)
{
    if (!m_pConfigureJoystick)
        return;
    switch (pEvent->type) {
    case SDL_JOYAXISMOTION: {
        if (pEvent->jaxis.which != m_nControllerID)
            return;
        int nAxis = pEvent->jaxis.axis;
        Sint16 nInitial = 0;
        bool bHasInitial = false;
        if (!m_wizard.BAxisHasRest(nAxis))
            bHasInitial = SDL_JoystickGetAxisInitialState(m_pConfigureJoystick, nAxis, &nInitial) == SDL_TRUE;
        AxisEventSeen_t seen;
        EWizardOffer eOffer = m_wizard.OnAxisMotion(nAxis, pEvent->jaxis.value, bHasInitial, nInitial, &seen);
        const AxisMotion_t *pMotion = m_wizard.Axis(nAxis);
        if (pMotion && seen.m_bPassed) {
            int nValue = pEvent->jaxis.value;
            qDebug() << "AXIS" << nAxis << "start" << pMotion->m_nRestValue << "nValue" << nValue << "nCurrentDistance"
                     << std::abs(nValue - pMotion->m_nRestValue) << "nFarthestDistance"
                     << std::abs(pMotion->m_nPeakValue - pMotion->m_nRestValue);
        }
        if (seen.m_offered.m_eType != k_EControllerBindingNone)
            LogWizardOffer(seen.m_offered, eOffer);
        HandleWizardOffer(eOffer);
        return;
    }
    case SDL_JOYHATMOTION:
        if (pEvent->jhat.which != m_nControllerID || pEvent->jhat.value == SDL_HAT_CENTERED)
            return;
        qDebug() << "HAT" << pEvent->jhat.hat << pEvent->jhat.value;
        OfferToWizard(MakeHatBinding(pEvent->jhat.hat, pEvent->jhat.value));
        return;
    case SDL_JOYBUTTONUP:
        if (pEvent->jbutton.which != m_nControllerID || NowMs() - m_nConfigureStartTime < k_nButtonGraceMs)
            return;
        qDebug() << "BUTTON" << pEvent->jbutton.button;
        OfferToWizard(MakeButtonBinding(pEvent->jbutton.button));
        return;
    case SDL_JOYDEVICEREMOVED:
        if (pEvent->jdevice.which == m_nControllerID)
            EndConfigure(false);
        return;
    default:
        return;
    }
}

std::string CPanelControllers::ComposeMapping() const
{
    MappingLineInput_t input;
    unsigned unCRC = 0;
    if (m_pConfigureJoystick)
        input.m_sGUID = GUIDText(SDL_JoystickGetGUID(m_pConfigureJoystick), true, &unCRC).toStdString();
    input.m_unCRC = unCRC;
    input.m_sName = m_strControllerName.toStdString();
    input.m_sPlatform = SDL_GetPlatform();
    input.m_bNintendoLayout = m_bNintendoLayout;
    input.m_pBindings = m_wizard.Bindings();
    return ComposeMappingLine(input);
}

void CPanelControllers::SaveMapping()
{
    std::string sLine = ComposeMapping();
    qDebug() << "Binding successful, saving binding:" << QString::fromStdString(sLine);
    if (!m_pControllerManager)
        return;
    std::string sError;
    if (!BSaveMappingLine(m_pControllerManager->GetControllerMappingPath().toStdString(), sLine, &sError))
        qWarning() << QString::fromStdString(sError);
}

void CPanelControllers::EndConfigure(bool bSave)
{
    if (bSave) {
        SaveMapping();
        if (m_pControllerManager)
            m_pControllerManager->UnignoreController(m_strControllerGUID.toUtf8().constData());
    }
    if (m_pConfigureJoystick)
        SDL_JoystickClose(m_pConfigureJoystick);
    m_pConfigureJoystick = nullptr;
    if (m_pControllerManager && m_nControllerID >= 0)
        m_pControllerManager->SetConfiguringController(m_nControllerID, false);
    m_nControllerID = -1;
    m_strControllerName.clear();
    m_strControllerGUID.clear();
    m_wizard.Start(0, false, false);
    if (bSave)
        QTimer::singleShot(k_nEndConfigureDelayMS, this, &CPanelControllers::OnConfigureCompleteResetControllers);
    else
        QTimer::singleShot(k_nEndConfigureDelayMS, this, &CPanelControllers::OnConfigureComplete);
}
