#pragma once

// The launcher's built-in message table: 34 English texts, looked up by index.
enum
{
    kLauncherMessageCount = 34
};

// The text of row index, or an empty text for an index outside the table.
const char* LauncherMessageText(int index);
