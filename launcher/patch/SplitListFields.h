#pragma once

enum
{
    kListFieldCount = 10,
    kListFieldSize = 128,
    // More than kListFieldCount fields, or a field longer than kListFieldSize - 1 characters.
    kSplitOverflow = -2
};

typedef char ListFields[kListFieldCount][kListFieldSize];

// Splits one list line on separator into the slots of fields. Answers the number of fields,
// 0 for an empty line, -1 when a line feed comes before the first character above the space,
// kSplitOverflow when the line does not fit the slots.
int SplitListFields(const char* line, ListFields fields, char separator);
