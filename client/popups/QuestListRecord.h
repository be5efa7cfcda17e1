#pragma once

#include <string>

// One quest of the quest list.
struct QuestListRecord
{
    int m_index;
    int m_requireLevel;
    std::wstring m_desc;
};
