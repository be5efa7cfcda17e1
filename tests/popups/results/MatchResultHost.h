/*
 * Provides two windows that load sample layouts, and a scripted set of match players, for tests of
 * the result and ranking controls. Each window binds control names to ids and custom types in
 * CreateInParent; its accessors then fetch a control by id and cast it to its type. The custom
 * types have to be registered before a window is created. The player set installs itself as the
 * global lookup when constructed, so controls find the players without being handed them.
 */
#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/popups/results/CGuiCtrlGameRecord.h"
#include "client/popups/results/CGuiCtrlGameResultDetail.h"
#include "client/popups/results/CGuiCtrlGameResultRank.h"
#include "client/popups/results/CGuiCtrlGuardianGameItem.h"
#include "client/popups/results/CGuiCtrlGuildRankingInfo.h"
#include "client/popups/results/CGuiCtrlRankingInfo.h"
#include "client/popups/results/IMatchResultPlayers.h"

#include <map>
#include <string>

// The match screen's controls in its sample layout, bound by row as the screen binds them.
class MatchResultHost : public CGuiDialogWindow
{
public:
    enum
    {
        IdFirstRecord = 0,
        IdRank = 4,
        IdDetail = 5,
        IdGuardian = 6,
        RowCount = 7,
    };

    void CreateInParent(CGuiWindow* parent) override
    {
        // The ids have to agree with the enum above, since the accessors look controls up by those
        // values.
        static const GuiControlBinding kBindings[RowCount] = {
            { 0, "cGameRecord0", CGuiCtrlGameRecord::TypeId },
            { 1, "cGameRecord1", CGuiCtrlGameRecord::TypeId },
            { 2, "cGameRecord2", CGuiCtrlGameRecord::TypeId },
            { 3, "cGameRecord3", CGuiCtrlGameRecord::TypeId },
            { 4, "cGameResultRank", CGuiCtrlGameResultRank::TypeId },
            { 5, "cGameResultDetail", CGuiCtrlGameResultDetail::TypeId },
            { 6, "cGameResultGuardianItem", CGuiCtrlGuardianGameItem::TypeId },
        };
        CGuiDialogWindow::CreateInParent(parent);
        LoadLayout("Gui_InGame.xml", kBindings, RowCount, nullptr, false);
    }

    CGuiCtrlGameRecord* Record(int index)
    {
        // Gives null when the control is missing or of another type, so a test can detect a failed
        // binding.
        return dynamic_cast<CGuiCtrlGameRecord*>(GetControl(IdFirstRecord + index));
    }
    CGuiCtrlGameResultRank* Rank() { return dynamic_cast<CGuiCtrlGameResultRank*>(GetControl(IdRank)); }
    CGuiCtrlGameResultDetail* Detail() { return dynamic_cast<CGuiCtrlGameResultDetail*>(GetControl(IdDetail)); }
    CGuiCtrlGuardianGameItem* Guardian() { return dynamic_cast<CGuiCtrlGuardianGameItem*>(GetControl(IdGuardian)); }
};

// The ranking screen's rows in its sample layout.
class RankingRowsHost : public CGuiDialogWindow
{
public:
    enum
    {
        RowCount = 20,
    };

    void CreateInParent(CGuiWindow* parent) override
    {
        // Static because the bindings keep pointers into these strings, which then stay valid
        // after the function returns.
        static std::string names[RowCount];
        static GuiControlBinding bindings[RowCount];
        for (int i = 0; i < RowCount; ++i)
        {
            // Ids 0 to 9 are personal rows and 10 to 19 guild rows, both numbered from 0 in their
            // names: id 13 becomes "cGuildRankingInfo_03". The name has to be stored before its
            // c_str is taken.
            names[i] = (i < 10 ? "cRankingInfo_0" : "cGuildRankingInfo_0") + std::to_string(i % 10);
            bindings[i] = { unsigned(i), names[i].c_str(),
                            i < 10 ? unsigned(CGuiCtrlRankingInfo::TypeId)
                                   : unsigned(CGuiCtrlGuildRankingInfo::TypeId) };
        }
        CGuiDialogWindow::CreateInParent(parent);
        LoadLayout("Gui_Ranking.xml", bindings, RowCount, nullptr, false);
    }

    CGuiCtrlRankingInfo* Personal(int row) { return dynamic_cast<CGuiCtrlRankingInfo*>(GetControl(row)); }
    // Guild rows follow the ten personal ones, so row 3 is control 13.
    CGuiCtrlGuildRankingInfo* Guild(int row) { return dynamic_cast<CGuiCtrlGuildRankingInfo*>(GetControl(10 + row)); }
};

// Match players the tests script, installed as the match manager's lookup for their lifetime.
class ScriptedMatchPlayers : public IMatchResultPlayers
{
public:
    struct Player : IMatchResultPlayer
    {
        int kind = 2;
        int characterType = 0;
        std::wstring name;
        int roomSlot = 0;
        int GetKind() override { return kind; }
        int GetCharacterType() override { return characterType; }
        const wchar_t* GetName() override { return name.c_str(); }
        int GetRoomSlot() override { return roomSlot; }
    };

    ScriptedMatchPlayers() { SetMatchResultPlayers(this); }
    // Clears the lookup instead of restoring an earlier one, so only one instance should live at a
    // time.
    ~ScriptedMatchPlayers() override { SetMatchResultPlayers(nullptr); }

    void Add(int id, int kind, int characterType, const wchar_t* name, int roomSlot)
    {
        // Creates the player or overwrites the one with the same id. A map does not move its
        // elements, so pointers handed out earlier survive later additions.
        Player& player = m_players[id];
        player.kind = kind;
        player.characterType = characterType;
        player.name = name;
        player.roomSlot = roomSlot;
    }
    void SetLocal(int id) { m_localId = id; }

    IMatchResultPlayer* FindPlayerById(int id) override
    {
        auto found = m_players.find(id);
        return found != m_players.end() ? &found->second : nullptr;
    }
    IMatchResultPlayer* GetLocalPlayer() override { return FindPlayerById(m_localId); }

private:
    std::map<int, Player> m_players;
    // Until SetLocal is called there is no local player: the lookup of -1 gives null unless a
    // player was added under that id.
    int m_localId = -1;
};
