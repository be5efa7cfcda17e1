#include "client/popups/character/ICharacterViewPlayer.h"

namespace
{
ICharacterViewSource s_emptySource;
ICharacterViewSource* s_source = &s_emptySource;
}

ICharacterViewSource* GetCharacterViewSource()
{
    return s_source;
}

void SetCharacterViewSource(ICharacterViewSource* source)
{
    s_source = source != nullptr ? source : &s_emptySource;
}
