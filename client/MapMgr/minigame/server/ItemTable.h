#pragma once

#include <vector>

// The fishing reward table: five levels "A" to "E", each a threshold and a list of rows giving
// the difficulty group of the fishing bar a bite hands the player, with its probability.
class ItemTable
{
public:
    static constexpr int kLevelCount = 5;

    struct Row
    {
        int group;
        int probability;
        int itemIndex;
    };

    ItemTable() { Clear(); }

    // True when all five thresholds were read (at least 0).
    bool LoadItemTable(const char* path);
    void Clear();
    // The first level whose threshold is at least level; its rows summed in file order until the
    // sum reaches roll give the group; -1 without such a level or row.
    int PickItem(int level, int roll) const;

    int GetThreshold(int level) const { return m_thresholds[level]; }
    const std::vector<Row>& GetRows(int level) const { return m_rows[level]; }

private:
    std::vector<Row> m_rows[kLevelCount];
    int m_thresholds[kLevelCount];
};
