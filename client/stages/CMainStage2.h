#pragma once

#include "client/stages/CMainStageBase.h"

// Stage 3 with the second layout (Gui_Main_2.xml), chosen by UseNewGUI: own house, single
// player, lobby, quest and tournament buttons; value 2 of the mode choice walks to the own house.
class CMainStage2 : public CMainStageBase
{
public:
    enum
    {
        IdMyHome = 4,
        IdSingleplayer = 5,
        IdQuest = 7,
        IdTournament = 8,
    };

    CMainStage2();

protected:
    void OnModeButton(int id) override;
    void ChooseExtraMode() override;
    void OnLayoutLoaded() override;
};
