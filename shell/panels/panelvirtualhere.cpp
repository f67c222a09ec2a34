// The VirtualHere panel (see panelvirtualhere.h).
#include "shell/panels/panelvirtualhere.h"

#include "shell/shellapplication.h"
#include "shell/widgets/focusgrid.h"
#include "shell/widgets/settingsoptionwidget.h"

#include <QGridLayout>
#include <QTimer>

CPanelVirtualHere::CPanelVirtualHere(CShellApplication *pApp)
    : CPanelBase(pApp), m_pVirtualHereManager(MakeVirtualHereDevices())
{
    m_pVirtualHereManager->RefreshDevices();
    m_pVirtualHereManager->AddDeviceDelegate(this);
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &CPanelVirtualHere::OnUpdate);
    m_pTimer->start(k_nRefreshIntervalMS);
    m_nSelectedDeviceKey = 0;
    RebuildDeviceList();
}

CPanelVirtualHere::~CPanelVirtualHere()
{
    m_pTimer->stop();
    m_listDeviceKeys.clear();
    m_pVirtualHereManager.reset();
}

void CPanelVirtualHere::OnVirtualHereDeviceAdded(const VirtualHereDevice_t &) { OnVirtualHereDevicesChanged(); }
void CPanelVirtualHere::OnVirtualHereDeviceRemoved(const VirtualHereDevice_t &) { OnVirtualHereDevicesChanged(); }
void CPanelVirtualHere::OnVirtualHereDevicesChanged() { RebuildDeviceList(); }

void CPanelVirtualHere::OnUpdate() { m_pVirtualHereManager->RefreshDevices(); }

void CPanelVirtualHere::RebuildDeviceList()
{
    SetButtons(k_EPanelButtonBack);
    SetTitle(tr("VirtualHere Settings"));
    SetDescription(tr("USB devices such as racing wheels and joysticks can be shared directly with the remote computer "
                      "using the third party product VirtualHere, available for purchase in the Kelvo Store."));
    auto *pGrid = new CFocusGrid;
    auto *pRoot = new QWidget;
    auto *pLayout = new CMarginlessVBoxLayout(pRoot);
    m_listDeviceKeys.clear();
    QWidget *pCandidate = nullptr;

    const std::vector<VirtualHereDevice_t> &vecDevices = m_pVirtualHereManager->Devices();
    if (vecDevices.empty()) {
        auto *pEmpty = new QLabel(tr("There are no USB devices plugged in."));
        pEmpty->setObjectName("VirtualHereEmptyList");
        pLayout->addWidget(pEmpty);
    } else {
        auto *pTable = new QWidget;
        auto *pTableLayout = new QGridLayout(pTable);
        pTableLayout->setContentsMargins(0, 0, 0, 0);
        for (const VirtualHereDevice_t &device : vecDevices) {
            int nKey = DeviceKey(device.m_unVendorID, device.m_unProductID);
            if (m_listDeviceKeys.contains(nKey))
                continue; // a device model is listed once, however many are plugged in
            m_listDeviceKeys.append(nKey);
            int nRow = int(m_listDeviceKeys.size()) - 1;
            auto *pName = new QLabel(QString::fromUtf8(device.m_sName ? device.m_sName : ""));
            auto *pOption = new CSettingsOptionWidget(QString::number(nRow));
            pOption->AddOption("0", tr("Ignored"));
            pOption->AddOption("1", tr("Shared"));
            pOption->SetValue(m_pVirtualHereManager->BIsDeviceShared(device.m_unVendorID, device.m_unProductID) ? "1" : "0");
            connect(pOption, &CSettingsOptionWidget::valueChanged, this, &CPanelVirtualHere::OnSharingChanged);
            pTableLayout->addWidget(pName, nRow, 0);
            pTableLayout->addWidget(pOption, nRow, 1);
            pGrid->AddRow(pOption);
            if (!pCandidate || nKey == m_nSelectedDeviceKey)
                pCandidate = pOption;
        }
        pLayout->addWidget(new CWidgetPackLeft(pTable));
    }
    pLayout->addStretch();
    SetContent(pRoot, pGrid);
    SetSelection(pCandidate);
}

void CPanelVirtualHere::OnSelectionUpdated()
{
    auto *pOption = qobject_cast<CSettingsOptionWidget *>(Selection());
    if (!pOption)
        return;
    int iRow = pOption->Name().toInt();
    if (iRow >= 0 && iRow < m_listDeviceKeys.size())
        m_nSelectedDeviceKey = m_listDeviceKeys[iRow];
}

void CPanelVirtualHere::OnSharingChanged(const QString &sName, const QString &)
{
    bool bOK = false;
    int iRow = sName.toInt(&bOK);
    if (!bOK || iRow < 0 || iRow >= m_listDeviceKeys.size())
        return;
    int nKey = m_listDeviceKeys[iRow];
    uint16 unVendor = uint16(uint32(nKey) >> 16), unProduct = uint16(nKey & 0xFFFF);
    m_pVirtualHereManager->SetDeviceShared(unVendor, unProduct, !m_pVirtualHereManager->BIsDeviceShared(unVendor, unProduct));
}

void CPanelVirtualHere::OnDirectionLeft()
{
    if (auto *pOption = qobject_cast<CSettingsOptionWidget *>(Selection()))
        pOption->OnDirectionLeft();
    else
        CPanelBase::OnDirectionLeft();
}

void CPanelVirtualHere::OnDirectionRight()
{
    if (auto *pOption = qobject_cast<CSettingsOptionWidget *>(Selection()))
        pOption->OnDirectionRight();
    else
        CPanelBase::OnDirectionRight();
}

void CPanelVirtualHere::OnActionSelect()
{
    if (auto *pOption = qobject_cast<CSettingsOptionWidget *>(Selection()))
        pOption->OnDirectionRight();
    else
        CPanelBase::OnActionSelect();
}
