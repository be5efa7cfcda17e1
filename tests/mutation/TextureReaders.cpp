#include "tests/mutation/MutationReaders.h"

#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "engine/scene/textures/KepTextureManager.h"
#include "engine/scene/textures/TextureData.h"
#include "tests/support/engine/ScriptedEngine.h"
#include "tests/support/files/TextureFixtures.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
ScriptedEngine* g_engine = nullptr;
// The largest size CheckingDecode accepts for the current input; ReadWith sets it before each
// load.
size_t g_inputSize = 0;
std::string g_decodeFault;
std::string g_decoded;

// Stands in for D3DX: the loader must hand over no more than the file holds; every image
// decodes to a 4x4 texture of the device double.
HRESULT CheckingDecode(IDirect3DDevice9* device, const void* image, UINT size, UINT width, UINT height, UINT,
                       DWORD usage, D3DFORMAT, D3DPOOL pool, DWORD, DWORD, D3DCOLOR, IDirect3DTexture9** texture)
{
    if (image == nullptr || size > g_inputSize)
        g_decodeFault = CheckAtMost("bytes handed to the decoder", size, g_inputSize);
    g_decoded = std::to_string(size) + " bytes at " + std::to_string(width) + "x" + std::to_string(height);
    return device->CreateTexture(4, 4, 1, usage, D3DFMT_A8R8G8B8, pool, texture, nullptr);
}

void StartEngine()
{
    g_engine = new ScriptedEngine;
    g_engine->Device().modelTextures = true;
    g_engine->Create();
    KepTextureManager::SetDecoder(&CheckingDecode);
}

// Serves both start functions. The search directories and the decoder are set on the texture
// manager, not on the engine object, so they are taken back separately before the engine is
// deleted.
void StopEngine()
{
    KepTextureManager::GetInstance()->ClearSearchDirectories();
    KepTextureManager::SetDecoder(nullptr);
    delete g_engine;
    g_engine = nullptr;
}

// decodedLimit: the most bytes the decoder may be handed (an image list's frames are files of their own).
MutationOutcome ReadWith(KepResInstance* (*loader)(IKepStream*), const std::string& input, size_t decodedLimit)
{
    MutationOutcome outcome;
    g_inputSize = decodedLimit;
    // Values left from the previous input would be reported for one that never reaches the
    // decoder.
    g_decodeFault.clear();
    g_decoded = "nothing";
    // Declared before the stream and the instance, so the bytes are destroyed last.
    std::vector<unsigned char> bytes(input.begin(), input.end());
    std::unique_ptr<IKepStream> stream(
        KepStreamFactory::OpenFromMemory(bytes.data(), static_cast<unsigned>(bytes.size())));
    std::unique_ptr<KepResInstance> instance(loader(stream.get()));
    TextureData* data = static_cast<TextureData*>(instance.get());
    outcome.opened = data != nullptr;
    outcome.fault = g_decodeFault;
    outcome.summary = g_decoded;
    if (data != nullptr && data->m_isImageList)
    {
        // The recorded decode names just the latest frame, so a list is summed up by its frame
        // numbers instead.
        outcome.summary = "frames " + std::to_string(data->m_frames.size()) + ":";
        for (int number : data->m_frameNumbers)
            outcome.summary += " " + std::to_string(number);
        if (data->m_frames.size() > TextureData::IflMaxLines)
            outcome.fault = CheckAtMost("image list frames", data->m_frames.size(), TextureData::IflMaxLines);
    }
    return outcome;
}

// A 4x4 image makes 128 header bytes and 4 * 4 * 4 pixel bytes, the 192 of the table; 4294967295
// there is D3DX_DEFAULT, -1 as a UINT.
std::string MakeDds()
{
    return TextureFixtures::MakeDds(4, 4, 0xFF336699);
}

std::string MakeTex()
{
    return TextureFixtures::InvertHeader(MakeDds());
}

std::string MakeTga()
{
    // 18 header bytes and 8 * 2 * 4 pixel bytes give the 82 of the table.
    return TextureFixtures::MakeTga(8, 2, 0xFFFF00FF);
}

// Frames the scripted engine finds in its texture folder.
std::string MakeIfl()
{
    // StartEngineWithFrames writes no missing.tga, so that frame is dropped, while c is found as
    // c.dds without its extension. That leaves 3 5 9.
    return "a.dds 3\r\nb.dds 5\nmissing.tga 1\nc 9\n";
}

MutationOutcome ReadTex(const std::string& input)
{
    return ReadWith(KepLoadTexFile, input, input.size());
}
MutationOutcome ReadDds(const std::string& input)
{
    return ReadWith(KepLoadDdsFile, input, input.size());
}
MutationOutcome ReadTga(const std::string& input)
{
    return ReadWith(KepLoadTgaFile, input, input.size());
}

void StartEngineWithFrames()
{
    const std::string frame = TextureFixtures::MakeDds(4, 4, 0xFF102030);
    WriteInputFile("Res/a.dds", frame);
    WriteInputFile("Res/b.dds", frame);
    WriteInputFile("Res/c.dds", frame);
    StartEngine();
    g_engine->engine->SetResourcePaths("Res");
    KepTextureManager::GetInstance()->AddSearchDirectory("Res");
}

MutationOutcome ReadIfl(const std::string& input)
{
    return ReadWith(KepLoadIflFile, input, SIZE_MAX);
}
}

const std::vector<MutationReader>& TextureMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "texture_tex", 201, MakeTex, ReadTex, "192 bytes at 4294967295x4294967295", StartEngine, StopEngine },
        { "texture_dds", 202, MakeDds, ReadDds, "192 bytes at 4294967295x4294967295", StartEngine, StopEngine },
        { "texture_tga", 203, MakeTga, ReadTga, "82 bytes at 8x2", StartEngine, StopEngine },
        { "texture_ifl", 204, MakeIfl, ReadIfl, "frames 3: 3 5 9", StartEngineWithFrames, StopEngine },
    };
    return readers;
}
