#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

#include <cstdint>

// One player of the match's finishing order, as the result rank control keeps it.
struct GameResultRankEntry
{
    enum
    {
        NameUnits = 13,
    };

    // 3: a pet player.
    int32_t m_kind;
    int32_t m_characterType;
    wchar_t m_name[NameUnits];
    // The record's position in the packet.
    int32_t m_finishingIndex;
    int16_t m_playerId;
    int16_t m_kept;
    int32_t m_experience;
    int32_t m_gold;
    int32_t m_bonusFlags;
};
static_assert(sizeof(GameResultRankEntry) == 56, "rank entry");

// A row of the finishing order: team mark, place, character or pet icon, name, experience and
// gold gained, bonus flags.
class CGuiCtrlUserRankResult : public CGuiCtrlFrame
{
public:
    enum ChildId
    {
        IdLayout = 0,
        IdTeamMark,
        IdRanking,
        IdCharIcon,
        IdName,
        IdExperience,
        IdGold,
        IdFirstFlag,
        ChildCount = IdFirstFlag + 11,
    };
    enum
    {
        TypeId = 57,
        KindPet = 3,
        // A pet's icon follows the five characters' icons and one unused set.
        PetIconOffset = 6,
    };

    explicit CGuiCtrlUserRankResult(KepGuiDialog* owningLayout);

    void SetEntry(const GameResultRankEntry& entry);
    void Refresh() override;

    const GameResultRankEntry& GetEntry() const { return m_entry; }

protected:
    bool CacheChildren() override;

private:
    GameResultRankEntry m_entry;
};
