#pragma once

#include "client/stages/CMainStageBase.h"

// Stage 3 with the first layout (Gui_Main.xml): tutorial, house, lobby, quest and pet buttons;
// the house, lobby, quest and pet buttons wait for the character's nickname.
class CMainStage : public CMainStageBase
{
public:
    enum
    {
        IdTutorial = 4,
        IdHousing = 5,
        IdQuest = 7,
        IdPet = 8,
    };

    CMainStage();

protected:
    void OnModeButton(int id) override;
    void ChooseExtraMode() override;
    void RefreshModeButtons() override;
};
