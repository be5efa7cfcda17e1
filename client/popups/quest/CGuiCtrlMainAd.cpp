/*
 * Runs a row of advert tabs whose number and web addresses come from an ini file read when the
 * panel loads. Update adds up frame time and checks the next tab once the interval has passed; a
 * tab click stops that until OnInit starts it again. Tab and advert share an index, and the ids of
 * both start at fixed offsets, so a command id alone tells which address to open.
 */
#include "client/popups/quest/CGuiCtrlMainAd.h"

#include "client/config/CClientContext.h"
#include "client/config/WebPages.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/popups/quest/MainAdSettings.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace
{

enum
{
    IdClose = 0,
    IdFirstTab = 1,
    IdFirstAd = 11,
};

const GuiControlBinding kBindings[] = {
    { 0, "btClose", 1 },
    { 1, "btAdvertisingTab01", 3 },
    { 2, "btAdvertisingTab02", 3 },
    { 3, "btAdvertisingTab03", 3 },
    { 4, "btAdvertisingTab04", 3 },
    { 5, "btAdvertisingTab05", 3 },
    { 6, "btAdvertisingTab06", 3 },
    { 7, "btAdvertisingTab07", 3 },
    { 8, "btAdvertisingTab08", 3 },
    { 9, "btAdvertisingTab09", 3 },
    { 10, "btAdvertisingTab10", 3 },
    { 11, "btAd_01", 1 },
    { 12, "btAd_02", 1 },
    { 13, "btAd_03", 1 },
    { 14, "btAd_04", 1 },
    { 15, "btAd_05", 1 },
    { 16, "btAd_06", 1 },
    { 17, "btAd_07", 1 },
    { 18, "btAd_08", 1 },
    { 19, "btAd_09", 1 },
    { 20, "btAd_10", 1 },
};

}

KepGuiControl* CreateGuiCtrlMainAd(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlMainAd(owningLayout);
}

CGuiCtrlMainAd::CGuiCtrlMainAd(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_MainAd.xml", kBindings, 21), m_tabCount(1), m_currentTab(0),
      m_rotationTimer(0.0f), m_rotating(1)
{
}

bool CGuiCtrlMainAd::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCtrlFrame::LoadFromXml(name, parser, controlTemplate))
        return false;
    ReadSettings();
    // Switches off the tabs without an advert: with 3 tabs, ids 4 to 10 go.
    for (int tab = m_tabCount; tab < MaxAds; ++tab)
        GetChild(IdFirstTab + tab)->SetActive(false);
    return true;
}

void CGuiCtrlMainAd::ReadSettings()
{
    static_assert(int(MainAdSettings::MaxAds) == int(MaxAds), "one tab per advert of the list");
    char path[MAX_PATH];
    std::snprintf(path, sizeof(path), "Res/Ad/%s/Main_Ad.ini", g_clientContext.GetRegionFolder(false));
    MainAdSettings settings;
    // Without settings the constructor's single tab and the empty addresses stand, and a click on
    // an advert opens nothing.
    if (!ReadMainAdSettings(path, &settings))
        return;
    m_tabCount = settings.m_tabCount;
    for (int i = 0; i < MaxAds; ++i)
        m_addresses[i] = settings.m_addresses[i];
}

bool CGuiCtrlMainAd::OnInit()
{
    // Rotation goes on from the tab and the time last reached, as neither is reset here.
    m_rotating = 1;
    return CGuiCtrlFrame::OnInit();
}

bool CGuiCtrlMainAd::Update(float seconds)
{
    if (m_rotating != 0)
    {
        m_rotationTimer += seconds;
        if (m_rotationTimer > RotationSeconds)
        {
            // Keeps the remainder instead of starting at 0: 5.2 seconds leave 0.2. A long frame of
            // 12 seconds still turns only one tab and leaves 2.
            m_rotationTimer = std::fmod(m_rotationTimer, RotationSeconds);
            // The last tab goes on to the first: with 3 tabs, (2 + 1) % 3 = 0. The count must not
            // be 0 here.
            m_currentTab = (m_currentTab + 1) % m_tabCount;
            KepGuiRadioButton* tab = GetChild(IdFirstTab + m_currentTab)->AsRadioButton();
            if (tab != nullptr)
                tab->SetCheckedInGroup(true, true, false);
        }
    }
    return CGuiCtrlFrame::Update(seconds);
}

void CGuiCtrlMainAd::OnCommand(int id)
{
    if (id == IdClose)
    {
        NotifyOwner(NotifyClose, nullptr, 0);
        return;
    }
    if (id >= IdFirstTab && id < IdFirstTab + MaxAds)
    {
        m_rotating = 0;
        m_currentTab = id - IdFirstTab;
        m_rotationTimer = 0.0f;
        return;
    }
    if (id >= IdFirstAd && id < IdFirstAd + MaxAds)
    {
        // Id 13 gives 13 - 11 = index 2, the third address.
        const std::string& address = m_addresses[id - IdFirstAd];
        // The file is plain installation data: only web addresses go to the shell.
        if (address.empty() || !IsWebAddress(address.c_str()))
            return;
        OpenWebPage(address.c_str());
    }
}
