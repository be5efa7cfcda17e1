/*
 * Turns image files read from a stream into TextureData resources. The single-image loaders pull
 * the whole stream into memory, prepare the bytes as their kind needs, and pass them through
 * KepTextureManager::Decode to MakeTextureData; a failure on the way gives null. The image list
 * loader reads text lines instead and loads each named frame through the texture manager's
 * loadFrame setting. A TextureData owns its texture and its frame handles, and its destructor
 * releases them.
 */
#include "engine/scene/textures/TextureData.h"

#include "engine/foundation/KepResourceManager.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepText.h"
#include "engine/scene/textures/KepTextureManager.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
const D3DCOLOR TgaColourKey = 0xFFFF00FF;

// A null or empty stream fails here, so no loader passes an empty buffer on to Decode.
bool ReadAll(IKepStream* stream, std::vector<BYTE>* bytes)
{
    const unsigned size = stream != nullptr ? stream->GetSize() : 0;
    if (size == 0)
        return false;
    // Read writes straight into the vector's memory, so the vector must have its full size first.
    bytes->resize(size);
    return stream->Read(size, bytes->data());
}

// Takes over the caller's texture reference: it ends up in the returned object or is released
// here.
KepResInstance* MakeTextureData(HRESULT result, IDirect3DTexture9* texture)
{
    if (FAILED(result) || texture == nullptr)
        return nullptr;
    TextureData* data = new (std::nothrow) TextureData;
    if (data == nullptr)
    {
        texture->Release();
        return nullptr;
    }
    data->m_texture = texture;
    return data;
}

KepResInstance* DecodeWithDefaults(const std::vector<BYTE>& bytes)
{
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result = KepTextureManager::Decode(bytes.data(), static_cast<UINT>(bytes.size()), D3DX_DEFAULT,
                                                     D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                     D3DX_DEFAULT, D3DX_DEFAULT, 0, &texture);
    return MakeTextureData(result, texture);
}

// The .tga, .jpg and .png kinds: mip levels, format and filtering as CreateKepTextureFromFile
// left them, opaque magenta made transparent.
KepResInstance* DecodeWithLoadParams(const std::vector<BYTE>& bytes, UINT width, UINT height)
{
    const KepTextureLoadParams& params = KepTextureManager::LoadParams();
    // A filter setting of 0 turns filtering off; any other value selects D3DX's default. The same
    // choice serves both filter arguments.
    const DWORD filter = params.filter != 0 ? D3DX_DEFAULT : D3DX_FILTER_NONE;
    IDirect3DTexture9* texture = nullptr;
    const HRESULT result =
        KepTextureManager::Decode(bytes.data(), static_cast<UINT>(bytes.size()), width, height, params.mipLevels, 0,
                                  params.format, D3DPOOL_MANAGED, filter, filter, TgaColourKey, &texture);
    return MakeTextureData(result, texture);
}
}

TextureData::TextureData() : m_texture(nullptr), m_isImageList(0)
{
}

TextureData::~TextureData()
{
    if (m_texture != nullptr)
        m_texture->Release();
    m_texture = nullptr;
    // KepLoadIflFile stores only non-null handles, so the loop needs no check.
    for (IKepTextureHandle* frame : m_frames)
        frame->Release();
    m_frames.clear();
}

bool KepInvertTexHeader(std::vector<BYTE>* bytes)
{
    if (bytes->size() < TextureData::TexHeaderSize)
        return false;
    // XOR with 0xFF undoes itself: 0xBB becomes 0x44, the 'D' that starts a DDS file, and a second
    // pass gives 0xBB again.
    for (size_t index = 0; index < TextureData::TexHeaderSize; ++index)
        (*bytes)[index] ^= 0xFF;
    return true;
}

KepResInstance* KepLoadTexFile(IKepStream* stream)
{
    std::vector<BYTE> bytes;
    if (!ReadAll(stream, &bytes) || !KepInvertTexHeader(&bytes))
        return nullptr;
    return DecodeWithDefaults(bytes);
}

KepResInstance* KepLoadDdsFile(IKepStream* stream)
{
    std::vector<BYTE> bytes;
    if (!ReadAll(stream, &bytes))
        return nullptr;
    return DecodeWithDefaults(bytes);
}

KepResInstance* KepLoadTgaFile(IKepStream* stream)
{
    std::vector<BYTE> bytes;
    // The size fields at bytes 12 to 15 are read below, so a file shorter than the header is
    // refused first.
    if (!ReadAll(stream, &bytes) || bytes.size() < TextureData::TgaHeaderSize)
        return nullptr;
    // Width and height are stored low byte first: 0x2C, 0x01 gives 44 + 256 = 300.
    const UINT width = bytes[12] | (bytes[13] << 8);
    const UINT height = bytes[14] | (bytes[15] << 8);
    return DecodeWithLoadParams(bytes, width, height);
}

KepResInstance* KepLoadImageFile(IKepStream* stream)
{
    std::vector<BYTE> bytes;
    if (!ReadAll(stream, &bytes))
        return nullptr;
    return DecodeWithLoadParams(bytes, D3DX_DEFAULT, D3DX_DEFAULT);
}

KepResInstance* KepLoadIflFile(IKepStream* stream)
{
    int (*loadFrame)(const char*, IKepTextureHandle**) = KepTextureManager::GetInstance()->GetSettings().loadFrame;
    TextureData* data = new (std::nothrow) TextureData;
    if (data == nullptr)
        return nullptr;
    data->m_isImageList = 1;
    // Copied at once: every frame's own load names its directory in the same shared buffer.
    char directory[TextureData::IflLineSize];
    KepCopyText(directory, sizeof(directory), KepGetLoadDirectory());

    // Without a loadFrame function the loop is skipped and the result is an image list with no
    // frames.
    for (int line = 0; line < TextureData::IflMaxLines && loadFrame != nullptr; ++line)
    {
        char buffer[TextureData::IflLineSize];
        buffer[0] = 0;
        // The end of the stream is only acted on at the bottom of the loop, so a last line without
        // a newline still yields its frame.
        const bool more = stream->ReadLine(buffer, sizeof(buffer));
        const size_t length = strlen(buffer);
        // Drops the carriage return of a CRLF line ending. A blank line thus becomes empty and
        // ends the list.
        if (length > 0 && buffer[length - 1] == '\r')
            buffer[length - 1] = 0;
        if (buffer[0] == 0)
            break;

        char imageName[TextureData::IflLineSize] = {};
        int number = 0;
        // The width 255 leaves room for the terminator in imageName. A line without a number keeps
        // 0, and one holding only spaces ends the list.
        if (sscanf(buffer, "%255s %d", imageName, &number) < 1)
            break;
        char path[KepTextureRecord::NameSize];
        const int written = directory[0] != 0 ? snprintf(path, sizeof(path), "%s/%s", directory, imageName)
                                              : snprintf(path, sizeof(path), "%s", imageName);
        // snprintf returns the length it needed, so a value of sizeof(path) or more means the path
        // was cut and could name another file.
        if (written > 0 && static_cast<size_t>(written) < sizeof(path))
        {
            // Only the frame's own extension goes: a '.' in a directory name stays.
            char* fileName = path;
            // Finds the part after the last separator: "fx/v1.2/fire01.tga" leaves fileName at
            // "fire01.tga", and the path becomes "fx/v1.2/fire01".
            for (char* cursor = path; *cursor != 0; ++cursor)
            {
                if (*cursor == '/' || *cursor == '\\')
                    fileName = cursor + 1;
            }
            char* dot = strchr(fileName, '.');
            if (dot != nullptr)
                *dot = 0;
            IKepTextureHandle* frame = nullptr;
            // A frame that fails to load is skipped and the list goes on. The two vectors grow
            // together, so one index serves both.
            if (loadFrame(path, &frame) == 0 && frame != nullptr)
            {
                data->m_frames.push_back(frame);
                data->m_frameNumbers.push_back(number);
            }
        }
        else
        {
            KepTraceA("TextureData: image list frame path too long: %s\n", imageName);
        }
        if (!more)
            break;
    }
    return data;
}
