#pragma once

#include <string>

// One dungeon quest of the quest list ("Res/Script/Quest/Quest_List.xml"): what a player needs to
// start it, the random-map info its floors use, its texts in the user's language, its icon and
// five results with their chances. The list only carries Enable, RequireGold and the results.
struct QuestListRecord
{
    enum
    {
        ResultCount = 5
    };

    int m_index = -1;
    int m_enable = 0;
    int m_requireLevel = 1;
    int m_requireGold = 0;
    int m_randInfoIdx = 1;
    std::wstring m_name;
    // Empty when the file gives none.
    std::wstring m_desc;
    std::wstring m_dungeon;
    // A registered item icon.
    std::string m_icon;
    int m_result[ResultCount] = {};
    int m_resultPr[ResultCount] = {};
};
