#pragma once

class ItemBase;

// The record of an item index in its category's table (the first in file order); null for
// category 12, numbers outside 0-13 and indices without a record.
const ItemBase* FindItemRecord(int category, int itemIndex);
