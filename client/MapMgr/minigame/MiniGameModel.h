#pragma once

#include "engine/include/IKepEngine.h"
#include "engine/include/IKepObject.h"

// The one model a tree or a fruit draws, made from the engine. Without an engine (the logic
// alone) there is nothing to draw, and nothing failed.
inline bool MakeMiniGameModel(IKepEngine* engine, const char* file, IKepObject** model)
{
    if (*model != nullptr)
        (*model)->Release();
    *model = nullptr;
    if (engine == nullptr)
        return true;
    IKepObject* made = nullptr;
    if (!engine->CreateKepObject(file, &made) || made == nullptr)
        return false;
    *model = made;
    return true;
}

inline void ReleaseMiniGameModel(IKepObject** model)
{
    if (*model != nullptr)
        (*model)->Release();
    *model = nullptr;
}
