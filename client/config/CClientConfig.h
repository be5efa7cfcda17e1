#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One login server of Save/Config.ini, in the form the network layer's server list keeps.
struct CServerEntry
{
    enum
    {
        HostUnits = 257,
    };

    wchar_t m_host[HostUnits];
    uint16_t m_port;
};
static_assert(sizeof(wchar_t) == 2, "UTF-16 texts");
static_assert(sizeof(CServerEntry) == 516, "server entry layout");

// Installation-wide switches of Save/Config.ini: one global record, built with defaults before
// the entry point and filled once at start-up. Every subsystem reads the fields directly.
// Switches are ints: 0 off, nonzero on.
class CClientConfig
{
public:
    enum
    {
        CourtCount = 8,
    };

    CClientConfig();
    ~CClientConfig();

    // 0 when the path is null or the file does not open (defaults stay), else 1. Also hands
    // DataKey of section Default to the engine, which needs it for the encrypted data files.
    int Load(const char* path);

    // Web addresses opened with the shell (only http and https addresses are ever opened).
    std::string m_homepageAddress;
    std::string m_secondPageAddress;
    std::string m_chargePageAddress;

    int m_autoCaptureResultScreen;
    int m_skipTitle;
    int m_enableBGM;
    int m_enableDebugKey;
    int m_unkeyedScreenSwitch1;
    int m_unkeyedScreenSwitch2;
    int m_fileLog;
    int m_optimizeLoading;
    int m_tutorialCourt;
    int m_enableChatCourt[CourtCount];
    int m_enableCourt[CourtCount];
    int m_loginScreen;
    int m_enableCashItem;
    int m_unkeyedPopupSwitch;
    int m_enableGift;
    int m_unkeyedShopSwitches[4];
    int m_unkeyedPocketSwitch;
    int m_enableQuickSlot;
    int m_enableCard;
    int m_enableHousing;
    int m_enableRecipe;
    int m_enablePet;
    int m_unkeyedMainMenuSwitch;
    int m_questSwitch;
    int m_enableRanking;
    int m_enableBuyHouse;
    int m_enableGuildSystem;
    int m_enableGuardianGame;
    int m_enableAddPet;
    int m_enableLottery;
    int m_enableCoupon;
    int m_enableItemContextMenu;
    int m_enableParcel;
    int m_enableObserver;
    int m_enableSingleMode;
    int m_unlockPlayer;
    int m_unlockNewShopItem;
    int m_serversPresent;
    std::vector<CServerEntry> m_servers;
    int m_enableTopRisingBall;
    int m_useNewGUI;

    // Built in, with no key: gifts to friends only for cash products, to one's own characters
    // only for gold products, the personal information's win-rate line, the internet-cafe bonus.
    int m_giftToFriendsCashOnly;
    int m_giftToOwnCharsGoldOnly;
    int m_showWinRateLine;
    int m_internetCafeBonus;
};

extern CClientConfig g_clientConfig;
