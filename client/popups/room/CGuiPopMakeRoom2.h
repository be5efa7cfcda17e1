#pragma once

#include "client/popups/room/CGuiPopRoomCreation.h"

class KepGuiComboBox;

// Creating a game room with combo boxes (the second lobby): the mode entry decodes into the
// room kind, game mode and match length; pet rooms are for 2, guardian rooms for 4.
class CGuiPopMakeRoom2 : public CGuiPopRoomCreation
{
public:
    enum
    {
        IdMode = 5,
        IdSubMode = 6,
        IdUserCount = 7,
        IdLevelRangeCheck = 8,
        IdLevelRange = 9,
        IdBattleText = 10,
        IdBasicText = 11,
        IdGuardianText = 12,
        IdShortText = 13,
        IdTieText = 14,
        BindingCount = 15,
        SubModeGroup = 1,
        UserCountGroup = 2,
        TextGroup = 3,
        RestrictedLoginOption = 7,
    };

    struct Decoded
    {
        int m_roomKind;
        int m_gameMode;
        int m_matchLength;
    };

    CGuiPopMakeRoom2();
    ~CGuiPopMakeRoom2() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;

    int GetRoomKind() const { return Decode().m_roomKind; }
    int GetGameMode() const { return Decode().m_gameMode; }
    int GetMatchLength() const { return Decode().m_matchLength; }
    int GetMaxPlayers() const;
    int GetLevelRange() const { return ReadLevelRange(); }

private:
    Decoded Decode() const;
    void FillCombos();

    KepGuiComboBox* m_mode;
    KepGuiComboBox* m_subMode;
    KepGuiComboBox* m_userCount;
};
