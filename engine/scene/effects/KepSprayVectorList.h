#pragma once

#include "engine/include/KepPlatform.h"

#include <vector>

// Offset vectors handed out in turn from a spray vector file, starting again after the last.
class KepSprayVectorList
{
public:
    KepSprayVectorList();

    // False only when the file cannot be opened; a file the INI reader refuses, or without its
    // sections, is traced and answers true with an empty list.
    bool Load(const char* path);
    // The next vector, or null for an empty list.
    const D3DXVECTOR3* Next();
    void Clear();
    int GetCount() const { return static_cast<int>(m_vectors.size()); }

private:
    int m_cursor;
    std::vector<D3DXVECTOR3> m_vectors;
};
