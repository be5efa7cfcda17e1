/*
 * Builds the descriptive text of items by appending lines to a wide buffer the caller supplies,
 * and chooses the text colour for an item grade. The formatters run one after another over the
 * same buffer, so the order of calls is the order on screen. They look captions up by key in the
 * client context and add them through the small helpers at the top, which hand the buffer size on
 * to AppendPopupText. Some blocks end in one or more line feeds, and TrimTrailingLineFeeds takes
 * these off once the text is complete.
 */
#include "client/popups/shop/ItemStatTexts.h"

#include "client/config/CClientContext.h"
#include "client/data/items/CPartsStatSum.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemMaterialList.h"
#include "client/data/items/ItemPetItemList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/gui/widgets/controls/KepGuiControl.h"
#include "client/popups/common/PopupText.h"

#include <cwchar>

namespace
{

// A key that has no text yields an empty string, so the result can go straight into a %s argument
// without a null test.
const wchar_t* Text(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

// The formatters here add their text through this function, which passes PopupItemTextSize as the
// limit. The caller's buffer must therefore really have that many characters, since only a pointer
// arrives here.
void Append(wchar_t* text, const wchar_t* format, const PopupTextArgs& args)
{
    AppendPopupText(text, PopupItemTextSize, format, args);
}

void AppendLine(wchar_t* text)
{
    Append(text, L"\n", {});
}

void AppendKeyValueLine(wchar_t* text, const char* key, int value)
{
    Append(text, L"%s : %d\n", { Text(key), value });
}

}

// Works in blocks: each optional block first tests whether it has anything to show, then adds a
// line feed to set itself apart, so an absent block leaves no gap.
void FormatPartsStatsText(wchar_t* text, int level, const CPartsStatSum& stats)
{
    AppendKeyValueLine(text, "GUI_LEVEL", level);

    // The order must match the indexes of m_stats, because the same index picks both the caption
    // and the value below.
    static const char* const kStatKeys[CPartsStatSum::StatCount] = { "GUI_STR", "GUI_STA", "GUI_DEX", "GUI_WIL" };
    bool anyStat = false;
    // A first pass decides whether the separating line feed is wanted at all. With stats 0, 0, 5,
    // 0 it finds one, and the loop below then prints just the GUI_DEX line with 5.
    for (uint8_t stat : stats.m_stats)
        anyStat = anyStat || stat != 0;
    if (anyStat)
    {
        AppendLine(text);
        for (int stat = 0; stat < CPartsStatSum::StatCount; ++stat)
        {
            if (stats.m_stats[stat] != 0)
                AppendKeyValueLine(text, kStatKeys[stat], stats.m_stats[stat]);
        }
    }

    if (stats.m_addHP != 0)
    {
        AppendLine(text);
        Append(text, L"HP : %d\n", { stats.m_addHP });
    }

    // This condition names the same six fields that are printed inside. A speed added below must
    // be added here too, or it stays hidden when it is the only one set.
    if (stats.m_smashSpeed != 0 || stats.m_serveSpeed != 0 || stats.m_lobSpeed != 0 || stats.m_chargeshotSpeed != 0 ||
        stats.m_moveSpeed != 0 || stats.m_ballSpin != 0)
    {
        AppendLine(text);
        if (stats.m_smashSpeed != 0)
        {
            AppendKeyValueLine(text, "GUI_SMASH_SPEED", stats.m_smashSpeed);
            // kept: the smash line stands apart from the other speeds
            AppendLine(text);
        }
        if (stats.m_serveSpeed != 0)
            AppendKeyValueLine(text, "GUI_SERVE_SPEED", stats.m_serveSpeed);
        if (stats.m_lobSpeed != 0)
            AppendKeyValueLine(text, "GUI_LOB_SPEED", stats.m_lobSpeed);
        if (stats.m_chargeshotSpeed != 0)
            AppendKeyValueLine(text, "GUI_CHARGESHOT_SPEED", stats.m_chargeshotSpeed);
        if (stats.m_moveSpeed != 0)
            AppendKeyValueLine(text, "GUI_MOVE_SPEED", stats.m_moveSpeed);
        if (stats.m_ballSpin != 0)
        {
            AppendLine(text);
            AppendKeyValueLine(text, "GUI_BALL_SPIN", stats.m_ballSpin);
        }
    }

    // ATSS and DFSS: the attack and defence skill-shot slots.
    const int32_t attackSlot = stats.m_further[0];
    const int32_t defenceSlot = stats.m_further[1];
    // The m_socket number appears only along with an attack or defence slot; a part with both
    // slots at zero shows nothing of this block.
    if (attackSlot != 0 || defenceSlot != 0)
    {
        AppendLine(text);
        AppendKeyValueLine(text, "GUI_SKILLSHOT_SLOT", stats.m_socket);
        AppendLine(text);
        if (attackSlot != 0)
            Append(text, L"%s : %s\n", { Text("GUI_ATSS"), Text("GUI_AVAILABLE") });
        if (defenceSlot != 0)
            Append(text, L"%s : %s\n", { Text("GUI_DFSS"), Text("GUI_AVAILABLE") });
    }
}

void FormatPetItemStatsText(wchar_t* text, const ItemPetItem* record)
{
    if (record == nullptr)
        return;
    // The rows are printed in table order, so a further value needs just one more row here.
    const struct
    {
        const char* key;
        int value;
    } lines[] = {
        { "GUI_STR", record->m_str },         { "GUI_STA", record->m_sta },
        { "GUI_DEX", record->m_dex },         { "GUI_WIL", record->m_wil },
        { "GUI_LIFE_UP", record->m_lifeUp },  { "GUI_MAX_LIFE_UP", record->m_maxLifeUp },
        { "GUI_STOMACH", record->m_stomach }, { "GUI_ENERGY", record->m_energy },
    };
    for (const auto& line : lines)
    {
        if (line.value != 0)
            AppendKeyValueLine(text, line.key, line.value);
    }
}

void FormatHouseDecoText(wchar_t* text, const ItemHouseDeco* record)
{
    if (record == nullptr)
        return;
    Append(text, L"%s : %d", { Text("TIP_HOUSE_HOUSING_POINT"), record->m_housingPoint });
    AppendLine(text);
    const struct
    {
        const char* key;
        int value;
    } bonuses[] = {
        { "TIP_HOUSE_ADD_BASIC_GOLD", record->m_addGold },
        { "TIP_HOUSE_ADD_BASIC_EXP", record->m_addExp },
        { "TIP_HOUSE_ADD_BATTLE_GOLD", record->m_addBattleGold },
        { "TIP_HOUSE_ADD_BATTLE_EXP", record->m_addBattleExp },
    };
    // Bonuses of zero are printed as well, unlike the pet and costume values. The doubled percent
    // sign prints as one, so a value of 5 reads "+5%".
    for (const auto& bonus : bonuses)
    {
        Append(text, L"%s : +%d%%", { Text(bonus.key), bonus.value });
        AppendLine(text);
    }
}

void FormatRecipeText(wchar_t* text, const ItemRecipeInfo* record)
{
    if (record == nullptr)
        return;
    Append(text, L"%s", { Text("GUI_RECIPE_NEED_MATERIAL") });
    AppendLine(text);
    for (int slot = 0; slot < ItemRecipeInfo::MaterialCount; ++slot)
    {
        // A slot whose id has no material record is passed over together with its count, so unused
        // slots leave no empty line.
        const ItemMaterial* material = ItemMaterialList::GetInstance()->FindItem(record->m_materials[slot]);
        if (material == nullptr)
            continue;
        Append(text, L"%s : %d", { material->m_name.c_str(), record->m_counts[slot] });
        AppendLine(text);
    }
    AppendLine(text);
    Append(text, L"%s : %d", { Text("GUI_RECIPE_NEED_GOLD"), record->m_requireGold });
    AppendLine(text);
}

void TrimTrailingLineFeeds(wchar_t* text)
{
    // The length test comes first, so a text made of nothing but line feeds ends up empty instead
    // of being read before its start. "HP : 5\n\n" becomes "HP : 5".
    size_t length = std::wcslen(text);
    while (length > 0 && text[length - 1] == L'\n')
        text[--length] = L'\0';
}

bool GetItemGradeColor(int grade, D3DCOLOR* color)
{
    // Indexed by grade, as alpha, red, green, blue: grade 3, for example, is opaque green.
    static const D3DCOLOR kGradeColors[] = { 0xFFFFFFFF, 0x80808080, 0xFFFFFFFF, 0xFF00FF00,
                                             0xFF0000FF, 0xFFFF0040, 0xFFFF4000 };
    // The upper bound follows from the table, so adding a colour also widens the accepted range.
    // On false the caller's colour is untouched.
    if (grade < 0 || grade >= int(sizeof kGradeColors / sizeof kGradeColors[0]))
        return false;
    *color = kGradeColors[grade];
    return true;
}

void ApplyItemGradeColor(KepGuiControl* control, int grade)
{
    D3DCOLOR color = 0;
    // The lookup must succeed before any colour is set; otherwise the starting value 0, fully
    // transparent black, would reach the control.
    if (control == nullptr || !GetItemGradeColor(grade, &color))
        return;
    for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
        control->SetTextColor(color, state);
}
