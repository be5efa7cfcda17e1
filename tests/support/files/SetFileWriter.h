#pragma once

#include <string>

// Encrypts plain bytes into the engine's "set" file form (a pad-count byte, then 16-byte blocks,
// each enciphered on its own with AES-128 under the first 16 characters of keyText, zero-filled),
// so a test can make encrypted inputs on the fly. Empty for empty plain bytes, which the engine
// refuses.
std::string EncryptSetFile(const std::string& plain, const char* keyText);
