#pragma once

#include "client/data/CCharInfo.h"
#include "client/data/CRankingData.h"
#include "client/stages/CStage.h"

class CGuiCtrlCharacter;
class CGuiCtrlGuildRankingInfo;
class CGuiCtrlRankingInfo;
class KepGuiIMEEditBox;
class KepGuiStatic;

// Stage 16: the current character in a view with its own ranking, ten rows a page of the two
// personal rankings (or of the guild ranking, which no answer fills), page buttons and a search
// by name. The rows come from CRankingData, which asks only for pages it does not hold; the
// pending flags take the send result, so a request that never left disables nothing.
class CRankingStage : public CStage
{
public:
    enum
    {
        IdBack = 0,
        IdMyCharacterName = 1,
        IdMyCharacterRanking = 2,
        IdCharName = 3,
        IdSeason = 4,
        IdSeasonPrevPage = 5,
        IdSeasonNextPage = 6,
        IdCharacter = 7,
        IdRankPersonal = 8,
        IdRankGuild = 9,
        IdFirstPersonalTab = 10,
        IdFirstGuildTab = 14,
        IdFirstRow = 16,
        IdFirstGuildRow = 26,
        IdPersonalSearchRank = 36,
        IdGuildSearchRank = 37,
        IdSearchName = 38,
        IdSearch = 39,
        IdPrevPage = 40,
        IdNextPage = 41,
        BindingCount = 42,
        RowCount = 10,
        PersonalTabs = 4,
        GuildTabs = 2,
        MaxSearchLength = 12,
        KindPersonal = 0,
        KindGuild = 1,
        StageLobby = 5,
    };

    CRankingStage();
    ~CRankingStage() override;

    void Destroy() override;
    void CreateWithId(CGuiWindow* parent, int id) override;
    bool OnOpen() override;
    void OnClose() override;
    void Refresh() override;
    void OnCommand(int id) override;
    bool OnPacket(CReceivePacket* packet) override;

    int GetKind() const { return m_kind; }
    int GetPersonalTab() const { return m_personalTab; }
    int GetGuildTab() const { return m_guildTab; }
    int GetPersonalPage(int tab) const { return m_personalPages[tab]; }
    int GetOwnRanking() const { return m_ownRanking; }
    bool IsPagePending() const { return m_pagePending; }
    bool IsSearchPending() const { return m_searchPending; }
    const CRankingRow& GetSearchRow() const { return m_searchRow; }
    const CCharInfo& GetCharacterCopy() const { return m_character; }

private:
    void SetKind(int kind);
    int CurrentTab() const;
    int& CurrentPage();
    void RequestCurrentPage();
    void EmptySearchBox();
    void OnSearchAnswer(CReceivePacket* packet);
    void OnPageAnswer(CReceivePacket* packet);
    void RefreshCharacter();
    void RefreshButtons();
    void RefreshRows();

    CRankingData* m_rankingData;
    KepGuiStatic* m_charName;
    CGuiCtrlRankingInfo* m_rows[RowCount];
    CGuiCtrlGuildRankingInfo* m_guildRows[RowCount];
    CGuiCtrlRankingInfo* m_personalSearchRank;
    CGuiCtrlGuildRankingInfo* m_guildSearchRank;
    KepGuiIMEEditBox* m_searchName;
    int m_season;
    int m_kind;
    int m_personalTab;
    int m_guildTab;
    int m_ownRanking;
    CGuiCtrlCharacter* m_view;
    CCharInfo m_character;
    bool m_pagePending;
    bool m_searchPending;
    CRankingRow m_searchRow;
    CGuildRankingRow m_guildSearchRow;
    int m_personalPages[PersonalTabs];
    int m_guildPages[GuildTabs];
};
