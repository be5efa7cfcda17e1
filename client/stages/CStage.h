#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

// The common base of the screens the stage manager drives: a dialog window that hosts the
// screen's layout and owns the four popups every screen can open from its menus, each made on
// first use and kept until the stage goes.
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

    // Null for an unknown type or a popup not built yet.
    CGuiDialogWindow* GetSharedPopup(int type);
    // False when the popup was never made. Traced as "popup <name> opened".
    bool OpenSharedPopup(int type);
    // The popup of that type if it was made, without making it.
    CGuiDialogWindow* FindSharedPopup(int type) const;
    // "popup <name> closed" for each popup traced open that has closed since; the stage manager
    // asks after each frame of the stage and when it leaves the stage.
    void TraceClosedPopups();

private:
    CGuiDialogWindow* m_sharedPopups[SharedPopupCount];
    bool m_tracedOpen[SharedPopupCount];
};
