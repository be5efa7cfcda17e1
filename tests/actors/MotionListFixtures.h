#pragma once

#include "client/actors/MotionManager.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/Tennis/TennisFixtures.h"

#include <memory>

// The motion lists emptied before and after a test.
struct ScopedMotionLists
{
    ScopedReset lists{ [] { MotionManager::GetInstance()->Reset(); } };
};

// Reads a fixture list of the installed fixtures into a slot.
inline bool LoadMotionFixture(int slot, const char* file)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromEncryptedFileExt(file, "set", nullptr));
    return stream && MotionManager::GetInstance()->LoadFromStream(slot, stream.get(), file);
}
