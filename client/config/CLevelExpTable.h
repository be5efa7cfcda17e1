#pragma once

#include <vector>

// The experience at which each level begins: entry 0 is 0, entry L (1..count) the total at
// which level L begins; the last level has no upper end. Levels passed in are held to
// 0..count, and lookups use only the levels the file gave.
class CLevelExpTable
{
public:
    CLevelExpTable() : m_count(0), m_loadedCount(0) {}

    // False when the file, its document or its "ExpList" is missing. A file with fewer "Exp"
    // entries than count loads, is reported, and its missing levels are never looked up.
    bool Load(int count, const char* path);

    int GetCount() const { return m_count; }
    int GetLoadedCount() const { return m_loadedCount; }
    int GetExp(int level) const;
    int GetExpInLevel(int level, int experience) const;
    // 0 at and above the last level.
    int GetLevelExpRange(int level) const;
    // 0..1 within the level; 1 at the last level and for a level without a span.
    float GetLevelProgress(int level, int experience) const;
    int GetLevelForExp(int experience) const;

private:
    int ClampLevel(int level) const;

    int m_count;
    int m_loadedCount;
    std::vector<int> m_entries;
};

extern CLevelExpTable g_playerLevelTable;
extern CLevelExpTable g_petLevelTable;
