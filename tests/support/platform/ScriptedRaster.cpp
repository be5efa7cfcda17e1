/*
 * Draw checks that a recorded call is of a kind it models, copies its vertices out and hands each
 * triangle to FillTriangle, which weighs the corners at each covered pixel, gets the texel from
 * Sample and blends the result into m_pixels. Pixels stay floats and are rounded to bytes only
 * when Alpha or Pixel reads them, so rounding does not build up over overlapping draws. Draws must
 * come in their recorded order, because each one blends over what the earlier ones left.
 */
#include "tests/support/platform/ScriptedRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

const DWORD kScreenFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Draw copies raw bytes into this, so the members must keep kScreenFormat's order and sizes: 16
// bytes of position, 4 of colour and 8 of texture coordinate, 28 in all.
struct ScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Twice the signed area of the triangle a, b, p. With y growing downwards it is positive when the
// three run clockwise on the screen: (0,0), (4,0), (0,4) gives 16.
float Edge(float ax, float ay, float bx, float by, float px, float py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// With the triangle wound so its area is positive, pixels on a top or left edge are inside and
// pixels on the others are not, so two triangles sharing an edge never both draw a pixel on it.
bool IsTopLeft(float ax, float ay, float bx, float by)
{
    // Going clockwise on the screen, a top edge runs to the right and a left edge runs upwards,
    // towards smaller y.
    return (ay == by && bx > ax) || by < ay;
}

bool IsInside(float edge, bool topLeft)
{
    return edge > 0.0f || (edge == 0.0f && topLeft);
}

// The result is fixed at false so that Draw can give its reason and leave in one statement.
bool Refused(std::string* why, const std::string& reason)
{
    *why = reason;
    return false;
}

int ToByte(float value)
{
    const float clamped = std::min(1.0f, std::max(0.0f, value));
    // Rounds to the nearest byte, halves upwards: 0.5 becomes 127.5 and reads as 128.
    return static_cast<int>(std::lround(clamped * 255.0f));
}

}

ScriptedRaster::ScriptedRaster(int width, int height)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, Colour{ 0.0f, 0.0f, 0.0f, 0.0f })
{
}

int ScriptedRaster::Alpha(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return ToByte(m_pixels[static_cast<size_t>(y) * m_width + x].a);
}

// The colour comes back as blended, already weighted by alpha: one white layer at alpha 0.5 on the
// empty picture reads 0x80808080.
D3DCOLOR ScriptedRaster::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const Colour& pixel = m_pixels[static_cast<size_t>(y) * m_width + x];
    return D3DCOLOR_ARGB(ToByte(pixel.a), ToByte(pixel.r), ToByte(pixel.g), ToByte(pixel.b));
}

bool ScriptedRaster::Draw(const ScriptedDirect3DDevice::DrawCall& draw, std::string* why)
{
    if (draw.userVertices.empty())
        return Refused(why, "the vertices are not from user memory");
    if (draw.fvf != kScreenFormat || draw.userStride != sizeof(ScreenVertex))
        return Refused(why, "not a pre-transformed vertex with a colour and one texture coordinate");
    if (draw.type != D3DPT_TRIANGLELIST && draw.type != D3DPT_TRIANGLESTRIP && draw.type != D3DPT_TRIANGLEFAN)
        return Refused(why, "not triangles");
    ScriptedTexture* texture = dynamic_cast<ScriptedTexture*>(draw.texture0);
    if (texture == nullptr)
        return Refused(why, "stage 0's texture is not modelled");
    const DWORD filters[] = { draw.magFilter0, draw.minFilter0 };
    for (DWORD filter : filters)
    {
        if (filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR)
            return Refused(why, "a filter other than point or linear (" + std::to_string(filter) + ")");
    }

    // A trailing piece smaller than one vertex is dropped by the division.
    const size_t count = draw.userVertices.size() / sizeof(ScreenVertex);
    std::vector<ScreenVertex> vertices(count);
    std::memcpy(vertices.data(), draw.userVertices.data(), count * sizeof(ScreenVertex));
    auto corner = [](const ScreenVertex& vertex)
    {
        const Colour colour = { ((vertex.colour >> 24) & 0xFF) / 255.0f, ((vertex.colour >> 16) & 0xFF) / 255.0f,
                                ((vertex.colour >> 8) & 0xFF) / 255.0f, (vertex.colour & 0xFF) / 255.0f };
        return Corner{ vertex.x, vertex.y, colour, vertex.u, vertex.v };
    };
    for (UINT triangle = 0; triangle < draw.primitiveCount; ++triangle)
    {
        // In a strip every second triangle winds the other way; the order is left alone here
        // because FillTriangle turns each triangle itself.
        size_t first = triangle * 3, second = triangle * 3 + 1, third = triangle * 3 + 2;
        if (draw.type == D3DPT_TRIANGLESTRIP)
            first = triangle, second = triangle + 1, third = triangle + 2;
        else if (draw.type == D3DPT_TRIANGLEFAN)
            first = 0, second = triangle + 1, third = triangle + 2;
        // The third index is the highest in all three layouts, so checking it covers the other
        // two. Triangles before the shortfall are already in the picture by then.
        if (third >= count)
            return Refused(why, "fewer vertices than triangles");
        const Corner corners[3] = { corner(vertices[first]), corner(vertices[second]), corner(vertices[third]) };
        FillTriangle(corners, texture, draw);
    }
    return true;
}

void ScriptedRaster::FillTriangle(const Corner* given, ScriptedTexture* texture,
                                  const ScriptedDirect3DDevice::DrawCall& draw)
{
    Corner c[3] = { given[0], given[1], given[2] };
    float area = Edge(c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y);
    // A triangle without area covers no pixel, and the divisions below need a non-zero area.
    if (area == 0.0f)
        return;
    if (area < 0.0f)
    {
        // Swapping two whole corners reverses the winding and keeps each corner's colour and
        // texture coordinate with its position. Both windings are therefore drawn; nothing is
        // culled.
        std::swap(c[1], c[2]);
        area = -area;
    }
    // Texels a pixel steps over, for the choice between magnification and minification.
    const D3DSURFACE_DESC& level = texture->Level(0)->Description();
    // The texture coordinates are linear over the triangle, so one gradient serves all its pixels.
    // Ten pixels across u 0 to 1 of a 20-texel texture give 0.1 * 20 = 2 texels a pixel, which
    // picks the minification filter.
    const float dudx = ((c[1].u - c[0].u) * (c[2].y - c[0].y) - (c[2].u - c[0].u) * (c[1].y - c[0].y)) / area;
    const float dvdy = ((c[2].v - c[0].v) * (c[1].x - c[0].x) - (c[1].v - c[0].v) * (c[2].x - c[0].x)) / area;
    const float texelsPerPixel = std::max(std::fabs(dudx) * level.Width, std::fabs(dvdy) * level.Height);
    // The small margin over 1 keeps a one-to-one draw on the magnification filter when the
    // division is off by a rounding error.
    const DWORD filter = texelsPerPixel > 1.0001f ? draw.minFilter0 : draw.magFilter0;

    // Entry i belongs to the edge opposite corner i, the same order as w0, w1 and w2 below.
    const bool topLeft[3] = { IsTopLeft(c[1].x, c[1].y, c[2].x, c[2].y), IsTopLeft(c[2].x, c[2].y, c[0].x, c[0].y),
                              IsTopLeft(c[0].x, c[0].y, c[1].x, c[1].y) };
    // Pixel centres are whole numbers, so a triangle from x 2.5 to 6.2 can cover only 3 to 6.
    // Clipping to the picture also keeps the index into m_pixels in range.
    const int left = std::max(0, static_cast<int>(std::ceil(std::min({ c[0].x, c[1].x, c[2].x }))));
    const int right = std::min(m_width - 1, static_cast<int>(std::floor(std::max({ c[0].x, c[1].x, c[2].x }))));
    const int top = std::max(0, static_cast<int>(std::ceil(std::min({ c[0].y, c[1].y, c[2].y }))));
    const int bottom = std::min(m_height - 1, static_cast<int>(std::floor(std::max({ c[0].y, c[1].y, c[2].y }))));
    for (int y = top; y <= bottom; ++y)
    {
        for (int x = left; x <= right; ++x)
        {
            const float px = static_cast<float>(x);
            const float py = static_cast<float>(y);
            const float w0 = Edge(c[1].x, c[1].y, c[2].x, c[2].y, px, py);
            const float w1 = Edge(c[2].x, c[2].y, c[0].x, c[0].y, px, py);
            const float w2 = Edge(c[0].x, c[0].y, c[1].x, c[1].y, px, py);
            if (!IsInside(w0, topLeft[0]) || !IsInside(w1, topLeft[1]) || !IsInside(w2, topLeft[2]))
                continue;
            // The three edge values add up to the area, so these weights add up to 1, and each is
            // 1 at its own corner.
            const float b0 = w0 / area, b1 = w1 / area, b2 = w2 / area;
            const float u = b0 * c[0].u + b1 * c[1].u + b2 * c[2].u;
            const float v = b0 * c[0].v + b1 * c[1].v + b2 * c[2].v;
            const Colour texel = Sample(texture, u, v, filter);
            const Colour tint = { b0 * c[0].colour.a + b1 * c[1].colour.a + b2 * c[2].colour.a,
                                  b0 * c[0].colour.r + b1 * c[1].colour.r + b2 * c[2].colour.r,
                                  b0 * c[0].colour.g + b1 * c[1].colour.g + b2 * c[2].colour.g,
                                  b0 * c[0].colour.b + b1 * c[1].colour.b + b2 * c[2].colour.b };
            const Colour source = { texel.a * tint.a, texel.r * tint.r, texel.g * tint.g, texel.b * tint.b };
            Colour& pixel = m_pixels[static_cast<size_t>(y) * m_width + x];
            pixel.r = source.r * source.a + pixel.r * (1.0f - source.a);
            pixel.g = source.g * source.a + pixel.g * (1.0f - source.a);
            pixel.b = source.b * source.a + pixel.b * (1.0f - source.a);
            // Alpha is added unweighted, unlike the colours, so it gathers as coverage: two layers
            // of 0.5 give 0.5 + 0.5 * 0.5 = 0.75.
            pixel.a = source.a + pixel.a * (1.0f - source.a);
        }
    }
}

ScriptedRaster::Colour ScriptedRaster::Sample(ScriptedTexture* texture, float u, float v, DWORD filter) const
{
    ScriptedSurface* level = texture->Level(0);
    const int width = static_cast<int>(level->Description().Width);
    const int height = static_cast<int>(level->Description().Height);
    // Clamping here lets the bilinear case ask for neighbours one step outside the texture; they
    // repeat the border texel.
    auto texel = [&](int x, int y)
    {
        const D3DCOLOR colour = level->Pixel(static_cast<UINT>(std::min(width - 1, std::max(0, x))),
                                             static_cast<UINT>(std::min(height - 1, std::max(0, y))));
        return Colour{ ((colour >> 24) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f,
                       ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f };
    };
    if (filter == D3DTEXF_POINT)
        return texel(static_cast<int>(std::floor(u * width)), static_cast<int>(std::floor(v * height)));
    // Texel centres lie at half coordinates. With width 4, u 0.5 gives x 1.5, an equal mix of
    // texels 1 and 2.
    const float x = u * width - 0.5f;
    const float y = v * height - 0.5f;
    // floor, not a plain cast, because x can be negative: u 0 gives -0.5, which must become -1
    // with fx 0.5, while a cast would give 0 and a negative weight.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0;
    const float fy = y - y0;
    const Colour a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
    auto mix = [&](float pa, float pb, float pc, float pd)
    { return (pa * (1 - fx) + pb * fx) * (1 - fy) + (pc * (1 - fx) + pd * fx) * fy; };
    return Colour{ mix(a.a, b.a, c.a, d.a), mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b) };
}
