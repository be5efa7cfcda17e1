/*
 * Cuts one text line into fixed, zero-filled slots. Separators advance the slot, quote marks turn
 * separators into plain text, and the answer is worked out from the separators seen.
 */
#include "launcher/patch/SplitListFields.h"

#include <cstring>

namespace
{

bool OpensQuote(char c)
{
    return c == '"' || c == '[' || c == '`';
}

// Marks are not paired by kind: text opened with [ also ends at a double quote or a backquote.
bool ClosesQuote(char c)
{
    return c == '"' || c == ']' || c == '`';
}

bool LineFeedBeforeText(const char* line)
{
    for (const char* c = line; *c != '\0'; ++c)
    {
        if (*c == '\n')
            return true;
        if (static_cast<unsigned char>(*c) > ' ')
            return false;
    }
    return false;
}

}

int SplitListFields(const char* line, ListFields fields, char separator)
{
    std::memset(fields, 0, sizeof(ListFields));
    if (line[0] == '\0')
        return 0;
    if (LineFeedBeforeText(line))
        return -1;
    int slot = 0;
    int length = 0;
    int separators = 0;
    bool quoted = false;
    for (const char* c = line; *c != '\0' && *c != '\n'; ++c)
    {
        if (*c == '\t' || *c == '\b')
            continue;
        if (!quoted && *c == separator)
        {
            ++separators;
            ++slot;
            length = 0;
            // A trailing separator after the last slot is still a line of kListFieldCount fields.
            if (separators > kListFieldCount)
                return kSplitOverflow;
            continue;
        }
        if (!quoted && OpensQuote(*c))
            quoted = true;
        else if (quoted && ClosesQuote(*c))
            quoted = false;
        // The backquote only groups; double quotes and brackets stay in the field.
        if (*c == '`')
            continue;
        // One byte per slot stays zero from the memset, so 127 characters fit and still end in a
        // terminator.
        if (slot >= kListFieldCount || length >= kListFieldSize - 1)
            return kSplitOverflow;
        fields[slot][length++] = *c;
    }
    // With a comma as separator, "a,b" and "a,b," both give 2.
    bool lastHasText = slot < kListFieldCount && fields[slot][0] != '\0';
    return separators + (lastHasText ? 1 : 0);
}
