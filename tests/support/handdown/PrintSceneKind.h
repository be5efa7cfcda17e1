/*
 * Turns a scene kind into text through a table indexed by its numeric value.
 */
#pragma once

#include "client/config/SceneKind.h"

#include <ostream>

// A scene kind by its name in test messages and gtest's failures.
inline std::ostream& operator<<(std::ostream& out, SceneKind scene)
{
    // The order must follow the enumerators' values: 0 prints None, 12 prints Challenge.
    static const char* const names[] = { "None",     "Other",     "MainMenu", "Lobby",    "GameRoom",
                                         "ChatRoom", "HouseRoom", "Match",    "Tutorial", "Pocket",
                                         "QuestMap", "QuestRoom", "Challenge" };
    const int index = static_cast<int>(scene);
    // A value past the table, such as 13, prints as SceneKind(13).
    if (index >= 0 && index < static_cast<int>(sizeof(names) / sizeof(names[0])))
        return out << names[index];
    return out << "SceneKind(" << index << ")";
}
