#pragma once

#include "client/data/CCharInfo.h"
#include "client/gui/windows/CGuiModelViewControl.h"

#include <cstdint>

class ICharacterViewPlayer;
class IKepEngine;

// The 3D character view: draws a character and its pet that the match manager (or, in the house
// room, the map) owns, inside the control with a camera of its own, and puts back every
// transform, viewport and placement it changed.
class CGuiCtrlCharacter : public CGuiModelViewControl
{
public:
    enum
    {
        ModeAuto = -1,
        ModeCharacterAndPet = 0,
        ModeCharacter = 1,
        ModePet = 2,
        RoomIdleMotion = 89,
        PartnerControlType = 3,
    };

    CGuiCtrlCharacter(KepGuiDialog* owningLayout, int typeId);

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    void RenderModel() override;

    void SetCharacter(CCharInfo info, int mode);
    void SetPet(const CPetInfo* pet);
    void SetPetMotion(int index);
    void SetCharacterMotion(int index);

    const CCharInfo& GetCharacter() const { return m_character; }
    const CPetInfo& GetPet() const { return m_pet; }
    int GetMode() const { return m_mode; }
    int GetPetMotion() const { return m_petMotion; }

private:
    struct Choice
    {
        ICharacterViewPlayer* m_character;
        ICharacterViewPlayer* m_pet;
    };

    Choice ChoosePlayers(bool houseRoom);
    void PlayPendingMotions(const Choice& choice);
    void SetCamera(IKepEngine* engine, const RECT& screen);
    void DrawMapCharacter(IKepEngine* engine, ICharacterViewPlayer* character);
    void DrawMatchPlayers(IKepEngine* engine, const Choice& choice, bool chatRoom);
    void EndDraw(IKepEngine* engine);

    CCharInfo m_character;
    CPetInfo m_pet;
    int m_mode;
    uint8_t m_characterMotionPending;
    int m_characterMotion;
    uint8_t m_petMotionPending;
    int m_petMotion;
};
