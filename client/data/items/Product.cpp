/*
 * Works out how many purchase options a product offers and keeps the chosen one within that count;
 * a random product has exactly one, and deselecting returns the choice to option 0.
 */
#include "client/data/items/Product.h"

#include "client/data/items/ItemBase.h"

int Product::GetOptionCount() const
{
    if (m_random)
        return 1;
    if (m_useType != ItemUseTime && m_useType != ItemUseCount && m_useType != ItemUseDurable)
        return 0;
    int count = 0;
    // Options are counted up to the first gap: uses of 10, 0, 30 give 1.
    while (count < OptionSlots && m_optionUses[count] > 0)
        ++count;
    return count;
}

bool Product::SelectOption(int option)
{
    if (option < 0 || option >= GetOptionCount())
        return false;
    m_selectedOption = option;
    return true;
}

void Product::SetSelected(bool selected)
{
    m_selected = selected;
    if (!selected)
        m_selectedOption = 0;
}
