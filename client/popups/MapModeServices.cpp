/*
 * Holds the live table of calls behind the quest and single-mode popups. Callers get it by
 * reference and may overwrite single entries; a reset replaces the whole table, dropping them all.
 */
#include "MapModeServices.h"

#include "ProductInfo.h"

namespace
{

const MapQuestLocation* NoLocation(int)
{
    return nullptr;
}

const MapQuestChallenge* NoChallenge(int)
{
    return nullptr;
}

// Agrees with NoLogEntry: a loop bounded by this size never asks for an entry.
int EmptyLogSize(int)
{
    return 0;
}

const MapQuestLogEntry* NoLogEntry(int, int)
{
    return nullptr;
}

void NoSort(int, int, bool) {}

int NoQuests()
{
    return 0;
}

const QuestListRecord* NoQuest(int)
{
    return nullptr;
}

bool NoGate()
{
    return false;
}

void NoSide(int, const ChallengeMatchSide*) {}

void NoModeWord(int) {}

void NoStageChange(int) {}

void NoLocationReset() {}

const Product* FindCatalogueProduct(int index)
{
    return ProductInfo::GetInstance()->FindProduct(index);
}

// Entries are positional; NoModeWord and NoStageChange share a signature, so swapping them would
// compile.
const CMapModeServices kDefaults = {NoLocation, NoChallenge, EmptyLogSize, NoLogEntry, NoSort,     NoQuests,
                                    NoQuest,    NoGate,      NoSide,       NoModeWord, NoStageChange, NoLocationReset, FindCatalogueProduct};

CMapModeServices g_mapModeServices = kDefaults;

}

CMapModeServices& GetMapModeServices()
{
    return g_mapModeServices;
}

void ResetMapModeServices()
{
    g_mapModeServices = kDefaults;
}
