#pragma once

#include "client/gui/windows/CGuiCustomControl.h"

class CPetInfo;
class KepGuiCheckBox;

// One of the account's pets in a cell of the pet popups: its picture in a selection frame
// (disabled when the pet is dead) and a mark on the pet taken along. A click that selects the
// cell tells the owner (code 50); clicking the selected cell keeps it selected.
class CGuiCtrlPetInfo : public CGuiCustomControl
{
public:
    static const int TypeId = 32;
    enum
    {
        IdWindow = 0,
        IdItemImage = 1,
        IdPickupMark = 2,
        BindingCount = 3,
        NotifySelect = 50,
    };

    explicit CGuiCtrlPetInfo(KepGuiDialog* owningLayout);
    ~CGuiCtrlPetInfo() override;

    bool LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate) override;
    bool OnInit() override;
    void OnCommand(int childId) override;

    // The pet stays its owner's (the account's list or the popup's copy).
    void SetPet(const CPetInfo* pet);
    void SetPickedUp(bool pickedUp);
    void SetChecked(bool checked);
    bool IsChecked() const;
    void UpdateView();

    const CPetInfo* GetPet() const { return m_pet; }
    bool IsPickedUp() const { return m_pickedUp; }

    // The icon of a pet type's record (Index type + 1 of the pet table); null for a type outside
    // 0-4 or without its record.
    static const char* FindPetIcon(int petType);

private:
    const CPetInfo* m_pet;
    bool m_pickedUp;
    KepGuiCheckBox* m_window;
};
