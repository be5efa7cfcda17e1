/*
 * Declares the radio button form of the room creation dialog, whose getters compute each setting
 * from the buttons when asked.
 */
#pragma once

#include "client/popups/room/CGuiPopRoomCreation.h"

class KepGuiRadioButton;

// Creating a game room with radio buttons: players, game mode, match length and level range.
class CGuiPopMakeRoom : public CGuiPopRoomCreation
{
public:
    // Ids 0 to 4 belong to the fields shared with the base class, so this list starts at 5. The
    // two group values number groups of the layout and not controls.
    enum
    {
        IdDoubles = 5,
        IdSingles = 6,
        IdBattle = 7,
        IdBasic = 8,
        IdGuardian = 9,
        IdShort = 10,
        IdTie = 11,
        IdLevelRangeCheck = 12,
        IdLevelRange = 13,
        BindingCount = 14,
        PlayersGroup = 1,
        LengthGroup = 3,
    };

    CGuiPopMakeRoom();
    ~CGuiPopMakeRoom() override;

    void CreateInParent(CGuiWindow* parent) override;
    void Refresh() override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;

    int GetMaxPlayers() const;
    int GetGameMode() const;
    int GetMatchLength() const;
    int GetLevelRange() const { return ReadLevelRange(); }

protected:
    int GetCreateValue() const override;

private:
    bool IsChecked(int id) const;
};
