#pragma once

#include <string>

// The text of an AI level file: Default with its five cell values, then the given level sections,
// each with every key; serveProbability marks the file so a test can tell the tables apart.
inline std::string AILevelSection(int level, int serveProbability, bool withLob = true, bool charge = true)
{
    std::string text = "[Level" + std::to_string(level) + "]\n";
    text += "Tackle = 1\nCharge = " + std::string(charge ? "1" : "0") + "\nSmash = 0\nPredict_Movement = 1\n";
    text += "Hit_Direction = 1\nSlice = 0\n";
    if (withLob)
        text += "Lob = 1\n";
    text += "NetPlay = 0\nSkill_Shot = 1\nMax_Serve_Probability = " + std::to_string(serveProbability) + "\n";
    text += "Attack_Skill_Shot_Chance = 40\nDefend_Skill_Shot_Chance = 30\nPickup_Crystal = " +
            std::string(level >= 7 ? "1" : "0") + "\nCrystal_Radius_Check = 35.5\nBall_Speed_Modifier = 0." +
            std::to_string(level % 10) + "\n";
    return text;
}

inline std::string AIDefaultSection()
{
    return "[Default]\nMaxCells_X = 10\nMaxCells_X_Doubles = 14\nMaxCells_Z = 20\nNetPlay_Distance = 6\n"
           "Receive_Serve_Distance = 2\nDebugMode_AITrace_Output = 0\n";
}

// Levels 1 to 3 of a file whose rows carry serve probability marker + level.
inline std::string AILevelFile(int marker)
{
    std::string text = AIDefaultSection();
    for (int level = 1; level <= 3; ++level)
        text += AILevelSection(level, marker + level);
    return text;
}
