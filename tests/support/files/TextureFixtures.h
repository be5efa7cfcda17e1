#pragma once

#include <cstdint>
#include <string>

// Image files made by the tests themselves.
namespace TextureFixtures
{
// An uncompressed A8R8G8B8 DDS file of one level, every pixel the colour.
std::string MakeDds(unsigned width, unsigned height, uint32_t colour);
// The same bytes with the first 128 (magic and header) inverted: the .tex form, and back.
std::string InvertHeader(const std::string& image);
// A TGA header (18 bytes) giving the size, then 32-bit pixels of the colour.
std::string MakeTga(unsigned width, unsigned height, uint32_t colour);
}
