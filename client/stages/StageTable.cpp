#include "client/stages/CCharSelectStage.h"
#include "client/stages/CDebugStage.h"
#include "client/stages/CLoginStage.h"
#include "client/stages/CLobbyStage.h"
#include "client/stages/CLobbyStage2.h"
#include "client/stages/CLogoStage.h"
#include "client/stages/CMainStage.h"
#include "client/stages/CMainStage2.h"
#include "client/stages/CStageManager.h"
#include "client/stages/NotBuiltYet.h"
#include "client/stages/rooms/CRoomGameStage.h"
#include "client/stages/rooms/CRoomGameStage2.h"

namespace
{

template <class Stage>
CStage* Make()
{
    return new Stage();
}

// Index = stage number; each screen fills its own slot as it is built.
const StageTableRow g_builtInStages[CStageManager::StageCount] = {
    { Make<CDebugStage>, nullptr },  // 0
    { Make<CLoginStage>, nullptr },  // 1
    { Make<CCharSelectStage>, nullptr },  // 2
    { Make<CMainStage>, Make<CMainStage2> }, // 3
    { Make<CLogoStage>, nullptr },   // 4
    { Make<CLobbyStage>, Make<CLobbyStage2> },  // 5 lobby
    { Make<CRoomGameStage>, Make<CRoomGameStage2> }, // 6 game room
    { MakeStageNotBuiltYet<7>, nullptr }, // 7 chat room
    { MakeStageNotBuiltYet<8>, nullptr }, // 8 house room
    { MakeStageNotBuiltYet<9>, nullptr }, // 9 shop
    { MakeStageNotBuiltYet<10>, nullptr }, // 10 match
    { MakeStageNotBuiltYet<11>, nullptr }, // 11 tutorial
    { MakeStageNotBuiltYet<12>, nullptr }, // 12 pocket
    { MakeStageNotBuiltYet<13>, nullptr }, // 13 quest map
    { MakeStageNotBuiltYet<14>, nullptr }, // 14 quest room
    { MakeStageNotBuiltYet<15>, nullptr }, // 15 house
    { MakeStageNotBuiltYet<16>, nullptr }, // 16 ranking
    { MakeStageNotBuiltYet<17>, nullptr }, // 17 single mode
    { MakeStageNotBuiltYet<18>, nullptr }, // 18 challenge
};

}

const StageTableRow* CStageManager::GetStageTable()
{
    return g_builtInStages;
}
