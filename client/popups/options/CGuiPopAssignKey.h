#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

// One key of the key-assignment table: its key-cap name and its DirectInput code.
struct AssignKeyEntry
{
    const wchar_t* m_name;
    int m_code;
};

// Waits for a key after one of the option popup's key buttons was clicked and closes when any key
// of its table goes up. Which key it was is not kept: nothing reads key bindings.
class CGuiPopAssignKey : public CGuiDialogWindow
{
public:
    static const int KeyCount = 66;

    CGuiPopAssignKey() : m_keyIndex(0) {}
    ~CGuiPopAssignKey() override { Destroy(); }

    void CreateInParent(CGuiWindow* parent) override;
    void OnCommand(int id) override;
    bool FrameMove(float elapsed) override;

    void SetKeyIndex(int keyIndex) { m_keyIndex = keyIndex; }
    int GetKeyIndex() const { return m_keyIndex; }

    static const AssignKeyEntry* GetKeyTable();

private:
    int m_keyIndex;
};
