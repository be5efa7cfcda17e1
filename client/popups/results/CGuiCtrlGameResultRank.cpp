/*
 * Turns the ranking packet into a list of entries and shows them in four fixed rows.
 * ReadFromPacket joins each record with the matching player's name, kind and character, then
 * Refresh fills the rows in list order. Names are copied, so the rows do not depend on the player
 * objects afterwards.
 */
#include "client/popups/results/CGuiCtrlGameResultRank.h"

#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/results/GameResultRankRecord.h"
#include "client/popups/results/IMatchResultPlayers.h"
#include "engine/include/KepText.h"

#include <cstring>
#include <new>

namespace
{

const GuiControlBinding kBindings[CGuiCtrlGameResultRank::RowCount] = {
    { 0, "cUser00", CGuiCtrlUserRankResult::TypeId },
    { 1, "cUser01", CGuiCtrlUserRankResult::TypeId },
    { 2, "cUser02", CGuiCtrlUserRankResult::TypeId },
    { 3, "cUser03", CGuiCtrlUserRankResult::TypeId },
};

}

KepGuiControl* CreateGuiCtrlGameResultRank(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlGameResultRank(owningLayout);
}

CGuiCtrlGameResultRank::CGuiCtrlGameResultRank(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, TypeId, "GuiCtrl_GameResultRank.xml", kBindings, RowCount)
{
}

const GameResultRankEntry* CGuiCtrlGameResultRank::GetEntry(int index) const
{
    // An index outside the list gives null. The pointer refers into m_entries, so the next
    // successful ReadFromPacket makes it invalid.
    return index >= 0 && index < GetEntryCount() ? &m_entries[size_t(index)] : nullptr;
}

void CGuiCtrlGameResultRank::ReadFromPacket(CReceivePacket* packet)
{
    std::vector<GameResultRankRecord> records;
    // Reading into a local list keeps the previous ranking on the screen when the read fails.
    if (!ReadGameResultRanking(packet, &records))
        return;
    m_entries.clear();
    for (size_t position = 0; position < records.size(); ++position)
    {
        const GameResultRankRecord& record = records[position];
        IMatchResultPlayer* player = GetMatchResultPlayers()->FindPlayerById(record.m_playerId);
        // A record whose player is no longer found is skipped, so the list can be shorter than the
        // packet's.
        if (player == nullptr)
            continue;
        GameResultRankEntry entry;
        std::memset(&entry, 0, sizeof entry);
        entry.m_kind = player->GetKind();
        entry.m_characterType = player->GetCharacterType();
        const wchar_t* name = player->GetName();
        KepFormatTextW(entry.m_name, GameResultRankEntry::NameUnits, L"%ls", name != nullptr ? name : L"");
        // This is the place in the packet, not in m_entries: if the second of three players has
        // left, the two rows carry 0 and 2.
        entry.m_finishingIndex = int32_t(position);
        entry.m_playerId = record.m_playerId;
        entry.m_kept = record.m_kept;
        entry.m_experience = record.m_experience;
        entry.m_gold = record.m_gold;
        entry.m_bonusFlags = record.m_bonusFlags;
        m_entries.push_back(entry);
    }
    Refresh();
}

void CGuiCtrlGameResultRank::Refresh()
{
    for (int row = 0; row < RowCount; ++row)
    {
        CGuiCtrlUserRankResult* rankRow = dynamic_cast<CGuiCtrlUserRankResult*>(GetChild(row));
        if (rankRow == nullptr)
            continue;
        // Each row is hidden first, so rows filled by an earlier, longer ranking do not stay
        // visible.
        rankRow->Show(false);
        // Entries beyond the fourth stay in the list but have no row.
        if (row >= GetEntryCount())
            continue;
        rankRow->SetEntry(m_entries[size_t(row)]);
        rankRow->Show(true);
    }
}
