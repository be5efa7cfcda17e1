/*
 * Declares the account state that the rest of the client shares through g_userInfo. Packets enter
 * through HandlePacket, and the private On... handlers take the same packet type and cover the
 * characters, the house, the pets and the stats. Characters and pets are stored by value in
 * vectors, so a pointer into them lasts only until its vector grows, shrinks or is refilled. The
 * inventory relies on this object for the current character, the pets owned and the house level.
 */
#pragma once

#include "client/config/HandDown.h"
#include "client/data/CCharInfo.h"

#include <cstdint>
#include <vector>

class CReceivePacket;
class IMatchRoster;

// The logged-in account: cash, house, tutorial progress, its characters with the current one,
// its pets and their life timers. Filled only by server packets.
class UserInfo
{
public:
    typedef uint64_t (*ServerClockSource)();

    struct PetTimer
    {
        uint8_t m_petType;
        uint64_t m_lifeEnd;
    };

    enum
    {
        // Sizes m_houseBonuses, so the valid bonus indexes run from 0 to 3.
        BonusCount = 4,
        NotifyDataChanged = 37,
    };

    UserInfo();
    ~UserInfo();

    void Reset();
    int32_t GetCash() const { return m_cash; }
    // Answers the value just stored, so the call can stand inside a larger expression.
    int32_t SetCash(int32_t cash) { return m_cash = cash; }
    uint8_t GetTutorialProgress() const { return m_tutorialProgress; }
    void SetTutorialProgress(uint8_t progress) { m_tutorialProgress = progress; }
    uint8_t GetHouseLevel() const { return m_houseLevel; }
    int32_t GetHousePoints() const { return m_housePoints; }
    int32_t GetHouseFame() const { return m_houseFame; }
    int32_t GetFurnitureCount() const { return m_furnitureCount; }
    uint8_t GetHouseBonus(int index) const;
    bool IsListReceived() const { return m_listReceived; }

    // Counted from the vector itself; the separate m_charCount field plays no part in this answer.
    int GetCharCount() const { return int(m_chars.size()); }
    // The inventory tests the result for null, then writes equipped slots straight through the
    // pointer, so it must be the stored character and not a copy.
    CCharInfo* GetCurrentChar();
    int GetCurrentCharIndex() const;
    int GetCurrentCharId() const;
    bool SelectChar(int index);
    CCharInfo* GetCharByIndex(int index);
    CCharInfo* FindCharById(int id);
    void AddChar(int charType, int charId, bool flag);
    bool DeleteChar(int id);
    int32_t GetGold();
    void SetGold(int32_t gold);

    int GetPetCount() const { return int(m_pets.size()); }
    CPetInfo* GetPet(int index);
    // Does no range check: the index must be below GetPetCount(). The pointer goes stale once
    // m_pets reallocates or loses that element.
    CPetInfo* GetPetAt(unsigned index) { return &m_pets[index]; }
    // The shop check in CInventory::CanBuyProduct takes null to mean that no pet of this type is
    // owned and the product may be bought.
    CPetInfo* FindPetByType(int type);
    int GetCurrentPetIndex();
    // A negative index stands for no current pet; index 0 is a real pet.
    bool HasCurrentPet() { return GetCurrentPetIndex() >= 0; }
    bool SetCurrentPet(int key);
    CPetInfo* GetCurrentPet();
    int CountDeadPets() const;
    int CopyDeadPets(std::vector<CPetInfo>* out) const;
    const std::vector<PetTimer>& GetPetTimers() const { return m_petTimers; }

    bool LoadPetSettings();
    bool LoadPetSpeedIni(const char* path);
    int GetMinSpeedPercent() const { return m_minSpeedPercent; }
    int GetFullSpeedStomach() const { return m_fullSpeedStomach; }

    void Update(float seconds);
    bool HandlePacket(CReceivePacket* packet);
    // The match whose players a character list drops; answers the one before (null: none).
    IMatchRoster* SetMatchRoster(IMatchRoster* roster);

    // Tests: the server clock the pet timers compare with (the main session's by default), and
    // everything back to the state of construction.
    static void SetServerClockSource(ServerClockSource source);
    void ResetForTests();

private:
    // Copying is deleted so that passing the account by value cannot split its state into two
    // diverging objects.
    UserInfo(const UserInfo&) = delete;
    UserInfo& operator=(const UserInfo&) = delete;

    void OnCharacterList(CReceivePacket* packet);
    void OnCurrentCharacter(CReceivePacket* packet);
    void OnHouseInfo(CReceivePacket* packet);
    void OnPetList(CReceivePacket* packet);
    void OnPetUpdate(CReceivePacket* packet);
    void OnPetSelectReply(CReceivePacket* packet);
    void OnNewPet(CReceivePacket* packet);
    void OnStatsChanged(CReceivePacket* packet);
    void OnMatchRecord(CReceivePacket* packet);
    void AddAccountPet(const CPetInfo& pet);
    void SendPetLifeEnded();

    int32_t m_accountValue;
    int32_t m_cash;
    uint8_t m_tutorialProgress;
    int8_t m_charCount;
    int8_t m_currentChar;
    uint8_t m_chatMark;
    uint8_t m_houseLevel;
    int32_t m_housePoints;
    int32_t m_houseFame;
    int32_t m_furnitureCount;
    uint8_t m_houseBonuses[BonusCount];
    std::vector<CCharInfo> m_chars;
    std::vector<CPetInfo> m_pets;
    std::vector<PetTimer> m_petTimers;
    bool m_listReceived;
    int32_t m_minSpeedPercent;
    int32_t m_fullSpeedStomach;
    float m_timerClock;
    // Starts out null: there is no roster until SetMatchRoster hands one in.
    HandedDown<IMatchRoster> m_matchRoster{ "the match's roster", nullptr };
};

extern UserInfo g_userInfo;

// Whether the inventory holds the special item with index 11 (four further skill keys).
bool HasSpecialItem11();
