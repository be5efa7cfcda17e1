#pragma once

#include <cstdint>
#include <vector>

class IKepStream;

// The shot a racket special plays (one section of ShotInfo.ini).
struct ShotInfoRow
{
    char m_name[256];
    int32_t m_shotType;
    // -1 for none.
    int32_t m_unstableEffect;
    float m_addedSpeed;
    float m_curve;
    bool m_aimAtCentre;
    float m_targetDepth;
};

// The loaded ShotInfo.ini, one table for the whole program: a racket's special number n plays
// row n - 1.
class CShotInfoTable
{
public:
    static CShotInfoTable* GetInstance();

    // Reads the file into the table; a file that cannot be opened changes nothing (traced with its path).
    void Load(const char* path);
    // Replaces the rows by those of the stream: every section after the first when a Default
    // section exists, whatever their names.
    void Parse(IKepStream* stream);
    // The row of that index, row 0 for any index outside the table, null when it is empty (no
    // racket special can play).
    const ShotInfoRow* GetRow(int index) const;
    int GetRowCount() const;
    // Empties the table (the match's unload).
    void Clear();
    // Empties it and frees its storage (the program's exit).
    void Release();

private:
    CShotInfoTable() {}
    CShotInfoTable(const CShotInfoTable&) = delete;
    CShotInfoTable& operator=(const CShotInfoTable&) = delete;

    std::vector<ShotInfoRow> m_rows;
};
