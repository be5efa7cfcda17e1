/*
 * Asks the server for ranking pages and collects the rows it answers with. RequestPage compares
 * the wanted page with the rows already held and sends only when the page's first row is missing;
 * ReadRows later merges the answer into list A or B and sorts it. The getters hand out pointers
 * into those vectors, so a row pointer must not be kept across a ReadRows call.
 */
#include "client/data/CRankingData.h"

#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

#include <algorithm>
#include <cwchar>

using namespace GameProtocol;

namespace
{
// One less than the 13 units of a row's name array, which leaves a unit for the terminator.
const int16_t kNameChars = 12;

bool SendMain(CSendPacket* packet)
{
    return GetMainSession()->SendTCP(packet);
}

template <typename Row>
const Row* RowAt(int season, const std::vector<Row>& list, int index)
{
    if (season > 0 || index < 0 || index >= int(list.size()))
        return nullptr;
    return &list[size_t(index)];
}

// Counts pages from 0, while RequestPage counts from 1: 10 rows give 9 / 10 = 0 and 11 rows give
// 10 / 10 = 1. The empty list is handled apart because rows - 1 would wrap around.
int LastPage(size_t rows)
{
    return rows == 0 ? 0 : int(rows - 1) / CRankingData::PageRows;
}

}

bool ReadRankingRow(CReceivePacket* packet, CRankingRow* out)
{
    CRankingRow row = {};
    row.m_rank = packet->GetInt();
    row.m_emblem = packet->GetByte();
    row.m_value = packet->GetInt();
    packet->GetWString(row.m_name, kNameChars);
    row.m_level = packet->GetByte();
    row.m_experience = packet->GetInt();
    row.m_wins = packet->GetInt();
    row.m_losses = packet->GetInt();
    row.m_points = packet->GetInt();
    if (packet->HasReadError())
        return false;
    *out = row;
    return true;
}

namespace
{

// Rank and name must both match, so two players tied on one rank are both kept.
bool IsHeld(const std::vector<CRankingRow>& list, const CRankingRow& row)
{
    return std::any_of(list.begin(), list.end(),
                       [&row](const CRankingRow& held)
                       { return held.m_rank == row.m_rank && std::wcscmp(held.m_name, row.m_name) == 0; });
}
}

CRankingData* CRankingData::GetInstance()
{
    static CRankingData s_rankingData;
    return &s_rankingData;
}

CRankingData::CRankingData() = default;

CRankingData::~CRankingData() = default;

void CRankingData::ResetForTests()
{
    m_listA.clear();
    m_listB.clear();
    m_guildList.clear();
}

// A null name goes out as an empty one, so the body keeps its layout.
bool CRankingData::RequestSearch(int season, int kind, uint8_t sub, const wchar_t* name)
{
    if (season > 0 || kind > 1)
        return false;
    CSendPacket request(kRankingSearch);
    request.AddInt(season);
    request.AddByte(uint8_t(kind));
    request.AddByte(sub);
    if (kind == 0 || kind == 1)
        request.AddWString(name != nullptr ? name : L"", kNameChars);
    return SendMain(&request);
}

// False also covers the case where nothing needed sending because the page's first row is already
// held.
bool CRankingData::RequestPage(int season, int kind, int sub, int page)
{
    if (season > 0 || kind > 1 || page < 1)
        return false;
    // Index of the page's first row: page 3 gives 30 - 10 = 20, so it is requested only while at
    // most 20 rows are held. The 64-bit product keeps a very large page number from overflowing.
    const int64_t first = int64_t(page) * PageRows - PageRows;
    size_t held = 0;
    if (kind == 0 && sub == 0)
        held = m_listA.size();
    else if (kind == 0 && sub == 1)
        held = m_listB.size();
    else if (kind == 1 && sub == 0)
        held = m_guildList.size();
    else
        return false;
    if (first < int64_t(held))
        return false;
    CSendPacket request(kRankingPageRequest);
    request.AddInt(season);
    request.AddByte(uint8_t(kind));
    request.AddByte(uint8_t(sub));
    request.AddInt(page);
    return SendMain(&request);
}

bool CRankingData::ReadRows(CReceivePacket* packet)
{
    if (packet == nullptr)
        return false;
    const int32_t season = packet->GetInt();
    const uint8_t kind = packet->GetByte();
    const uint8_t sub = packet->GetByte();
    if (packet->HasReadError())
        return false;
    // Answers that belong to neither list count as handled, and the rest of their body stays
    // unread.
    if (season > 0 || kind != 0 || sub > 1)
        return true;
    // The count is taken as a signed byte: 200 becomes -56 and the loop below reads no rows.
    const int8_t count = int8_t(packet->GetByte());
    if (packet->HasReadError())
        return false;
    // Read whole before any is held: an answer cut short holds nothing.
    std::vector<CRankingRow> rows;
    CRankingRow row;
    for (int i = 0; i < count; ++i)
    {
        if (!ReadRankingRow(packet, &row))
            return false;
        rows.push_back(row);
    }
    std::vector<CRankingRow>& list = sub == 0 ? m_listA : m_listB;
    for (const CRankingRow& read : rows)
    {
        // A row sent twice (a page asked for again) is held once.
        if (!IsHeld(list, read))
            list.push_back(read);
    }
    // Pages can arrive in any order, so the list is sorted again after each merge. The stable sort
    // leaves rows of equal rank in the order they were added.
    std::stable_sort(list.begin(), list.end(),
                     [](const CRankingRow& a, const CRankingRow& b) { return a.m_rank < b.m_rank; });
    return true;
}

const CRankingRow* CRankingData::GetRowA(int season, int index) const
{
    return RowAt(season, m_listA, index);
}
const CRankingRow* CRankingData::GetRowB(int season, int index) const
{
    return RowAt(season, m_listB, index);
}
const CGuildRankingRow* CRankingData::GetGuildRow(int season, int index) const
{
    return RowAt(season, m_guildList, index);
}
int CRankingData::GetLastPageA(int season) const
{
    return season > 0 ? 0 : LastPage(m_listA.size());
}
int CRankingData::GetLastPageB(int season) const
{
    return season > 0 ? 0 : LastPage(m_listB.size());
}
int CRankingData::GetLastGuildPage(int season) const
{
    return season > 0 ? 0 : LastPage(m_guildList.size());
}
