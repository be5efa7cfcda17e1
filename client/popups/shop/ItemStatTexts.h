#pragma once

#include "engine/include/KepPlatform.h"

#include <cstddef>

class KepGuiControl;
struct CPartsStatSum;
struct ItemHouseDeco;
struct ItemPetItem;
struct ItemRecipeInfo;

// The item texts shared by the shop's tooltip, the product contents and the inventory tooltip.
// Each appends to a wide buffer of PopupItemTextSize characters and never writes past it: what
// does not fit is cut. A missing record adds nothing.

// The level line, then the non-zero stats, hit points, speeds and skill-shot slots of a costume part.
void FormatPartsStatsText(wchar_t* text, int level, const CPartsStatSum& stats);
// The non-zero stats, life, stomach and energy of a pet item.
void FormatPetItemStatsText(wchar_t* text, const ItemPetItem* record);
// The housing points and the four bonuses of a house decoration.
void FormatHouseDecoText(wchar_t* text, const ItemHouseDeco* record);
// The materials of a recipe that exist in the material table, then the gold it needs.
void FormatRecipeText(wchar_t* text, const ItemRecipeInfo* record);
// Removes every line feed at the end of the text.
void TrimTrailingLineFeeds(wchar_t* text);

// The name colour of an item grade; false (leave the colour as it is) for grades outside 0..6.
bool GetItemGradeColor(int grade, D3DCOLOR* color);
// Sets the grade's colour on every state of the control's text; other grades change nothing.
void ApplyItemGradeColor(KepGuiControl* control, int grade);
