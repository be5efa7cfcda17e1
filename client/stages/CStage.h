#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

class ILiveMatch;
class TennisGameMgr;

// The common base of the screens the stage manager drives: a dialog window that hosts the
// screen's layout and owns the four popups every screen can open from its menus, each made on
// first use and kept until the stage goes. A screen reaches the match through the host it lives
// in (the stage manager hands itself to every stage it makes).
class CStage : public CGuiDialogWindow
{
public:
    static constexpr int PopupOption = 0;
    static constexpr int PopupMessenger = 1;
    static constexpr int PopupMyInfo = 2;
    static constexpr int PopupGuildSystem = 3;
    static constexpr int SharedPopupCount = 4;
    static constexpr int NotifyPlayerChanged = 37;
    static constexpr int NotifyMessengerChanged = 59;

    CStage();
    ~CStage() override;

    void Destroy() override;
    void OnNotify(int code, void* object, int value) override;

    // Null for a type outside the shared popups.
    CGuiDialogWindow* GetSharedPopup(int type);
    // False when the popup was never made. Traced as "popup <name> opened".
    bool OpenSharedPopup(int type);
    // The popup of that type if it was made, without making it.
    CGuiDialogWindow* FindSharedPopup(int type) const;
    // "popup <name> closed" for each popup traced open that has closed since; the stage manager
    // asks after each frame of the stage and when it leaves the stage.
    void TraceClosedPopups();

    // Where the screen asks for the match; null (no match) until a host is handed.
    void SetMatchHost(const ILiveMatch* host) { m_matchHost = host; }
    // The match the host answers: the one the menus and rooms show their characters in and the
    // match screens play; null while none lives or without a host.
    TennisGameMgr* GetMatch() const;

private:
    const ILiveMatch* m_matchHost;
    CGuiDialogWindow* m_sharedPopups[SharedPopupCount];
    bool m_tracedOpen[SharedPopupCount];
};
