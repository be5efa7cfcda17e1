/*
 * Writes small single-colour images field by field, with numbers stored low byte first whatever
 * the machine's own order. The DDS and TGA builders emit a fixed header and then width * height
 * pixels, so a zero dimension gives a header alone.
 */
#include "tests/support/files/TextureFixtures.h"

namespace
{
void Put32(std::string* out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back(static_cast<char>((value >> shift) & 0xFF));
}

void Put16(std::string* out, unsigned value)
{
    out->push_back(static_cast<char>(value & 0xFF));
    out->push_back(static_cast<char>((value >> 8) & 0xFF));
}
}

std::string TextureFixtures::MakeDds(unsigned width, unsigned height, uint32_t colour)
{
    std::string out = "DDS ";
    // The header size leaves out the 4 magic bytes, so pixels start at 128; a 2 x 2 image takes
    // 144 bytes.
    Put32(&out, 124);
    // Caps, height, width, pitch and pixel format are present.
    Put32(&out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);
    Put32(&out, height);
    Put32(&out, width);
    Put32(&out, width * 4);
    Put32(&out, 0); // depth
    Put32(&out, 0); // mip levels
    for (int reserved = 0; reserved < 11; ++reserved)
        Put32(&out, 0);
    Put32(&out, 32);         // pixel format size
    Put32(&out, 0x40 | 0x1); // RGB with alpha
    Put32(&out, 0);          // no four-CC
    Put32(&out, 32);
    // Masks for red, green, blue and alpha. Colour 0xFF112233 is therefore stored as 33 22 11 FF.
    Put32(&out, 0x00FF0000);
    Put32(&out, 0x0000FF00);
    Put32(&out, 0x000000FF);
    Put32(&out, 0xFF000000);
    Put32(&out, 0x1000); // a texture
    for (int caps = 0; caps < 4; ++caps)
        Put32(&out, 0);
    for (unsigned pixel = 0; pixel < width * height; ++pixel)
        Put32(&out, colour);
    return out;
}

std::string TextureFixtures::InvertHeader(const std::string& image)
{
    std::string out = image;
    // XOR with 0xFF undoes itself, so a second call restores the image. Input shorter than 128
    // bytes is inverted whole.
    for (size_t index = 0; index < out.size() && index < 128; ++index)
        out[index] = static_cast<char>(out[index] ^ 0xFF);
    return out;
}

std::string TextureFixtures::MakeTga(unsigned width, unsigned height, uint32_t colour)
{
    std::string out;
    out.push_back(0); // no image id
    out.push_back(0); // no colour map
    out.push_back(2); // true colour
    // The unused colour map description; the two zeros after it are the image origin.
    out.append(5, '\0');
    Put16(&out, 0);
    Put16(&out, 0);
    Put16(&out, width);
    Put16(&out, height);
    out.push_back(32);
    out.push_back(0x28); // top-left origin, 8 alpha bits
    for (unsigned pixel = 0; pixel < width * height; ++pixel)
        Put32(&out, colour);
    return out;
}
