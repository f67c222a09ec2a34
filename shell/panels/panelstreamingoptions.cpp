// The streaming settings page: one row per option, its values, initial value and the handler
// that stores a change, the free-value edits, and the resolution list.
#include "shell/panels/panelstreaming.h"

#include "shell/panels/panelscroll.h"

#include "shell/shellapplication.h"
#include "shell/shellsettingsstore.h"
#include "shell/shellsystem.h"
#include "shell/soundmanager.h"
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/settingsoptionwidget.h"
#include "streaming/client/session/istreamdecoder.h"

#include <QApplication>
#include <QGridLayout>
#include <QIntValidator>
#include <QValidator>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>

#include <SDL.h>

#include <cmath>
#include <cstdio>

namespace {

using OptionList_t = QList<std::pair<QString, QString>>;

constexpr int k_nMaxResolution = 32000;
constexpr int k_nAutomaticHeightBound = 1080;
constexpr int k_nMicrophoneLevelMax = 100;

struct StandardResolution_t {
    int m_nWidth, m_nHeight;
    const char *m_pszText;
};
const StandardResolution_t k_rgResolutions[] = {
    {7680, 4320, QT_TRANSLATE_NOOP("CPanelStreaming", "7680x4320 (8K)")},
    {3840, 2160, QT_TRANSLATE_NOOP("CPanelStreaming", "3840x2160 (4K)")},
    {2560, 1440, QT_TRANSLATE_NOOP("CPanelStreaming", "2560x1440 (1440p)")},
    {1920, 1080, QT_TRANSLATE_NOOP("CPanelStreaming", "1920x1080 (1080p)")},
    {1600, 900, QT_TRANSLATE_NOOP("CPanelStreaming", "1600x900 (900p)")},
    {1280, 720, QT_TRANSLATE_NOOP("CPanelStreaming", "1280x720 (720p)")},
    {852, 480, QT_TRANSLATE_NOOP("CPanelStreaming", "852x480 (480p)")},
};

bool BOn(const QString &sValue) { return sValue.toUInt() != 0; }
QString Bool(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
QString Size(int nW, int nH) { return QStringLiteral("%1x%2").arg(nW).arg(nH); }

// The display's own size entry, added once in its place among the standard sizes.
struct DisplayEntry_t {
    int m_nDisplayW, m_nDisplayH, m_nNativeW, m_nNativeH;
    bool m_bAdded = false;
    void Offer(int nW, int nH, std::vector<std::pair<QString, QString>> &vec)
    {
        if (m_bAdded)
            return;
        int dW = 0, dH = 0;
        FitResolution(m_nDisplayW, m_nDisplayH, m_nNativeW, m_nNativeH, &dW, &dH);
        if (dW < nW && dH < nH)
            return;
        m_bAdded = true;
        if (dW != nW || dH != nH)
            vec.emplace_back(Size(dW, dH), Size(dW, dH));
    }
};

} // namespace

void FitResolution(int nDisplayW, int nDisplayH, int nMaxW, int nMaxH, int *pnW, int *pnH)
{
    int nW = nDisplayW, nH = nDisplayH;
    if (nW > 0 && nH > 0) {
        if (nMaxH > 0 && nMaxH < nH) {
            nW = int(int64_t(nW) * nMaxH / nH);
            nH = nMaxH;
        }
        if (nMaxW > 0 && nMaxW < nW) {
            nH = int(int64_t(nH) * nMaxW / nW);
            nW = nMaxW;
        }
    }
    *pnW = nW;
    *pnH = nH;
}

std::vector<std::pair<QString, QString>> BuildResolutionOptions(int nDisplayW, int nDisplayH, int nNativeW, int nNativeH)
{
    std::vector<std::pair<QString, QString>> vec;
    DisplayEntry_t display{nDisplayW, nDisplayH, nNativeW, nNativeH};
    for (const StandardResolution_t &res : k_rgResolutions) {
        display.Offer(res.m_nWidth, res.m_nHeight, vec);
        if (nNativeH == 0 || nNativeH >= res.m_nHeight)
            vec.emplace_back(Size(res.m_nWidth, res.m_nHeight),
                             QCoreApplication::translate("CPanelStreaming", res.m_pszText));
    }
    display.Offer(0, 0, vec);
    return vec;
}

bool BIsHEVCDecodingAvailable()
{
    return BStandaloneDecoderSupportsVideoCodec(k_EStreamVideoCodecHEVC) || BAVCodecSupportsVideoCodec(k_EStreamVideoCodecHEVC);
}

bool BIsAV1DecodingAvailable()
{
    return BStandaloneDecoderSupportsVideoCodec(k_EStreamVideoCodecAV1) || BAVCodecSupportsVideoCodec(k_EStreamVideoCodecAV1);
}

// ---- resolution ------------------------------------------------------------------------------

void CPanelStreaming::FitDisplayResolution(int nMaxW, int nMaxH, int *pnW, int *pnH) const
{
    CShellSystem *pSystem = m_pShellApp ? m_pShellApp->GetShellSystem() : nullptr;
    int nW = 3840, nH = 2160;
    if (!pSystem || !pSystem->BIs4KCapable()) {
        float flRatio = qApp ? float(qApp->devicePixelRatio()) : 1.0f;
        nW = m_pShellApp ? int(roundf(float(m_pShellApp->GetScreenWidth()) * flRatio)) : 0;
        nH = m_pShellApp ? int(roundf(float(m_pShellApp->GetScreenHeight()) * flRatio)) : 0;
    }
    FitResolution(nW, nH, nMaxW, nMaxH, pnW, pnH);
}

void CPanelStreaming::GetAutomaticResolution(int *pnW, int *pnH) const
{
    int nMaxW = k_nMaxResolution, nMaxH = k_nAutomaticHeightBound;
    if (m_Config.has_quality_limit()) {
        nMaxW = int(m_Config.quality_limit().mode().width());
        nMaxH = int(m_Config.quality_limit().mode().height());
        if (nMaxW <= 0 || nMaxW > k_nMaxResolution)
            nMaxW = k_nMaxResolution;
        if (nMaxH <= 0 || nMaxH > k_nMaxResolution)
            nMaxH = k_nMaxResolution;
    }
    FitDisplayResolution(nMaxW, nMaxH, pnW, pnH);
}

void CPanelStreaming::OnWindowResized()
{
    if (!m_pResolutionOption)
        return;
    int nW = 0, nH = 0;
    GetAutomaticResolution(&nW, &nH);
    if (m_Config.windowed() && m_pShellApp) {
        float flRatio = qApp ? float(qApp->devicePixelRatio()) : 1.0f;
        int nWinW = int(roundf(float(m_pShellApp->GetWindowWidth()) * flRatio));
        int nWinH = int(roundf(float(m_pShellApp->GetWindowHeight()) * flRatio));
        if (nWinH > 0) {
            nH = std::min(nH, nWinH);
            nW = int(roundf(float(nH) * (float(nWinW) / float(nWinH))));
        }
    }
    m_pResolutionOption->SetOptionText("0x0", tr("Automatic (%1x%2)").arg(nW).arg(nH));
}

// ---- page ------------------------------------------------------------------------------------

QLineEdit *CPanelStreaming::MakeNumericEdit(const char *pszName)
{
    auto *pEdit = new QLineEdit;
    pEdit->setObjectName(pszName);
    pEdit->setProperty("type", "numeric");
    pEdit->setAlignment(Qt::AlignCenter);
    // Shown while the value is automatic and the edit therefore empty.
    pEdit->setPlaceholderText(tr("Auto"));
    return pEdit;
}

CSettingsOptionWidget *CPanelStreaming::AddRow(QGridLayout *pGrid, CFocusGrid *pFocus, const QString &sLabel,
                                               const OptionList_t &vecOptions, const QString &sValue,
                                               void (CPanelStreaming::*pfnHandler)(const QString &, const QString &))
{
    int nRow = pGrid->rowCount();
    auto *pLabel = new CSettingsOptionLabel(sLabel);
    auto *pOption = new CSettingsOptionWidget(QString());
    pOption->setObjectName("Option" + sLabel);
    for (const auto &option : vecOptions)
        pOption->AddOption(option.first, option.second);
    pOption->SetValue(sValue);
    connect(pOption, &CSettingsOptionWidget::valueChanged, this, pfnHandler);
    pGrid->addWidget(pLabel, nRow, 0);
    pGrid->addWidget(pOption, nRow, 1);
    pFocus->AddRow(pOption);
    return pOption;
}

CSettingsOptionWidget *CPanelStreaming::Option(const QString &sLabel) const
{
    // The focus grid holds the rows of the page shown (a replaced page's widgets may linger).
    for (int iRow = 0; FocusGrid() && iRow < FocusGrid()->RowCount(); ++iRow)
        for (QWidget *pWidget : FocusGrid()->Row(iRow))
            if (pWidget->objectName() == "Option" + sLabel)
                return qobject_cast<CSettingsOptionWidget *>(pWidget);
    return nullptr;
}

// Two icons in a left-packed row: the first shown while the stream is on, the second while off.
static QWidget *StateIcons(const char *pszEnabled, const char *pszDisabled, CImageLabel **ppOn, CImageLabel **ppOff)
{
    *ppOn = new CImageLabel;
    (*ppOn)->setProperty("type", pszEnabled);
    *ppOff = new CImageLabel;
    (*ppOff)->setProperty("type", pszDisabled);
    return new CWidgetPackLeft(*ppOn, *ppOff);
}

void CPanelStreaming::UpdateStreamIcons()
{
    struct Pair_t {
        CImageLabel *pOn, *pOff;
        bool bOn;
    } rg[] = {{m_pVideoEnabledIcon, m_pVideoDisabledIcon, m_Config.enable_video_streaming()},
              {m_pAudioEnabledIcon, m_pAudioDisabledIcon, m_Config.enable_audio_streaming()},
              {m_pMicrophoneEnabledIcon, m_pMicrophoneDisabledIcon, m_Config.enable_microphone_streaming()},
              {m_pInputEnabledIcon, m_pInputDisabledIcon, m_Config.enable_input_streaming()}};
    for (const Pair_t &p : rg) {
        if (p.pOn)
            p.pOn->setVisible(p.bOn);
        if (p.pOff)
            p.pOff->setVisible(!p.bOn);
    }
}

void CPanelStreaming::SetupSettingsPage()
{
    SetButtons(k_EPanelButtonBack | k_EPanelButtonHelp);
    SetTitle(tr("Streaming Settings"));

    auto *pTable = new QWidget;
    auto *pGrid = new QGridLayout(pTable);
    pGrid->setContentsMargins(0, 0, 0, 0);
    auto *pFocus = new CFocusGrid;
    CSettingsOptionWidget *pVideo = AddStreamRows(pGrid, pFocus);
    AddShellRows(pGrid, pFocus);
    AddLimitRows(pGrid, pFocus);
    AddAdvancedRows(pGrid, pFocus);

    UpdateStreamIcons();
    UpdateBitrateDisplay();
    UpdateFramerateDisplay();
    UpdateResolutionDisplay();

    auto *pInner = new QWidget;
    auto *pInnerLayout = new CMarginlessVBoxLayout(pInner);
    pInnerLayout->addWidget(new CWidgetPackTop(pTable));
    m_pScrollArea = MakeDragScrollArea(pInner);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    // Packed left, the area would get a scroll area's small default width and cut the rows.
    m_pScrollArea->setMinimumWidth(pInner->sizeHint().width());
    auto *pContent = new QWidget;
    auto *pLayout = new CMarginlessVBoxLayout(pContent);
    pLayout->addWidget(new CWidgetPackLeft(m_pScrollArea));
    SetContent(pContent, pFocus);
    SetSelection(pVideo);
    if (m_pShellApp)
        connect(m_pShellApp, &CShellApplication::windowResized, this, &CPanelStreaming::OnWindowResized, Qt::UniqueConnection);
    m_bWindowedAtSetup = m_Config.windowed();
}

// Video (its quality), audio (its speakers), microphone with its level meter, input; each with its
// on and off icons. Returns the video row, selected first.
CSettingsOptionWidget * CPanelStreaming::AddStreamRows(QGridLayout *pGrid, CFocusGrid *pFocus)
{
    CShellSystem *pSystem = m_pShellApp ? m_pShellApp->GetShellSystem() : nullptr;
    const OptionList_t onOff = {{"0", tr("Disabled")}, {"1", tr("Enabled")}};
    CSettingsOptionWidget *pVideo =
        AddRow(pGrid, pFocus, tr("Video"), {{"0", tr("Disabled")}, {"1", tr("Fast")}, {"2", tr("Balanced")}, {"3", tr("Beautiful")}},
               m_Config.enable_video_streaming() ? QString::number(int(m_Config.quality())) : "0", &CPanelStreaming::OnVideoStreamingChanged);
    pGrid->addWidget(StateIcons("MainPanelVideoEnabled", "MainPanelVideoDisabled", &m_pVideoEnabledIcon, &m_pVideoDisabledIcon),
                     pGrid->rowCount() - 1, 2);

    int nChannels = pSystem ? pSystem->GetSpeakerChannelCount() : 2;
    AddRow(pGrid, pFocus, tr("Audio"),
           {{"0", tr("Disabled")}, {"2", tr("Stereo")}, {"4", tr("Quadraphonic (2 front, 2 rear)")}, {"6", tr("5.1 Surround")}, {"8", tr("7.1 Surround")}},
           m_Config.enable_audio_streaming() ? QString::number(nChannels) : "0", &CPanelStreaming::OnAudioStreamingChanged);
    pGrid->addWidget(StateIcons("MainPanelAudioEnabled", "MainPanelAudioDisabled", &m_pAudioEnabledIcon, &m_pAudioDisabledIcon),
                     pGrid->rowCount() - 1, 2);

    m_pMicrophoneOption = AddRow(pGrid, pFocus, tr("Microphone"), onOff, Bool(m_Config.enable_microphone_streaming()),
                                 &CPanelStreaming::OnMicrophoneStreamingChanged);
    int nMicRow = pGrid->rowCount() - 1;
    pGrid->addWidget(StateIcons("MainPanelMicrophoneEnabled", "MainPanelMicrophoneDisabled", &m_pMicrophoneEnabledIcon,
                                &m_pMicrophoneDisabledIcon), nMicRow, 2);
    m_pMicrophoneLevel = new QSlider(Qt::Horizontal);
    m_pMicrophoneLevel->setRange(0, k_nMicrophoneLevelMax);
    m_pMicrophoneLevel->setSingleStep(1);
    m_pMicrophoneLevel->setValue(0);
    m_pMicrophoneLevel->setFocusPolicy(Qt::NoFocus);
    // Shown only once it is in the page: a parentless widget made visible opens a window of its
    // own, which took the activation and so the keyboard from the shell's window.
    pGrid->addWidget(m_pMicrophoneLevel, nMicRow, 3);
    m_pMicrophoneLevel->setVisible(m_Config.enable_microphone_streaming());

    AddRow(pGrid, pFocus, tr("Input"), onOff, Bool(m_Config.enable_input_streaming()), &CPanelStreaming::OnInputStreamingChanged);
    pGrid->addWidget(StateIcons("MainPanelInputEnabled", "MainPanelInputDisabled", &m_pInputEnabledIcon, &m_pInputDisabledIcon),
                     pGrid->rowCount() - 1, 2);
    return pVideo;
}

// Window mode (where the device has windows), game shortcuts and the launch mode.
void CPanelStreaming::AddShellRows(QGridLayout *pGrid, CFocusGrid *pFocus)
{
    CShellSystem *pSystem = m_pShellApp ? m_pShellApp->GetShellSystem() : nullptr;
    const OptionList_t onOff = {{"0", tr("Disabled")}, {"1", tr("Enabled")}};
    if (pSystem && pSystem->BSupportsWindowedMode())
        AddRow(pGrid, pFocus, tr("Window Mode"), {{"0", tr("Fullscreen")}, {"1", tr("Windowed")}}, Bool(m_Config.windowed()),
               &CPanelStreaming::OnWindowedChanged);

    AddRow(pGrid, pFocus, tr("Game Shortcuts"), onOff, GetShellSetting(k_EShellSettingShowQuickLaunch).toString(),
           &CPanelStreaming::OnShowQuickLaunchChanged);
    unsigned unInterface = GetShellSetting(k_EShellSettingStreamInterface).toUInt();
    AddRow(pGrid, pFocus, tr("Launch Mode"), {{"2", tr("Lounge View")}, {"3", tr("Desktop")}},
           QString::number(unInterface < 2 ? 2u : unInterface), &CPanelStreaming::OnStreamInterfaceChanged);
}

// The bandwidth, frame-rate and resolution limits, each with its free-value edit.
void CPanelStreaming::AddLimitRows(QGridLayout *pGrid, CFocusGrid *pFocus)
{
    CShellSystem *pSystem = m_pShellApp ? m_pShellApp->GetShellSystem() : nullptr;
    m_pBitrateOption = AddRow(pGrid, pFocus, tr("Bandwidth Limit"),
                              {{"-1", tr("Automatic (recommended)")}, {"3000", tr("3 MBit/s")}, {"5000", tr("5 MBit/s")},
                               {"10000", tr("10 MBit/s")}, {"15000", tr("15 MBit/s")}, {"20000", tr("20 MBit/s")},
                               {"25000", tr("25 MBit/s")}, {"30000", tr("30 MBit/s")}, {"40000", tr("40 MBit/s")},
                               {"50000", tr("50 MBit/s")}, {"75000", tr("75 MBit/s")}, {"100000", tr("100 MBit/s")},
                               {"0", tr("Unlimited")}},
                              QString::number(m_Config.desired_bitrate_kbps()), &CPanelStreaming::OnBitrateChanged);
    m_pBitrateEdit = MakeNumericEdit("BitrateEdit");
    m_pBitrateEdit->setValidator(new QIntValidator(-1, 2147483647, m_pBitrateEdit));
    connect(m_pBitrateEdit, &QLineEdit::editingFinished, this, qOverload<>(&CPanelStreaming::OnBitrateChanged));
    pGrid->addWidget(m_pBitrateEdit, pGrid->rowCount() - 1, 2);

    m_pFramerateOption = AddRow(pGrid, pFocus, tr("Framerate Limit"),
                                {{"0", tr("Automatic (recommended)")}, {"3000", tr("30 FPS")}, {"5000", tr("50 FPS")},
                                 {"5994", tr("59.94 FPS")}, {"6000", tr("60 FPS")}, {"9000", tr("90 FPS")},
                                 {"12000", tr("120 FPS")}, {"14400", tr("144 FPS")}, {"24000", tr("240 FPS")}},
                                QString::number(m_Config.desired_framerate_numerator()), &CPanelStreaming::OnFramerateChanged);
    m_pFramerateEdit = MakeNumericEdit("FramerateEdit");
    auto *pFramerateValidator = new QDoubleValidator(0, 2147483647, 2, m_pFramerateEdit);
    pFramerateValidator->setLocale(QLocale::c());
    m_pFramerateEdit->setValidator(pFramerateValidator);
    connect(m_pFramerateEdit, &QLineEdit::editingFinished, this, qOverload<>(&CPanelStreaming::OnFramerateChanged));
    pGrid->addWidget(m_pFramerateEdit, pGrid->rowCount() - 1, 2);

    // Resolution Limit: the automatic entry, then the list built once per page.
    OptionList_t vecResolutions = {{"0x0", QString()}};
    int nNativeW = 0, nNativeH = 0;
    bool bHEVC = m_Config.enable_video_hevc() && BIsHEVCDecodingAvailable();
    if (pSystem)
        pSystem->BGetNativeResolution(nNativeW, nNativeH, bHEVC ? k_EStreamVideoCodecHEVC : k_EStreamVideoCodecH264);
    int nDisplayW = 0, nDisplayH = 0;
    FitDisplayResolution(0, 0, &nDisplayW, &nDisplayH);
    for (const auto &option : BuildResolutionOptions(nDisplayW, nDisplayH, nNativeW, nNativeH))
        vecResolutions.append(option);
    m_pResolutionOption = AddRow(pGrid, pFocus, tr("Resolution Limit"), vecResolutions,
                                 Size(int(m_Config.desired_resolution_x()), int(m_Config.desired_resolution_y())),
                                 &CPanelStreaming::OnResolutionChanged);
    int nResRow = pGrid->rowCount() - 1;
    m_pResolutionXEdit = MakeNumericEdit("ResolutionXEdit");
    m_pResolutionYEdit = MakeNumericEdit("ResolutionYEdit");
    for (QLineEdit *pEdit : {m_pResolutionXEdit, m_pResolutionYEdit})
        pEdit->setValidator(new QIntValidator(0, k_nMaxResolution, pEdit));
    connect(m_pResolutionXEdit, &QLineEdit::editingFinished, this, &CPanelStreaming::OnResolutionXChanged);
    connect(m_pResolutionYEdit, &QLineEdit::editingFinished, this, &CPanelStreaming::OnResolutionYChanged);
    pGrid->addWidget(m_pResolutionXEdit, nResRow, 2);
    pGrid->addWidget(new QLabel("x"), nResRow, 3);
    pGrid->addWidget(m_pResolutionYEdit, nResRow, 4);
    OnWindowResized();
}

// The overlay, decoding, networking, audio-buffer and direct-connection rows.
void CPanelStreaming::AddAdvancedRows(QGridLayout *pGrid, CFocusGrid *pFocus)
{
    CShellSystem *pSystem = m_pShellApp ? m_pShellApp->GetShellSystem() : nullptr;
    const OptionList_t onOff = {{"0", tr("Disabled")}, {"1", tr("Enabled")}};
    AddRow(pGrid, pFocus, tr("Performance Overlay"), {{"0", tr("Disabled")}, {"1", tr("Show Icons")}, {"3", tr("Show Details")}},
           QString::number(2 * int(m_Config.enable_performance_overlay()) + int(m_Config.enable_performance_icons())),
           &CPanelStreaming::OnDebugChanged);
    QString sHotkey = QString::fromStdString(m_Config.controller_overlay_hotkey());
    AddRow(pGrid, pFocus, tr("Controller Overlay"),
           {{"auto", tr("Default Button")}, {"start", tr("Start Button")}, {"back", tr("Back Button")},
            {"guide", tr("Guide Button")}, {"y", tr("Y Button")}, {"none", tr("Disabled")}},
           sHotkey.isEmpty() ? "auto" : sHotkey, &CPanelStreaming::OnControllerOverlayChanged);
    AddRow(pGrid, pFocus, tr("Hardware Decoding"), onOff, Bool(m_Config.enable_hardware_decoding()),
           &CPanelStreaming::OnHardwareDecodingChanged);
    const OptionList_t notAvailable = {{"0", tr("Not available")}};
    bool bHEVCAvailable = BIsHEVCDecodingAvailable(), bAV1Available = BIsAV1DecodingAvailable();
    AddRow(pGrid, pFocus, tr("HEVC Video"), bHEVCAvailable ? onOff : notAvailable,
           bHEVCAvailable ? Bool(m_Config.enable_video_hevc()) : "0", &CPanelStreaming::OnHEVCChanged)
        ->setEnabled(bHEVCAvailable);
    AddRow(pGrid, pFocus, tr("AV1 Video"), bAV1Available ? onOff : notAvailable,
           bAV1Available ? Bool(m_Config.enable_video_av1()) : "0", &CPanelStreaming::OnAV1Changed)
        ->setEnabled(bAV1Available);
    AddRow(pGrid, pFocus, tr("Low Latency Networking"), onOff, Bool(m_Config.enable_unreliable_fec()),
           &CPanelStreaming::OnUnreliableFECChanged);
    AddRow(pGrid, pFocus, tr("Audio Buffer Size"),
           {{"-1", tr("Unspecified")}, {"0", tr("Automatic (20 ms)")}, {"480", tr("10 ms")}, {"960", tr("20 ms")},
            {"1440", tr("30 ms")}, {"1920", tr("40 ms")}},
           GetShellSetting(k_EShellSettingAudioBufferSize).toString(), &CPanelStreaming::OnAudioBufferSizeChanged);
    AddRow(pGrid, pFocus, tr("Uncompressed Audio"), onOff, Bool(m_Config.enable_audio_uncompressed()),
           &CPanelStreaming::OnUncompressedAudioChanged);
    OptionList_t vecScopes = {{"k_EStreamP2PScopeAutomatic", tr("Automatic (enabled)")},
                              {"k_EStreamP2PScopeDisabled", tr("Disabled")}};
    if (pSystem && pSystem->BIsTV()) {
        vecScopes.append({"k_EStreamP2PScopeOnlyMe", tr("Enabled")});
    } else {
        vecScopes.append({"k_EStreamP2PScopeOnlyMe", tr("My Devices")});
        vecScopes.append({"k_EStreamP2PScopeEveryone", tr("All Devices")});
    }
    AddRow(pGrid, pFocus, tr("Allow Direct Connection"), vecScopes,
           QString::fromStdString(EStreamP2PScope_Name(m_Config.p2p_scope())), &CPanelStreaming::OnP2PScopeChanged);
}

// ---- displays of the free values ---------------------------------------------------------------

void CPanelStreaming::RefreshErrorStyle(QLineEdit *pEdit, bool bError)
{
    // The property takes effect once the style is applied again.
    SetStyleProperty(pEdit, "error", bError ? "true" : "false");
}

void CPanelStreaming::UpdateBitrateDisplay()
{
    if (!m_pBitrateOption || !m_pBitrateEdit)
        return;
    QString sValue = QString::number(m_Config.desired_bitrate_kbps());
    m_pBitrateOption->SetValue(sValue);
    // Automatic (-1) and unlimited (0) are choices, not numbers a user would type: the edit stays
    // empty and its placeholder names the choice.
    const bool bChoice = m_Config.desired_bitrate_kbps() <= 0;
    m_pBitrateEdit->setText(bChoice ? QString() : sValue);
    m_pBitrateEdit->setPlaceholderText(m_Config.desired_bitrate_kbps() == 0 ? tr("Unlimited") : tr("Auto"));
    RefreshErrorStyle(m_pBitrateEdit, m_Config.desired_bitrate_kbps() > k_nMaxBitrateWithoutWarning);
}

void CPanelStreaming::UpdateFramerateDisplay()
{
    if (!m_pFramerateOption || !m_pFramerateEdit)
        return;
    unsigned unNumerator = m_Config.desired_framerate_numerator();
    m_pFramerateOption->SetValue(QString::number(unNumerator));
    m_pFramerateEdit->setText(unNumerator == 0 ? QString() : QString::number(double(unNumerator) / 100.0, 'g', 6));
    RefreshErrorStyle(m_pFramerateEdit, unNumerator > unsigned(k_nMaxFramerateWithoutWarning));
}

void CPanelStreaming::UpdateResolutionDisplay()
{
    if (!m_pResolutionOption || !m_pResolutionXEdit || !m_pResolutionYEdit)
        return;
    auto Text = [](unsigned unValue) { return unValue == 0 ? QString() : QString::number(unValue); };
    m_pResolutionXEdit->setText(Text(m_Config.desired_resolution_x()));
    m_pResolutionYEdit->setText(Text(m_Config.desired_resolution_y()));
    m_pResolutionOption->SetValue(Size(int(m_Config.desired_resolution_x()), int(m_Config.desired_resolution_y())));
}

// ---- handlers --------------------------------------------------------------------------------

void CPanelStreaming::OnVideoStreamingChanged(const QString &, const QString &sValue)
{
    int nValue = sValue.toInt();
    if (nValue >= k_EStreamQualityFast && nValue <= k_EStreamQualityBeautiful) {
        m_Config.set_enable_video_streaming(true);
        m_Config.set_quality(EStreamQualityPreference(nValue));
    } else {
        m_Config.set_enable_video_streaming(false);
    }
    Save();
    UpdateStreamIcons();
}

void CPanelStreaming::OnAudioStreamingChanged(const QString &, const QString &sValue)
{
    int nValue = sValue.toInt();
    m_Config.set_enable_audio_streaming(nValue > 0);
    CShellSystem *pSystem = m_pShellApp ? m_pShellApp->GetShellSystem() : nullptr;
    if (nValue > 0 && pSystem)
        pSystem->SetSpeakerChannelCount(nValue);
    Save();
    UpdateStreamIcons();
}

void CPanelStreaming::OnAudioBufferSizeChanged(const QString &, const QString &sValue)
{
    (void)BSetShellSetting(k_EShellSettingAudioBufferSize, sValue);
    if (CSoundManager *pSound = CSoundManager::GetInstance())
        pSound->ReopenAudioDevice();
}

void CPanelStreaming::OnLowLatencyAudioChanged(const QString &, const QString &sValue)
{
    (void)BSetShellSetting(k_EShellSettingLowLatencyAudio, sValue);
    SDL_SetHint(k_pszHintLowLatencyAudio, sValue.toInt() != 0 ? "1" : "0");
    if (CSoundManager *pSound = CSoundManager::GetInstance())
        pSound->ReopenAudioDevice();
}

void CPanelStreaming::OnLowLatencyVideoChanged(const QString &, const QString &sValue)
{
    (void)BSetShellSetting(k_EShellSettingForceLowLatencyVideo, sValue);
}

void CPanelStreaming::OnDirect3DVersionChanged(const QString &, const QString &sValue)
{
    (void)BSetShellSetting(k_EShellSettingDirect3DVersion, sValue);
}

void CPanelStreaming::OnMicrophoneStreamingChanged(const QString &, const QString &sValue)
{
    m_Config.set_enable_microphone_streaming(BOn(sValue));
    Save();
    UpdateMicrophoneMonitor();
    UpdateStreamIcons();
    if (m_pMicrophoneLevel) {
        m_pMicrophoneLevel->setVisible(m_Config.enable_microphone_streaming());
        m_pMicrophoneLevel->setValue(0);
    }
}

void CPanelStreaming::OnInputStreamingChanged(const QString &, const QString &sValue)
{
    m_Config.set_enable_input_streaming(BOn(sValue));
    Save();
    UpdateStreamIcons();
}

void CPanelStreaming::OnControllerOverlayChanged(const QString &, const QString &sValue)
{
    m_Config.set_controller_overlay_hotkey(sValue.toUtf8().toStdString());
    Save();
}

void CPanelStreaming::OnWindowedChanged(const QString &, const QString &sValue)
{
    m_Config.set_windowed(BOn(sValue));
    Save();
}

void CPanelStreaming::OnShowQuickLaunchChanged(const QString &, const QString &sValue)
{
    (void)BSetShellSetting(k_EShellSettingShowQuickLaunch, sValue);
}

void CPanelStreaming::OnStreamInterfaceChanged(const QString &, const QString &sValue)
{
    (void)BSetShellSetting(k_EShellSettingStreamInterface, sValue.toUInt());
}

void CPanelStreaming::OnBitrateChanged(const QString &, const QString &sValue)
{
    m_Config.set_desired_bitrate_kbps(sValue.toInt());
    Save();
    UpdateBitrateDisplay();
}

void CPanelStreaming::OnBitrateChanged()
{
    if (!m_pBitrateEdit)
        return;
    // An edit left empty keeps the choice it showed (automatic or unlimited); a number cleared
    // from it goes back to automatic. Read as a number, empty would be 0, unlimited.
    if (m_pBitrateEdit->text().isEmpty()) {
        if (m_Config.desired_bitrate_kbps() > 0)
            OnBitrateChanged(QString(), QStringLiteral("-1"));
        return;
    }
    OnBitrateChanged(QString(), m_pBitrateEdit->text());
}

void CPanelStreaming::OnFramerateChanged(const QString &, const QString &sValue)
{
    int nValue = sValue.toInt();
    if (nValue > 0) {
        m_Config.set_desired_framerate_numerator(unsigned(nValue));
        m_Config.set_desired_framerate_denominator(100);
    } else {
        m_Config.clear_desired_framerate_numerator();
        m_Config.clear_desired_framerate_denominator();
    }
    Save();
    UpdateFramerateDisplay();
}

void CPanelStreaming::OnFramerateChanged()
{
    if (!m_pFramerateEdit)
        return;
    double dValue = QLocale::c().toDouble(m_pFramerateEdit->text());
    // Hundredths of a frame per second, bounded before the conversion so no value overflows it.
    double dHundredths = std::min(dValue * 100.0, 2147483647.0);
    OnFramerateChanged(QString(), QString::number(dHundredths > 0 ? int(dHundredths) : 0));
}

void CPanelStreaming::OnResolutionChanged(const QString &, const QString &sValue)
{
    unsigned unW = 0, unH = 0; // a part that does not scan stays 0
    (void)sscanf(sValue.toLatin1().constData(), "%ux%u", &unW, &unH);
    m_Config.set_desired_resolution_x(unW);
    m_Config.set_desired_resolution_y(unH);
    Save();
    UpdateResolutionDisplay();
}

void CPanelStreaming::OnResolutionXChanged()
{
    if (!m_pResolutionXEdit)
        return;
    m_Config.set_desired_resolution_x(unsigned(std::max(0, m_pResolutionXEdit->text().toInt())));
    Save();
    UpdateResolutionDisplay();
}

void CPanelStreaming::OnResolutionYChanged()
{
    if (!m_pResolutionYEdit)
        return;
    m_Config.set_desired_resolution_y(unsigned(std::max(0, m_pResolutionYEdit->text().toInt())));
    Save();
    UpdateResolutionDisplay();
}

void CPanelStreaming::OnDebugChanged(const QString &, const QString &sValue)
{
    unsigned unValue = sValue.toUInt();
    m_Config.set_enable_performance_icons((unValue & 1) != 0);
    m_Config.set_enable_performance_overlay((unValue & 2) != 0);
    Save();
}

void CPanelStreaming::OnHardwareDecodingChanged(const QString &, const QString &sValue)
{
    m_Config.set_enable_hardware_decoding(BOn(sValue));
    Save();
}

void CPanelStreaming::OnHEVCChanged(const QString &, const QString &sValue)
{
    m_Config.set_enable_video_hevc(BOn(sValue));
    Save();
}

void CPanelStreaming::OnAV1Changed(const QString &, const QString &sValue)
{
    m_Config.set_enable_video_av1(BOn(sValue));
    Save();
}

void CPanelStreaming::OnUnreliableFECChanged(const QString &, const QString &sValue)
{
    m_Config.set_enable_unreliable_fec(BOn(sValue));
    Save();
}

void CPanelStreaming::OnUncompressedAudioChanged(const QString &, const QString &sValue)
{
    m_Config.set_enable_audio_uncompressed(BOn(sValue));
    Save();
}

void CPanelStreaming::OnP2PScopeChanged(const QString &, const QString &sValue)
{
    EStreamP2PScope eScope = k_EStreamP2PScopeAutomatic;
    if (!EStreamP2PScope_Parse(sValue.toStdString(), &eScope))
        return;
    m_Config.set_p2p_scope(eScope);
    Save();
}
