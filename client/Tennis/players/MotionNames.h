#pragma once

// The match motions every character model holds in this order (a motion id is also the model's
// animation index): the hit files' ninety names with their "MT_" prefix, then the motions of
// points, entrances, specials, items and emotes.
constexpr int kMotionCount = 127;

// The name of a motion id ("MT_RootIdle"), null outside 0..126.
const char* GetMotionName(int motion);
