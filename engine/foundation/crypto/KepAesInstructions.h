#pragma once

#include <cstddef>

// The processor's AES instructions (AES-NI), behind plain functions so that the rest of the
// engine is compiled for the build's baseline processor. Callers check KepCpuHasAesInstructions
// before they call the other function.

// Asked of the processor once; the answer does not change while the program runs.
bool KepCpuHasAesInstructions();

// Deciphers count 16-byte blocks on their own (electronic code book). roundKeys holds rounds + 1
// keys of the equivalent inverse cipher as bytes, first applied first; in and out may be the same.
void KepAesDecryptBlocks(const unsigned char* roundKeys, int rounds, const unsigned char* in, unsigned char* out,
                         size_t count);
