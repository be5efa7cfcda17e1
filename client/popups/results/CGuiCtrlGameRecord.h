#pragma once

#include "client/gui/windows/CGuiCtrlFrame.h"

#include <cstdint>

// One player's record card in the match: name, level, wins and losses and successive wins, in
// the colours of the player's team.
class CGuiCtrlGameRecord : public CGuiCtrlFrame
{
public:
    enum ChildId
    {
        IdWindow = 0,
        IdName,
        IdGuildName,
        IdLevel,
        IdRecord,
        IdStraightWin,
        IdTeamMark,
        IdCharIcon,
        ChildCount,
    };
    enum
    {
        NameUnits = 13,
        TypeId = 51,
    };

    explicit CGuiCtrlGameRecord(KepGuiDialog* owningLayout);

    bool OnInit() override;
    void Refresh() override;
    // Stores the record, shows the card and draws it.
    void SetRecord(int16_t playerId, int32_t characterType, const wchar_t* name, uint8_t level, int32_t wins,
                   int32_t losses, int32_t successiveWins);

    int16_t GetPlayerId() const { return m_playerId; }

private:
    int16_t m_playerId;
    int32_t m_characterType;
    wchar_t m_name[NameUnits];
    uint8_t m_level;
    int32_t m_wins;
    int32_t m_losses;
    int32_t m_successiveWins;
};

// The team of a player id in the match: id modulo 2, or 0 in game type 2 (pets fight alone).
int MatchTeamOf(int playerId);
