/*
 * Maps stage numbers to the functions that make the stages and to the scene kinds told to the
 * lower layers. Both tables are indexed by stage number, so a row's position is its meaning:
 * moving a row in one table without the other gives a stage the wrong kind. The table of factories
 * is handed out whole, while the scene table is read through SceneOfStage and searched backwards
 * by StageOfScene.
 */
#include "client/stages/CCharSelectStage.h"
#include "client/stages/CDebugStage.h"
#include "client/stages/CLobbyStage.h"
#include "client/stages/CLobbyStage2.h"
#include "client/stages/CLoginStage.h"
#include "client/stages/CLogoStage.h"
#include "client/stages/CMainStage.h"
#include "client/stages/CMainStage2.h"
#include "client/stages/CRankingStage.h"
#include "client/stages/CStageManager.h"
#include "client/stages/house/CHouseStage.h"
#include "client/stages/match/CGameStage.h"
#include "client/stages/rooms/CRoomChatStage.h"
#include "client/stages/rooms/CRoomGameStage.h"
#include "client/stages/rooms/CRoomGameStage2.h"
#include "client/stages/rooms/CRoomHouseStage.h"
#include "client/stages/shop/CPocketStage.h"
#include "client/stages/shop/CShopStage.h"
#include "client/stages/solo/CChallengeStage.h"
#include "client/stages/solo/CQuestRoomStage.h"
#include "client/stages/solo/CQuestStage.h"
#include "client/stages/solo/CSingleModeStage.h"
#include "client/stages/solo/CTutorialStage.h"

namespace
{

// Gives each stage class a plain function whose address fits StageFactory, which a constructor
// cannot offer. The new stage is not kept here; it belongs to the caller.
template <class Stage>
CStage* Make()
{
    return new Stage();
}

// Index = stage number.
const StageTableRow g_builtInStages[CStageManager::StageCount] = {
    { Make<CDebugStage>, nullptr },                  // 0
    { Make<CLoginStage>, nullptr },                  // 1
    { Make<CCharSelectStage>, nullptr },             // 2
    { Make<CMainStage>, Make<CMainStage2> },         // 3
    { Make<CLogoStage>, nullptr },                   // 4
    { Make<CLobbyStage>, Make<CLobbyStage2> },       // 5 lobby
    { Make<CRoomGameStage>, Make<CRoomGameStage2> }, // 6 game room
    { Make<CRoomChatStage>, nullptr },               // 7 chat room
    { Make<CRoomHouseStage>, nullptr },              // 8 house room
    { Make<CShopStage>, nullptr },                   // 9 shop
    { Make<CGameStage>, nullptr },                   // 10 match
    { Make<CTutorialStage>, nullptr },               // 11 tutorial
    { Make<CPocketStage>, nullptr },                 // 12 pocket
    { Make<CQuestStage>, nullptr },                  // 13 quest map
    { Make<CQuestRoomStage>, nullptr },              // 14 quest room
    { Make<CHouseStage>, nullptr },                  // 15 house
    { Make<CRankingStage>, nullptr },                // 16 ranking
    { Make<CSingleModeStage>, nullptr },             // 17 single mode
    { Make<CChallengeStage>, nullptr },              // 18 challenge
};

// What the layers below the screens tell apart, by stage number.
const SceneKind g_stageScenes[CStageManager::StageCount] = {
    SceneKind::Other,     // 0 debug
    SceneKind::Other,     // 1 login
    SceneKind::Other,     // 2 character select
    SceneKind::MainMenu,  // 3
    SceneKind::Other,     // 4 logo
    SceneKind::Lobby,     // 5
    SceneKind::GameRoom,  // 6
    SceneKind::ChatRoom,  // 7
    SceneKind::HouseRoom, // 8
    SceneKind::Other,     // 9 shop
    SceneKind::Match,     // 10
    SceneKind::Tutorial,  // 11
    SceneKind::Pocket,    // 12
    SceneKind::QuestMap,  // 13
    SceneKind::QuestRoom, // 14
    SceneKind::Other,     // 15 house
    SceneKind::Other,     // 16 ranking
    SceneKind::Other,     // 17 single mode
    SceneKind::Challenge, // 18
};

}

const StageTableRow* CStageManager::GetStageTable()
{
    return g_builtInStages;
}

SceneKind CStageManager::SceneOfStage(int index)
{
    // The range is checked before the table is read, so -1 or 19 gives None instead of reading
    // past the table.
    return index >= 0 && index < StageCount ? g_stageScenes[index] : SceneKind::None;
}

int CStageManager::StageOfScene(SceneKind scene)
{
    // Other stands for several stages, so it has no single number; without this check the search
    // would answer 0, the first row that holds it. Lobby, which stands in one row, gives 5.
    if (scene == SceneKind::None || scene == SceneKind::Other)
        return -1;
    for (int index = 0; index < StageCount; ++index)
    {
        if (g_stageScenes[index] == scene)
            return index;
    }
    return -1;
}
