// CPanelVirtualHere (panel 13): the USB devices the panel's own VirtualHere manager reports,
// one row per vendor/product pair with an "Ignored"/"Shared" choice, refreshed every second.
// Rows are rebuilt on every device callback, keeping the selection by device key.
//
// GUI thread only; the manager and its delegate registration live and die with the panel.
#pragma once

#include "shell/panels/virtualheredevices.h"
#include "shell/widgets/panelbase.h"
#include "shell/widgets/paneldialog.h"

#include <QList>

#include <memory>

class CShellApplication;
class QTimer;

class CPanelVirtualHere : public CPanelBase, public IVirtualHereDeviceDelegate
{
    Q_OBJECT
public:
    static constexpr int k_nRefreshIntervalMS = 1000;

    explicit CPanelVirtualHere(CShellApplication *pApp);
    ~CPanelVirtualHere() override;

    // The key of a device: its vendor id << 16 | its product id, one per pair (negative for
    // vendor ids from 0x8000); never fails.
    static int DeviceKey(uint16 unVendorID, uint16 unProductID) { return int((uint32(unVendorID) << 16) | unProductID); }
    const QList<int> &DeviceKeys() const { return m_listDeviceKeys; }
    // As MakeVirtualHereDevices gave it when the panel was made: never null for the real manager.
    IVirtualHereDevices *Manager() const { return m_pVirtualHereManager.get(); }

    void OnVirtualHereDeviceAdded(const VirtualHereDevice_t &device) override;
    void OnVirtualHereDeviceRemoved(const VirtualHereDevice_t &device) override;
    virtual void OnVirtualHereDevicesChanged();

public slots:
    void OnDirectionLeft() override;
    void OnDirectionRight() override;
    void OnActionSelect() override;
    void OnSelectionUpdated() override;
    void OnUpdate();
    void OnSharingChanged(const QString &sName, const QString &sValue);

private:
    void RebuildDeviceList();

    std::unique_ptr<IVirtualHereDevices> m_pVirtualHereManager;
    QList<int> m_listDeviceKeys;
    int m_nSelectedDeviceKey = 0;
    QTimer *m_pTimer = nullptr;
};
