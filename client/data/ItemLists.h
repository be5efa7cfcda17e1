#pragma once

class IIconImageRegistry;

// Loads ItemCommon, whose icons go to images (the shared GUI dialog), and then every item table
// in a fixed order, stopping at the first failure.
// When the icons, the meshes or the costume parts fail, the engine leaves full screen and the
// text of "APPERR_CREATE_ITEM_LIST" is shown; other tables fail without that box (their own data
// report, if any, has been shown). A false result ends the program.
bool CreateItemLists(IIconImageRegistry* images);
// Empties every table and ItemCommon's mesh maps (shutdown).
void ClearItemLists();
