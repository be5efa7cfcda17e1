#pragma once

#include <cmath>
#include <cstdlib>

// The draws and turns the local server and the client fish share. Draws use the C library's
// generator, so a seeded run is the same on every machine; their order is part of the result.

// rand() mod n; the draw is made even for n = 0, which counts as 0.
inline int DrawModulo(int n)
{
    const int drawn = std::rand();
    return n != 0 ? drawn % n : 0;
}

// A number truncated towards zero; what no int holds (NaN, beyond the range) counts as 0.
inline int WholeOf(float value)
{
    if (!(value > -2147483520.0f && value < 2147483520.0f))
        return 0;
    return static_cast<int>(value);
}

// Turns (x, z) by angle radians about the vertical axis: (x cos + z sin, -x sin + z cos).
inline void TurnAboutVertical(float* x, float* z, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float turnedX = *x * c + *z * s;
    const float turnedZ = -*x * s + *z * c;
    *x = turnedX;
    *z = turnedZ;
}
