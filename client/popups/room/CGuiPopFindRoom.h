#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <string>

class KepGuiEditBox;

// Jumping to a room by its number (and password); the owner reads the room index (the number
// less one, -1 for an empty field) after the notification 31 with value 1.
class CGuiPopFindRoom : public CGuiDialogWindow
{
public:
    enum
    {
        IdOk = 0,
        IdCancel = 1,
        IdNumber = 2,
        IdPassword = 3,
        BindingCount = 4,
        NotifyJoin = 31,
        MaxNumberLength = 5,
        MaxPasswordLength = 12,
    };

    CGuiPopFindRoom();
    ~CGuiPopFindRoom() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void OnCommand(int id) override;
    void OnEditEnter(int id) override;
    void OnEditTab(int id) override;
    void OnEditEscape(int id) override;

    int GetRoomIndex() const { return m_roomIndex; }
    std::wstring GetPassword() const;

private:
    int m_roomIndex;
    KepGuiEditBox* m_number;
    KepGuiEditBox* m_password;
};
