#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/gui/windows/GuiNotifyRecord.h"

class KepGuiButton;
class KepGuiStatic;

typedef GuiNotifyRecord MessageBoxNotify;

// The one message box of the game, owned by the stage manager (its parent, which gets the
// answers): a text with OK, Yes/No, Yes/No with a 15-second countdown that ends in No, or no
// button at all (a waiting text, closed by the stage manager). One message at a time.
class CGuiPopMessageBox : public CGuiDialogWindow
{
public:
    enum Mode
    {
        ModeNoButton = 0,
        ModeOk = 1,
        ModeYesNo = 2,
        ModeCountdown = 3,
    };
    enum ControlId
    {
        IdMessage = 0,
        IdTimeLeft = 1,
        IdOk = 2,
        IdYes = 3,
        IdNo = 4,
    };
    static const int HotKeyEnter = 13;
    static const int HotKeyEscape = 27;
    static const float CountdownSeconds;

    CGuiPopMessageBox();

    void CreateInParent(CGuiWindow* parent) override;
    // 1 when shown; 0, with the open message left as it is, while a message is open or the box
    // has no layout. A null record is stored empty: that answer notifies nobody.
    int ShowMessage(const wchar_t* text, int mode, const MessageBoxNotify* yes, const MessageBoxNotify* no);
    void OnCommand(int id) override;
    // Seconds.
    bool FrameMove(float elapsed) override;

    int GetMode() const { return m_mode; }
    float GetCountdown() const { return m_countdown; }
    const MessageBoxNotify& GetYesRecord() const { return m_yes; }
    const MessageBoxNotify& GetNoRecord() const { return m_no; }

private:
    void HideButtons();
    void ShowButton(KepGuiButton* button, int hotKey);
    void ShowTimeLeft();
    void Answer(MessageBoxNotify record);

    int m_mode;
    MessageBoxNotify m_yes;
    MessageBoxNotify m_no;
    KepGuiStatic* m_message;
    KepGuiStatic* m_timeLeft;
    KepGuiButton* m_okButton;
    KepGuiButton* m_yesButton;
    KepGuiButton* m_noButton;
    float m_countdown;
};
