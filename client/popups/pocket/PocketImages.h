#pragma once

// The picture of an empty slot in the transmutation and result popups, an icon of the shared
// dialog's special-item sheet.
constexpr const char* EmptySlotImage = "Item_Special00_04";
