/*
 * Declares a dialog that is loaded from a room record and sends its settings only on OK, so Cancel
 * leaves the room as it was. Opening it and loading it are separate steps: opening clears the
 * password but keeps the other values.
 */
#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

class CRoomInfo;
class KepGuiCheckBox;
class KepGuiComboBox;
class KepGuiEditBox;
class KepGuiSlider;

// The room owner's options: password (6030), level range (6031) and, outside pet rooms, the
// guardian mode (6322), sent as they stand on OK.
class CGuiPopChangeRoomOption : public CGuiDialogWindow
{
public:
    // NoLevelRange lies outside the slider's range of 0 to 15, so it can't be mistaken for a
    // chosen value.
    enum
    {
        IdOk = 0,
        IdCancel = 1,
        IdPassword = 2,
        IdPrivate = 3,
        IdModeText = 4,
        IdMode = 5,
        IdLevelRangeCheck = 6,
        IdLevelRange = 7,
        BindingCount = 8,
        MaxPasswordLength = 12,
        LevelRangeMaximum = 15,
        LevelRangeDefault = 5,
        NoLevelRange = 255,
        PetRoom = 2,
    };

    CGuiPopChangeRoomOption();
    ~CGuiPopChangeRoomOption() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;

    void SetRoomOption(const CRoomInfo* room);
    bool IsPublic() const { return m_public != 0; }
    bool IsModeVisible() const { return m_modeVisible != 0; }

private:
    void SendOptions();

    uint8_t m_public;
    uint8_t m_mode;
    int m_levelRange;
    // Besides showing the mode combo, this decides whether SendOptions sends the guardian request
    // at all.
    uint8_t m_modeVisible;
    KepGuiEditBox* m_password;
    KepGuiCheckBox* m_private;
    KepGuiComboBox* m_modeCombo;
    KepGuiCheckBox* m_levelRangeCheck;
    KepGuiSlider* m_levelRangeSlider;
};
