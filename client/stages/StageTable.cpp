#include "client/stages/CCharSelectStage.h"
#include "client/stages/CDebugStage.h"
#include "client/stages/CLoginStage.h"
#include "client/stages/CLobbyStage.h"
#include "client/stages/CLobbyStage2.h"
#include "client/stages/CLogoStage.h"
#include "client/stages/CMainStage.h"
#include "client/stages/CMainStage2.h"
#include "client/stages/CStageManager.h"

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
    { nullptr, nullptr },            // 6 game room
    { nullptr, nullptr },            // 7 chat room
    { nullptr, nullptr },            // 8 house room
    { nullptr, nullptr },            // 9 shop
    { nullptr, nullptr },            // 10 match
    { nullptr, nullptr },            // 11 tutorial
    { nullptr, nullptr },            // 12 pocket
    { nullptr, nullptr },            // 13 quest map
    { nullptr, nullptr },            // 14 quest room
    { nullptr, nullptr },            // 15 house
    { nullptr, nullptr },            // 16 ranking
    { nullptr, nullptr },            // 17 single mode
    { nullptr, nullptr },            // 18 challenge
};

}

const StageTableRow* CStageManager::GetStageTable()
{
    return g_builtInStages;
}
