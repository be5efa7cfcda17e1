#pragma once

#include "client/data/CRoomInfo.h"
#include "client/gui/windows/CSprite2D.h"
#include "client/popups/quest/CGuiPopQuestList.h"
#include "client/popups/quest/CGuiPopQuestMsg.h"
#include "client/stages/rooms/CRoomStage.h"
#include "client/stages/rooms/RoomChatBubbles.h"

#include <cstdint>
#include <string>

class CGuiCtrlChatUser;
class CGuiCtrlMaterialObtion;
class IKepEngine;
class IKepInput;
class KepGuiButton;
class KepGuiStatic;
class MapCharacter;
struct HouseRoomUserEntry;

// The house room (stage 8): a chat room held on a house's maps. The members walk the house as
// map characters on the server's word (a floor click asks for a walk target, 6308), chat in
// bubbles over their name tags, fish, shake the fruit trees, pick up item boxes and see the
// house's furniture; the master (the owner) opens a dungeon quest through the room's gate and
// ends it. Sixteen cards list the members by room id.
class CRoomHouseStage : public CRoomStage
{
public:
    enum
    {
        IdNotice = 0,
        IdBack = 1,
        IdHouseLevel = 2,
        IdChatEdit = 3,
        IdMessenger = 4,
        IdMessengerNotify = 5,
        IdQuestList = 6,
        IdMaterialObtion = 7,
        IdRoomName = 8,
        IdExitQuest = 9,
        IdMyQuestInfo = 10,
        IdOtherQuestInfo = 11,
        IdFirstCard = 12,
        CardCount = 16,
        BindingCount = IdFirstCard + CardCount,
        ChatHistoryId = 4100,
        BubbleAlpha = 50,
        TipsEveryMs = 1800000,
        GradeIconSize = 22,
        HudGradeTexture = 3,
        // DirectInput codes.
        KeyD = 0x20,
        KeyLeftShift = 0x2A,
        KeyF1 = 0x3B,
        KeyF4 = 0x3E,
        NotifyNotice = 9,
        NotifyEventText = 10,
        NotifyKick = 33,
        NotifySendChat = 39,
        NotifyShowInfo = 41,
        NotifyQuestMessageOk = 46,
        NotifyChatBlockOn = 64,
        NotifyChatBlockOff = 65,
        NotifyExitAnswer = 73,
        NotifyQuestChosen = 74,
        NotifyQuestEndAnswer = 75,
        CameraTownView = 7,
        MusicMyHome = 6,
        // The game motions the room plays.
        MotionChatIdle = 11,
        MotionSit = 13,
        MotionSitDown = 14,
        MotionStandUp = 15,
        MotionOtherBite = 23,
        MotionOtherBaitGone = 24,
        MotionStepToward = 28,
        // Action values of 6409 and of the member list: 0-7.
        ActionCount = 8,
        ClickEffect = 2,
        FishingAction = 1,
    };
    static constexpr float CharacterScale = 0.7f;
    static constexpr float FollowSeconds = 1.5f;
    static constexpr float ClickRepeatSeconds = 0.5f;
    static const uint32_t ColourTip = 0xFFFF6464;
    static const uint32_t ColourNotice = 0xFFFF0000;
    static const uint32_t ColourOwnLine = 0xFF9696FF;
    static const uint32_t ColourSpecialLine = 0xFFFFA500;
    static const uint32_t ColourLine = 0xFFFFFFFF;
    static const uint32_t ColourEditFocused = 0xFFFFFFFF;
    static const uint32_t ColourEditIdle = 0x78FFFFFF;
    static const uint32_t ColourHouseLevel = 0xFFFFFF64;
    // Kept as the room's own fixed texts.
    static constexpr const wchar_t* NotMasterText = L"당신은 방장이 아닙니다.";
    static constexpr const wchar_t* EndQuestText = L"퀘스트를 종료하시겠습니까?";
    static constexpr const wchar_t* RefusedText = L"STOP HACKING U NOOB!";

    // Where a bubble of a line of this many UTF-16 units stands from the name tag: half its width
    // to the left and 13 pixels up for every line beyond the first.
    using BubbleOffset = RoomChatBubbles::Offset;
    static BubbleOffset PlaceBubble(size_t units) { return RoomChatBubbles::Place(units); }
    // The HUD texture's source rectangle of a name tag's icon: by grade, or the special mark's.
    static RECT GradeIconSource(int grade, bool specialMark);
    // The motion of a 6409 or member-list action (0-7); -1 for any other.
    static int MotionOfAction(int action);

    CRoomHouseStage();
    ~CRoomHouseStage() override;

    void Destroy() override;
    void Render() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    bool FrameMove(float elapsed) override;
    bool OnPacket(CReceivePacket* packet) override;
    void OnEditEscape(int) override {}
    void AddUserCard(const CCharInfo* user) override;
    void RemoveUserCard(int roomId) override;
    void AddChatLine(const wchar_t* name, const wchar_t* text, int type) override;
    void ReadUserList(CReceivePacket* packet) override;
    void ReadUser(CReceivePacket* packet) override;
    void OnUserLeft(CReceivePacket* packet) override;
    void OnKicked(CReceivePacket* packet) override;

    CGuiCtrlChatUser* GetCard(int roomId) const;
    const CRoomInfo& GetRoomRecord() const { return m_room; }
    const std::wstring& GetLastChat(int roomId) const { return m_bubbles.GetLine(roomId); }
    uint32_t GetLastChatTime(int roomId) const { return m_bubbles.GetTime(roomId); }
    uint32_t GetTipsTime() const { return m_tipsTime; }
    float GetClickRepeatTimer() const { return m_clickRepeat; }
    CGuiPopQuestMsg& GetQuestMessage() { return m_questMessage; }
    CGuiPopQuestList& GetQuestList() { return m_questList; }
    CGuiCtrlMaterialObtion* GetMaterialObtion() const { return m_materialObtion; }
    KepGuiButton* GetExitQuestButton() const { return m_exitQuest; }
    const CGuiTextLabel& GetBubbleLabel() const { return m_bubbles.GetLabel(); }
    // The follow mode's timer (seconds), shared by every house room as the program's one timer.
    static float GetFollowTimer();
    static void ResetFollowTimer();

private:
    bool IsMaster() const;
    bool IsLocalName(const wchar_t* name) const;
    void ShowTips();
    void LoadHouse();
    // A member's new character takes its record, scale, motion, map, cell and walk target.
    void PlaceMember(const HouseRoomUserEntry& entry, MapCharacter* character);
    void OnNewMaster(CReceivePacket* packet);
    void OnWalk(CReceivePacket* packet);
    void OnMotion(CReceivePacket* packet);
    void OnMapMove(CReceivePacket* packet);
    void OnFurnitureList(CReceivePacket* packet);
    void OnItemObtained(CReceivePacket* packet);
    void OnMonsterSpawn(CReceivePacket* packet);
    void OnMonsterSpawning(CReceivePacket* packet);
    void OnItemBoxSpawn(CReceivePacket* packet);
    void OnItemBoxRemove(CReceivePacket* packet);
    void OnFishingPacket(CReceivePacket* packet);
    void OnTreePacket(CReceivePacket* packet);
    // The character of a fishing or tree answer; null (traced) when there is none.
    MapCharacter* FindAnswerCharacter(uint16_t roomId) const;
    void DrawScene(IKepEngine* engine);
    void UpdateQuestMessage(IKepInput* input);
    void ShowQuestMessage();
    void ShowMissingToolMessages();
    void HandleMapInput(float elapsedMs, IKepInput* input, IKepEngine* engine);
    void WalkByMouse(MapCharacter* local, IKepInput* input, IKepEngine* engine, float elapsedMs);
    void SendWalkTarget(MapCharacter* local, int col, int row);
    void PressSitOrStand(IKepInput* input);
    void RenderNameTags();
    void RenderChatBubbles();
    void ClearCards();
    // The own member's busy action, and the cell it comes to rest on with the cell it faces there,
    // each traced as a run line when it changes: what a walk through the room waits for.
    void TraceOwnMember();
    static bool IsCardId(int roomId) { return roomId >= 0 && roomId < CardCount; }

    CRoomInfo m_room;
    CSprite2D m_gradeIcon;
    CGuiCtrlMaterialObtion* m_materialObtion;
    RoomChatBubbles m_bubbles;
    CGuiCtrlChatUser* m_cards[CardCount];
    CGuiCtrlChatUser* m_myQuestInfo;
    CGuiCtrlChatUser* m_otherQuestInfo;
    KepGuiStatic* m_roomName;
    KepGuiButton* m_exitQuest;
    float m_clickRepeat;
    uint32_t m_tipsTime;
    // What TraceOwnMember traced last: map, cell and faced cell of the rest (map -1: none yet).
    struct MemberRest
    {
        int m_map;
        int m_col;
        int m_row;
        int m_facingCol;
        int m_facingRow;
    };
    MemberRest m_tracedRest;
    int m_tracedBusy;
    CGuiPopQuestMsg m_questMessage;
    CGuiPopQuestList m_questList;
};
