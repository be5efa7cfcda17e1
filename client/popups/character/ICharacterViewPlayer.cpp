/*
 * Holds the current character view source behind a getter and a setter, starting from one that
 * finds nobody.
 */
#include "client/popups/character/ICharacterViewPlayer.h"
#include "client/config/HandDown.h"

namespace
{
ICharacterViewSource s_emptySource;
HandedDown<ICharacterViewSource> s_source("the character view source", &s_emptySource);
}

ICharacterViewSource* GetCharacterViewSource()
{
    return s_source.Get();
}

ICharacterViewSource* SetCharacterViewSource(ICharacterViewSource* source)
{
    return s_source.Set(source);
}
