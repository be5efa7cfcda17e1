#pragma once

// The kind of screen that is up, as the layers below the screens tell screens apart. They ask the
// stage host for it and never for a screen's number: client/stages maps each number to its kind.
enum class SceneKind
{
    // No screen is up (before the first, or while the host is not handed down).
    None,
    // A screen none of the lower layers tells apart (login, logo, shop, house, ranking, ...).
    Other,
    MainMenu,
    Lobby,
    GameRoom,
    ChatRoom,
    HouseRoom,
    // The network match screen.
    Match,
    Tutorial,
    Pocket,
    QuestMap,
    // The local matches against computer players: the quest room and the challenge.
    QuestRoom,
    Challenge,
};
