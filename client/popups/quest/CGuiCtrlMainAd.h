#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

#include <string>

// The main menu's advert panel: up to ten adverts from the region's Res/Ad/<region>/Main_Ad.ini,
// one tab each, turning to the next tab every five seconds until the user picks one; a click on
// an advert opens its web address.
class CGuiCtrlMainAd : public CGuiCtrlFrame
{
public:
    enum
    {
        TypeId = 13,
        MaxAds = 10,
        AddressUnits = 1024,
        NotifyClose = 11,
    };
    static constexpr float RotationSeconds = 5.0f;

    explicit CGuiCtrlMainAd(KepGuiDialog* owningLayout);

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    bool Update(float seconds) override;
    void OnCommand(int id) override;

    int GetTabCount() const { return m_tabCount; }
    int GetCurrentTab() const { return m_currentTab; }
    bool IsRotating() const { return m_rotating != 0; }
    const std::string& GetAddress(int index) const { return m_addresses[index]; }

private:
    void ReadSettings();

    std::string m_addresses[MaxAds];
    int m_tabCount;
    int m_currentTab;
    float m_rotationTimer;
    uint8_t m_rotating;
};
