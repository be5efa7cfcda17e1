#pragma once

#include "client/data/CCharInfo.h"
#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

class CGuiCtrlCharCard;
class CGuiCtrlCharStats;
class CGuiCtrlStatBar;
class KepGuiGauge;

// The personal information (shared popup 2): one character, the current one unless a screen hands
// another, with its card, level, grade, records, experience and stats; its pet with life, energy,
// stomach and experience; the account's house (own characters only); and its records page. Another
// player can be asked for friendship (8001, waited for 5 s) and one's own pet fed (7130).
class CGuiPopMyInfo : public CGuiDialogWindow
{
public:
    enum
    {
        IdTabChar = 0,
        IdTabPet = 1,
        IdTabMyHome = 2,
        IdTabRecords = 3,
        IdCard = 4,
        IdMakeFriend = 5,
        IdOK = 6,
        IdName = 7,
        IdGuildName = 8,
        IdLevel = 9,
        IdGrade = 10,
        IdRecordBasic = 11,
        IdRecordBattle = 12,
        IdDisconnect = 13,
        IdStraightWin = 14,
        IdGuardBreak = 15,
        IdPerfect = 16,
        IdExp = 17,
        IdExpGauge = 18,
        IdStats = 19,
        IdPetName = 28,
        IdPetLevel = 29,
        IdPetTimeLeft = 30,
        IdPetRecordBasic = 31,
        IdPetRecordBattle = 32,
        IdPetDisconnect = 33,
        IdPetStraightWin = 34,
        IdPetExp = 35,
        IdPetLife = 36,
        IdPetEnergy = 37,
        IdPetStomach = 38,
        IdPetStats = 39,
        IdPetRefresh = 40,
        IdPetFeed = 41,
        IdNoPet = 42,
        IdFirstHouse = 43,
        BindingCount = 53,
        TabChar = 0,
        TabPet = 1,
        TabHome = 2,
        TabRecords = 3,
        GroupPet = 1,
        GroupExp = 11,
        GroupPetStats = 20,
        GroupPetOwn = 21,
        PetGameType = 2,
        NotifyClosed = 2,
        NotifyFeedPet = 52,
    };

    CGuiPopMyInfo();
    ~CGuiPopMyInfo() override;

    void Render() override;
    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    bool FrameMove(float elapsed) override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;

    void SetCharInfo(const CCharInfo& info);
    void SetStatsReadOnly(bool readOnly);
    void SetCardAnimate(bool animate);

    int GetTab() const { return m_tab; }
    bool IsOwn() const { return m_own != 0; }
    const CCharInfo& GetCharInfo() const { return m_charInfo; }
    CGuiCtrlCharCard* GetCard() const { return m_card; }

private:
    void MakeFriend();
    void RefreshCharTab();
    // The stat bonus of the shown character's live object: HP and the four stat bytes.
    static void LiveBonus(int32_t* hpBonus, uint8_t* bonus);
    void RefreshPetTab();
    void RefreshPetLife(const CPetInfo* pet);
    void RefreshHomeTab();
    void ShowRecords(const CMatchStats& stats, int basicId, int battleId, int disconnectId, int straightWinId);
    void CheckTab(int tab);
    // The pet whose life the per-second line shows: the current pet for one's own character, the
    // shown character's pet for another player's.
    const CPetInfo* LifeLinePet();

    int m_tab;
    uint8_t m_own;
    CCharInfo m_charInfo;
    float m_petTimer;
    CGuiCtrlCharCard* m_card;
    CGuiCtrlCharStats* m_stats;
    KepGuiGauge* m_expGauge;
    CGuiCtrlStatBar* m_petExp;
    CGuiCtrlStatBar* m_petLife;
    CGuiCtrlStatBar* m_petEnergy;
    CGuiCtrlStatBar* m_petStomach;
    CGuiCtrlCharStats* m_petStats;
};
