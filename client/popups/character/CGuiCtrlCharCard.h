#pragma once

#include "client/data/CCharInfo.h"
#include "client/gui/windows/CGuiCtrlFrame.h"

#include <cstdint>

class CGuiCtrlCharacter;

// A character card: the card and decoration images of the character's two equipped cards, the
// 3D view of the character (or of its pet) and the name under it.
class CGuiCtrlCharCard : public CGuiCtrlFrame
{
public:
    enum
    {
        IdCard = 0,
        IdCardDeco = 1,
        IdCharacter = 2,
        IdNickname = 3,
        BindingCount = 4,
        CardCategory = 4,
    };

    explicit CGuiCtrlCharCard(KepGuiDialog* owningLayout);

    bool OnInit() override;

    void SetCharacter(CCharInfo info, bool showPet);
    void SetSingle(bool single);
    void SetPetMotion(int index);
    void SetAnimate(bool animate);

    const CCharInfo& GetCharacter() const { return m_character; }
    CGuiCtrlCharacter* GetView() const { return m_view; }
    bool IsSingle() const { return m_single != 0; }

protected:
    bool CacheChildren() override;

private:
    void UpdateView();
    void ShowCardImage(int id, int cardSlot);

    CCharInfo m_character;
    uint8_t m_showPet;
    uint8_t m_single;
    CGuiCtrlCharacter* m_view;
};
