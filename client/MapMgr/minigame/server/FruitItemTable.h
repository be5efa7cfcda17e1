#pragma once

// The fruit reward table: for each of five songs, up to 20 {probability, item count} pairs and
// up to 20 {probability, item index} pairs. Read and traced; no local answer draws on it.
class FruitItemTable
{
public:
    static constexpr int kSongCount = 5;
    static constexpr int kPairCount = 20;

    struct Pair
    {
        int probability;
        int value;
    };
    struct List
    {
        int count;
        Pair pairs[kPairCount];
    };

    FruitItemTable() { Clear(); }

    bool LoadItemTable(const char* path);
    void Clear();

    const List& GetItemCounts(int song) const { return m_itemCounts[song]; }
    const List& GetItemProbabilities(int song) const { return m_itemProbabilities[song]; }

private:
    List m_itemCounts[kSongCount];
    List m_itemProbabilities[kSongCount];
};
