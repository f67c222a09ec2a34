// The controller tray test fixture: a tray over a recording host and renderer.
#pragma once

#include <gtest/gtest.h>

#include "traytesthost.h"

constexpr int kPad = 7, kPad2 = 9;

// A tray over a recording host and renderer with one pad (overlay button guide).
class ControllerOverlayFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pTray = new CControllerOverlay(&m_host, &m_renderer);
        AddPad(kPad, 0);
    }
    void TearDown() override
    {
        delete m_pTray;
        EXPECT_EQ(COverlayElement::GetLiveElementCount(), 0);
    }
    void AddPad(int nPad, uint32 unCaps, int nOverlay = kGuide)
    {
        HIDDeviceInfo_t info;
        info.caps_bits = unCaps;
        m_pTray->AddController(nPad, info, nOverlay);
    }
    HIDGamepadState S(uint32 b, int16 lx = 0, int16 ly = 0, int16 rx = 0, int16 ry = 0, int16 lt = 0, int16 rt = 0)
    {
        return CTrayDriver::State(b, lx, ly, rx, ry, lt, rt);
    }
    int Hold(uint32 b, int nMS, int nWatch = -1, int nPad = kPad) { return m_drv.Hold(m_pTray, nPad, S(b), nMS, nWatch); }
    // Opens the tray on a pad with a 1.1 s hold of its overlay button and releases it.
    void OpenTray(int nPad = kPad)
    {
        Hold(Bit(kGuide), 1100, -1, nPad);
        ASSERT_TRUE(m_pTray->BTrayOpen());
        Hold(0, 40, -1, nPad);
        m_pTray->RunFrame();
        m_host.TakeCalls();
    }
    // Focuses a tray element and presses and releases the confirm button.
    void Activate(int eElement)
    {
        m_pTray->SetFocusIndexForTesting(eElement);
        Hold(Bit(kSouth), 40);
        Hold(0, 40);
        m_pTray->RunFrame();
    }

    CRecordingTrayHost m_host;
    CRecordingRenderer m_renderer{1920, 1080};
    CTrayDriver m_drv;
    CControllerOverlay *m_pTray = nullptr;
};

