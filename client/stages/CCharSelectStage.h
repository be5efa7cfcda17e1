#pragma once

#include "client/net/CChannelInfo.h"
#include "client/popups/character/CGuiPopCharDelete.h"
#include "client/popups/character/CGuiPopCharSelection.h"
#include "client/popups/character/CGuiPopCreateChar.h"
#include "client/popups/options/CGuiPopServerList.h"
#include "client/stages/CStage.h"

class CCharInfo;
class CGuiCtrlCharSlot;
class CGuiCtrlCharacter;
struct CChannelInfo;

// Stage 2: the account's characters in ten slots with a 3D view of the current one, their
// creation and deletion, the channel choice and the connection to its game server. A new
// account is led through the model choice and the nickname without a click. Character data is
// read from the account every time, never copied.
class CCharSelectStage : public CStage
{
public:
    enum
    {
        IdNotice = 0,
        IdChannel = 1,
        IdCharacter = 2,
        IdFirstSlot = 3,
        IdCreate = 13,
        IdDelete = 14,
        IdOption = 15,
        IdMint = 16,
        IdExit = 17,
        IdConnect = 18,
        BindingCount = 19,
        SlotCount = 10,
        NotifyCharSlot = 28,
        NotifyDelete = 30,
        NotifyCharSelected = 38,
        NotifyChannelChosen = 53,
        StageMainMenu = 3,
        DeleteReplyTimeout = 10000,
    };

    static constexpr float FirstRetrySeconds = 5.0f;
    static constexpr float RetrySeconds = 3.0f;

    CCharSelectStage();
    ~CCharSelectStage() override;

    void Destroy() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    bool FrameMove(float elapsed) override;
    bool OnPacket(CReceivePacket* packet) override;

    const CChannelInfo* GetSelectedChannel() const { return m_selectedChannel; }
    float GetRetryTimer() const { return m_retryTimer; }
    CGuiPopCreateChar& GetCreateCharPopup() { return m_createChar; }
    CGuiPopCharSelection& GetCharSelectionPopup() { return m_charSelection; }
    CGuiPopCharDelete& GetCharDeletePopup() { return m_charDelete; }
    CGuiPopServerList& GetServerListPopup() { return m_serverList; }

private:
    void PickQuickJoinChannel();
    void SelectChannel(const CChannelInfo* channel);
    void RequestCharDetails(CCharInfo* character);
    void OnCharDetails(CReceivePacket* packet);
    void OnCharDeleted(CReceivePacket* packet);
    void RequestChannelList();
    void ConnectToChannel();
    void DeleteCurrentChar();
    void UpdateButtons(CCharInfo* current);
    void GuideCreation(CCharInfo* current);
    bool IsPopupOpen() const;
    void SetButtonEnabled(int id, bool enabled);

    CGuiCtrlCharacter* m_view;
    CGuiCtrlCharSlot* m_slots[SlotCount];
    CGuiPopCreateChar m_createChar;
    CGuiPopCharSelection m_charSelection;
    CGuiPopCharDelete m_charDelete;
    // Points at m_channelCopy or is null: the session's channel list may be replaced (a new list,
    // a disconnect) without the stage being told, so the stage keeps its own copy of the pick.
    const CChannelInfo* m_selectedChannel;
    CChannelInfo m_channelCopy;
    float m_retryTimer;
    CGuiPopServerList m_serverList;
};
