#pragma once

#include <cstdint>
#include <vector>

class CReceivePacket;

struct CRankingRow
{
    enum
    {
        NameUnits = 13
    };

    int32_t m_rank;
    // The picture shown beside the rank.
    uint8_t m_emblem;
    int32_t m_value;
    wchar_t m_name[NameUnits];
    uint8_t m_level;
    int32_t m_experience;
    int32_t m_wins;
    int32_t m_losses;
    int32_t m_points;
};

struct CGuildRankingRow
{
    enum
    {
        NameUnits = 13
    };

    int32_t m_rank;
    int32_t m_unused;
    wchar_t m_name[NameUnits];
    uint8_t m_level;
    // 1 private, 0 public.
    uint8_t m_private;
    int32_t m_wins;
    int32_t m_losses;
    int32_t m_points;
};

static_assert(sizeof(CRankingRow) == 56, "personal ranking row");
static_assert(sizeof(CGuildRankingRow) == 48, "guild ranking row");

// A personal row in its wire form; false, with out untouched, when the body ends early.
bool ReadRankingRow(CReceivePacket* packet, CRankingRow* out);

// The ranking rows the ranking screen has loaded so far, ten to a page, each list in ascending
// order of rank: two personal rankings (A and B) and a guild ranking that no answer fills. Only
// season 0 exists.
class CRankingData
{
public:
    enum
    {
        PageRows = 10
    };

    static CRankingData* GetInstance();
    ~CRankingData();

    // True when the request went out.
    bool RequestSearch(int season, int kind, uint8_t sub, const wchar_t* name);
    bool RequestPage(int season, int kind, int sub, int page);
    // Reads a page answer behind its result word. False, with nothing held, when the body ends
    // early; answers of other kinds and seasons read as nothing.
    bool ReadRows(CReceivePacket* packet);

    const CRankingRow* GetRowA(int season, int index) const;
    const CRankingRow* GetRowB(int season, int index) const;
    const CGuildRankingRow* GetGuildRow(int season, int index) const;
    int GetLastPageA(int season) const;
    int GetLastPageB(int season) const;
    int GetLastGuildPage(int season) const;

    // Every list emptied (tests).
    void ResetForTests();

private:
    CRankingData();
    CRankingData(const CRankingData&) = delete;
    CRankingData& operator=(const CRankingData&) = delete;

    std::vector<CRankingRow> m_listA;
    std::vector<CRankingRow> m_listB;
    std::vector<CGuildRankingRow> m_guildList;
};
