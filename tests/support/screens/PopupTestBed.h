#pragma once

// The popup test bed: a popup built from the built sample tree under a recording owner, driven
// by control name, with everything it sends out recorded. Declare the bed before anything that
// uses it; it owns the popups it builds. Texts are measured 8 pixels a character
// (FixedTextServices), the tick stands at 0 and the mouse is where the last click put it.
//
//   PopupTestBed bed;                                  // sample tree, texts (_en), custom-control
//                                                      // types registered, item tables loaded with
//                                                      // their icons on the shared dialog, seams recorded
//   CGuiPopExit* popup = bed.Build<CGuiPopExit>();     // new + CreateInParent(&bed.Owner())
//   ASSERT_NE(nullptr, popup->GetLayout());
//   ASSERT_TRUE(bed.Open(popup));                      // the owner's OpenPopup (centred)
//   bed.Click("btCancel");                             // mouse down and up on the control's centre
//   bed.Type("edName", L"Ace");                        // focus, then one WM_CHAR per character
//   bed.Enter(); bed.Escape();                         // key down, character, key up
//   bed.Frames(3, 16.0f);                              // owner.FrameMove(ms) and a render, 3 times
//   bed.Notifications()  -> {code, object, value} the owner received (stage-manager ones: StageNotifications)
//   bed.Boxes()          -> message boxes {key, text, mode, yes, no}; bed.AnswerBox(PopupTestBed::Yes)
//                           sends the record to the owner like the stage manager; CloseBox() as CloseMessageBox
//   bed.Packets()        -> requests sent {command, body}; bed.SetSessionMode(1) stops them
//                           (the session's SendTCP refuses them outside modes 0 and 2)
//   bed.QueueReply(7016, body)   -> the next wait delivers the queued replies to owner.OnPacket, in order,
//                                   up to the one it waits for; with none queued it times out at once
//   bed.Waits()          -> {command, timeout, answered}; bed.Deliver(command, body) -> owner.OnPacket
//   bed.Sounds()         -> sound indices (click/hover of the GUI)
//   bed.Log()            -> the GUI's draw log (sprite, font and device calls of the renders)
//   bed.SetCurrentScene(SceneKind::Pocket) -> what GetCurrentScene answers
// Messages go to the owner (and so to its open popup); a popup the owner did not open (the
// message box) gets them itself: bed.SetInputWindow(popup).

#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/data/IStageHost.h"
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/gui/windows/CGuiRoot.h"
#include "client/gui/windows/GuiNotifyRecord.h"
#include "client/gui/windows/IMessageBoxHost.h"
#include "tests/support/engine/ScriptedGuiEngine.h"
#include "tests/support/files/TempDirectory.h"
#include "tests/support/handdown/PrintSceneKind.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/handdown/ScriptedGuiSystem.h"
#include "tests/support/platform/DrawLog.h"
#include "tests/support/platform/FixedTextServices.h"
#include "tests/support/platform/RecordingD3DXFactory.h"

#include "tests/support/handdown/ScopedCustomControlTypes.h"
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CReceivePacket;
class CSendPacket;
class KepGuiControl;

struct PopupNotification
{
    int code;
    void* object;
    int value;
    bool operator==(const PopupNotification& other) const
    {
        return code == other.code && object == other.object && value == other.value;
    }
};
void PrintTo(const PopupNotification& notification, std::ostream* out);

struct PopupBox
{
    std::string key; // the text-table key whose text was shown, else empty
    std::wstring text;
    int mode;
    GuiNotifyRecord yes; // code 0 when none was given
    GuiNotifyRecord no;
};

struct PopupPacket
{
    int command;
    std::vector<uint8_t> body;
};

struct PopupWait
{
    int command;
    DWORD timeout;
    bool answered;
};

// The stage that owns the popups: it records every notification and passes it on (to its open
// popup) as a stage does.
class PopupTestOwner : public CGuiDialogWindow
{
public:
    void OnNotify(int code, void* object, int value) override;
    bool OnPacket(CReceivePacket* packet) override;
    // Forgets the active popup without touching it (the bed deletes its popups first).
    void ForgetPopup() { m_activePopup = nullptr; }

    std::vector<PopupNotification> notifications;
    int packetsOffered = 0;
};

class PopupTestBed
{
public:
    enum Answer
    {
        Ok,
        Yes,
        No,
    };

    PopupTestBed();
    ~PopupTestBed();
    PopupTestBed(const PopupTestBed&) = delete;
    PopupTestBed& operator=(const PopupTestBed&) = delete;

    // Makes a popup, builds it under the owner (CreateInParent) and keeps it until the bed ends.
    template <class Popup, class... Args>
    Popup* Build(Args&&... args)
    {
        Popup* popup = new Popup(std::forward<Args>(args)...);
        Adopt(popup);
        popup->CreateInParent(&m_owner);
        return popup;
    }
    void Adopt(CGuiDialogWindow* popup);
    bool Open(CGuiDialogWindow* popup, bool center = true) { return m_owner.OpenPopup(popup, center); }

    // Driving: the window that gets messages (the owner unless set) and the popup whose controls
    // are found by name (the last built unless set).
    void SetInputWindow(CGuiDialogWindow* window) { m_inputWindow = window; }
    void SetTarget(CGuiDialogWindow* popup) { m_target = popup; }
    KepGuiControl* Find(const char* controlName) const;
    bool Click(const char* controlName);
    bool Type(const char* controlName, const wchar_t* text);
    void Enter();
    void Escape();
    bool Send(UINT message, WPARAM wParam, LPARAM lParam);
    void Frames(int count, float milliseconds);

    // The session and the stage manager.
    void SetSessionMode(int mode) { m_sessionMode = mode; }
    // The main session's connection lost (true: it stands).
    void SetConnected(bool connected) { m_connected = connected; }
    void SetCurrentScene(SceneKind scene) { m_currentScene = scene; }
    void QueueReply(int command, const std::vector<uint8_t>& body);
    bool Deliver(int command, const std::vector<uint8_t>& body);
    bool AnswerBox(Answer answer);
    void CloseBox() { m_boxOpen = false; }
    bool IsBoxOpen() const { return m_boxOpen; }

    const std::vector<PopupNotification>& Notifications() const { return m_owner.notifications; }
    const std::vector<PopupNotification>& StageNotifications() const { return m_stageNotifications; }
    const std::vector<PopupBox>& Boxes() const { return m_boxes; }
    const std::vector<PopupPacket>& Packets() const { return m_packets; }
    const std::vector<PopupWait>& Waits() const { return m_waits; }
    const std::vector<int>& Sounds() const { return m_system.sounds; }
    // The window tree's system: cursor (0, 0), no key down, tick 0 unless the test moves it.
    ScriptedGuiSystem& System() { return m_system; }
    DrawLog& Log() { return m_d3dx.log; }
    PopupTestOwner& Owner() { return m_owner; }
    CGuiRoot& Root() { return m_root; }
    ScriptedGuiEngine& Engine() { return m_engine; }

    // Body writers for scripted replies (little-endian).
    static void AddShort(std::vector<uint8_t>* body, int value);
    static void AddInt(std::vector<uint8_t>* body, int value);

private:
    // The stage manager as the popups reach it, handed down for the bed's lifetime.
    class BoxHost : public IMessageBoxHost
    {
    public:
        bool ShowMessageBox(const wchar_t* text, int mode, const GuiNotifyRecord* yes,
                            const GuiNotifyRecord* no) override;
        bool IsMessageBoxOpen() const override;
        void CloseMessageBox() override;
    };
    class StageHost : public IStageHost
    {
    public:
        void OnNotify(int code, void* object, int value) override;
        SceneKind GetCurrentScene() const override;
        void ShowMessageBox(const wchar_t* text, int mode, int notifyCode, int notifyValue) override;
        bool IsMessageBoxOpen() const override;
    };
    // The main session the bed hands down while it lives: the mode set, packets recorded,
    // waits answered from the queued replies.
    class Session : public IMainSession
    {
    public:
        int32_t GetSessionMode() const override;
        bool SendTCP(CSendPacket* packet) override;
        bool WaitForPacket(int16_t command, DWORD timeout) override;
        bool IsConnected() const override;
        const CChannelInfo* FindBestChannel(int) const override { return nullptr; }
        const CChannelInfo* FindConnectedChannel() const override { return nullptr; }
        bool ConnectChannel(const CChannelInfo*) override { return false; }
    };

    static bool RecordBox(const wchar_t* text, int mode, const GuiNotifyRecord* yes, const GuiNotifyRecord* no);
    CGuiDialogWindow* InputWindow() { return m_inputWindow != nullptr ? m_inputWindow : &m_owner; }
    bool Key(WPARAM key);

    inline static PopupTestBed* s_current = nullptr;

    ScopedCurrentDirectory m_cwd;
    ScopedCustomControlTypes m_customTypes;
    ScriptedGuiEngine m_engine;
    RecordingD3DXFactory m_d3dx;
    FixedTextServices m_textServices;
    // Before the root, which places the cursor as it is made.
    ScriptedGuiSystem m_system;
    ScopedGuiSystem m_handedSystem{ &m_system };
    CGuiRoot m_root;
    PopupTestOwner m_owner;
    std::vector<std::unique_ptr<CGuiDialogWindow>> m_popups;
    CGuiDialogWindow* m_inputWindow = nullptr;
    CGuiDialogWindow* m_target = nullptr;
    int m_sessionMode = 0;
    bool m_connected = true;
    SceneKind m_currentScene = SceneKind::Other;
    bool m_boxOpen = false;
    std::vector<PopupNotification> m_stageNotifications;
    std::vector<PopupBox> m_boxes;
    std::vector<PopupPacket> m_packets;
    std::vector<PopupPacket> m_replies;
    std::vector<PopupWait> m_waits;
    BoxHost m_boxHost;
    StageHost m_stageHost;
    ScopedHandDown<IMessageBoxHost, SetMessageBoxHost> m_handedBoxHost{ &m_boxHost };
    ScopedHandDown<IStageHost, SetStageHost> m_handedStageHost{ &m_stageHost };
    Session m_session;
    ScopedHandDown<IMainSession, SetMainSession> m_sessionLink{ &m_session };
};
