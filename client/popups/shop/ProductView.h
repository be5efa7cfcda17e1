#pragma once

struct Product;
class KepGuiControl;

// What the shop's cart row and product cell show alike of a product.

enum
{
    ProductTagCount = 4,
    ProductTagGoldBack = 0,
    ProductTagFree = 1,
    ProductTagSale = 2,
    ProductTagEvent = 3,
};

// Fills the tags from the first on (gold back, free, sale, event, as they apply) and hides the
// ones left over; missing tag controls are skipped.
void ShowProductTags(KepGuiControl* const tags[ProductTagCount], const Product& product);
// The recipe's second picture of a recipe product's first item; null when there is none.
const char* GetRecipeSecondIcon(const Product& product);
// The price of the product's selected option (its first price when the option is out of range).
int GetSelectedPrice(const Product& product);
