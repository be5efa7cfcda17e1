#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

class CGuiCtrlCharStats;

// The model choice of a new account: two models with their base stats; the choice is confirmed,
// sent (4126) and answered with the new character (4127).
class CGuiPopCharSelection : public CGuiDialogWindow
{
public:
    enum
    {
        IdTavi = 0,
        IdPemPem = 1,
        IdStats = 2,
        IdOk = 3,
        IdCancel = 4,
        BindingCount = 5,
        NotifyAgree = 40,
        NotifyQuit = 7,
        NotifyCharactersChanged = 37,
        NotifySelected = 38,
        StartingPoints = 5,
        ModelCount = 5,
    };

    CGuiPopCharSelection();
    ~CGuiPopCharSelection() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    bool OnPacket(CReceivePacket* packet) override;

    int GetSelected() const { return m_selected; }

private:
    void OnSelectReply(CReceivePacket* packet);

    int m_selected;
    CGuiCtrlCharStats* m_stats;
};
