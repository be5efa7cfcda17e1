#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <string>

class KepGuiCheckBox;
class KepGuiEditBox;
class KepGuiIMEEditBox;
class KepGuiSlider;

// What the three room-creation popups share: a fresh random room name at every showing, the
// private check box that clears and unlocks the password, and an OK that checks the name and
// the password before it closes and tells the owner (34). The owner reads the choices after.
class CGuiPopRoomCreation : public CGuiDialogWindow
{
public:
    enum
    {
        IdOk = 0,
        IdCancel = 1,
        IdRoomName = 2,
        IdPassword = 3,
        IdPrivate = 4,
        NotifyCreate = 34,
        MaxRoomNameLength = 30,
        MaxPasswordLength = 12,
        LevelRangeMaximum = 15,
        LevelRangeDefault = 5,
        NoLevelRange = 255,
    };

    CGuiPopRoomCreation();
    ~CGuiPopRoomCreation() override;

    void BringToFront() override;
    bool OnOpen() override;
    void OnCommand(int id) override;
    void OnEditEnter(int id) override;
    void OnEditEscape(int id) override;

    bool IsPrivate() const;
    std::wstring GetRoomName() const;
    std::wstring GetPassword() const;

protected:
    // Loads the layout and sets the shared fixed properties; false when the layout failed.
    bool CreateLayout(CGuiWindow* parent, const char* xmlName, const GuiControlBinding* table, int count);
    void SetUpLevelRange(int checkId, int sliderId);
    // The slider value while the level range is checked, else 255.
    int ReadLevelRange() const;
    void RedrawLevelRange();
    void RedrawPassword();
    // The value of the notification 34.
    virtual int GetCreateValue() const { return 0; }

    KepGuiIMEEditBox* m_roomName;
    KepGuiEditBox* m_password;
    KepGuiCheckBox* m_private;
    KepGuiCheckBox* m_levelRangeCheck;
    KepGuiSlider* m_levelRange;
};
