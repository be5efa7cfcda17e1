#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One product of the shop: a character, a single item or a set, for gold or cash, with up to
// three price options, and its state in the shop's cart.
struct Product
{
    enum
    {
        OptionSlots = 6,
        PriceGold = 0,
        PriceCash = 1,
    };

    int GetOptionCount() const;
    // False, and nothing changes, outside 0 .. GetOptionCount() - 1.
    bool SelectOption(int option);
    // Unselecting also resets the option to 0.
    void SetSelected(bool selected);

    bool m_selected = false;
    int32_t m_selectedOption = 0;
    std::string m_icon;
    std::wstring m_name;
    std::wstring m_desc;
    int32_t m_display = 0;
    int32_t m_index = -1;
    bool m_enabled = true;
    bool m_new = false;
    bool m_shownAsNew = false;
    bool m_hit = false;
    bool m_sale = false;
    bool m_event = false;
    bool m_random = false;
    int32_t m_useType = -1;
    int32_t m_optionUses[OptionSlots] = { -1, -1, -1, -1, -1, -1 };
    int32_t m_priceType = -1;
    int32_t m_optionPrices[OptionSlots] = { -1, -1, -1, -1, -1, -1 };
    int32_t m_goldBack = 0;
    int32_t m_character = -1;
    int32_t m_category = 0;
    int32_t m_sub = 0;
    std::vector<int32_t> m_items;
    int32_t m_level = 1;
};
