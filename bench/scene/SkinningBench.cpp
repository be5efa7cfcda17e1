// CPU skinning of the vertex buffers (the fixed-function renderer's path) in vertices a second
// (of the fastest run):
// kind 0 (one bone a vertex) and kind 2 with 2, 3 and 4 influences, over 100k vertices each,
// beside D3DX's array transforms of the same positions and normals by one matrix.
#include "engine/include/IKepRender.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepVertexBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const unsigned VERTICES = 100000;
const unsigned BONES = 32;

double Now()
{
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Runs step until at least seconds passed (and at least three times); vertices a second of the
// fastest run, since the machines we measure on are shared and a slow run says little.
template <class Step>
double Rate(double seconds, Step step)
{
    step();
    const double start = Now();
    long runs = 0;
    double fastest = 1e30;
    double now = start;
    do
    {
        const double before = Now();
        step();
        now = Now();
        fastest = now - before < fastest ? now - before : fastest;
        ++runs;
    } while (now - start < seconds || runs < 3);
    return static_cast<double>(VERTICES) / fastest;
}

float Random()
{
    return static_cast<float>(rand()) / RAND_MAX * 2.0f - 1.0f;
}

// Random positions and normals; bones spread over the palette, weights summing to 1.
bool Fill(KepVertexBuffer* buffer, int kind)
{
    if (FAILED(buffer->LockVertices()))
        return false;
    BYTE* vertices = buffer->GetLockedVertices();
    const unsigned stride = buffer->GetStride();
    for (unsigned vertex = 0; vertex < VERTICES; ++vertex)
    {
        BYTE* record = vertices + static_cast<size_t>(vertex) * stride;
        const float position[6] = {
            Random() * 10.0f, Random() * 10.0f, Random() * 10.0f, Random(), Random(), Random()
        };
        memcpy(record, position, sizeof(position));
        if (kind == 0)
        {
            const int32_t blendRegister = 20 + 3 * static_cast<int32_t>(vertex % BONES);
            memcpy(record + 32, &blendRegister, sizeof(blendRegister));
            continue;
        }
        const float weights[4] = { 0.4f, 0.3f, 0.2f, 0.1f };
        uint16_t registers[4];
        for (int i = 0; i < 4; ++i)
            registers[i] = static_cast<uint16_t>(20 + 3 * ((vertex + i * 7) % BONES));
        memcpy(record + 32, weights, sizeof(weights));
        memcpy(record + 48, registers, sizeof(registers));
    }
    buffer->UnlockVertices();
    return buffer->ReadBackVertices();
}

HWND MakeWindow()
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KorvelSkinningBench";
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, "KorvelSkinningBench", "skinning bench", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
}
}

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? atof(argv[1]) : 2.0;
    srand(1);
    HWND window = MakeWindow();
    IKepRender* render = CreateKepRender();
    KepEngineInitParams params = {};
    params.m_width = 64;
    params.m_height = 64;
    params.m_window = window;
    if (window == nullptr || render == nullptr || render->CreateDevice(&params, true) != 0)
    {
        fprintf(stderr, "no window or no Direct3D 9 device\n");
        return 1;
    }

    std::vector<D3DXMATRIX> palette(BONES);
    for (unsigned bone = 0; bone < BONES; ++bone)
    {
        D3DXMATRIX turn, move;
        D3DXMatrixRotationYawPitchRoll(&turn, 0.1f * bone, 0.05f * bone, 0.02f * bone);
        D3DXMatrixTranslation(&move, 0.5f * bone, 0.0f, -0.25f * bone);
        palette[bone] = turn * move;
    }

    KepVertexBuffer rigid(render);
    KepVertexBuffer smooth(render);
    if (!rigid.Create(0, VERTICES, 1, false, false, 0) || !smooth.Create(2, VERTICES, 1, false, false, 0) ||
        !Fill(&rigid, 0) || !Fill(&smooth, 2))
    {
        fprintf(stderr, "the buffers could not be made\n");
        return 1;
    }

    // Skinning writes into the locked Direct3D buffer; a lock, a copy of the vertices and an
    // unlock alone are timed too, so the arithmetic can be told from what writing there costs.
    const auto uploadRate = [&](KepVertexBuffer& buffer)
    {
        const std::vector<BYTE>& working = buffer.GetSourceVertices();
        return Rate(seconds,
                    [&]
                    {
                        if (SUCCEEDED(buffer.LockVertices()))
                        {
                            memcpy(buffer.GetLockedVertices(), working.data(), working.size());
                            buffer.UnlockVertices();
                        }
                    });
    };
    // The uploads are timed after the skinning: Wine's first uploads of a buffer are far slower.
    const double rigidRate = Rate(seconds, [&] { rigid.SkinOnCpu(nullptr, palette.data(), BONES, 0); });
    double smoothRates[3];
    for (int influence = 1; influence <= 3; ++influence)
        smoothRates[influence - 1] =
            Rate(seconds, [&] { smooth.SkinOnCpu(nullptr, palette.data(), BONES, influence); });
    const double rigidUpload = uploadRate(rigid);
    const double smoothUpload = uploadRate(smooth);
    printf("upload alone (lock, copy, unlock): %.1f M vertices/s of 36 bytes, %.1f M of 56 bytes\n", rigidUpload / 1e6,
           smoothUpload / 1e6);
    // Without the upload: the time a vertex takes less the upload's; 0 when the timings are too
    // noisy to tell them apart.
    const auto report = [&](const char* what, double rate, double upload)
    {
        const double arithmetic = rate < upload ? 1.0 / (1.0 / rate - 1.0 / upload) : 0.0;
        printf("%-36s %8.1f M vertices/s with the upload, %8.1f without\n", what, rate / 1e6, arithmetic / 1e6);
        return arithmetic;
    };
    const double kind0 = report("KepVertexBuffer kind 0 (1 bone):", rigidRate, rigidUpload);
    for (int influence = 1; influence <= 3; ++influence)
    {
        char what[64];
        snprintf(what, sizeof(what), "KepVertexBuffer kind 2 (%d influences):", influence + 1);
        report(what, smoothRates[influence - 1], smoothUpload);
    }

    // D3DX on the same rigid vertices: positions and normals by one matrix, written to a copy.
    const std::vector<BYTE>& source = rigid.GetSourceVertices();
    std::vector<BYTE> out(source.size());
    const UINT stride = rigid.GetStride();
    const double d3dx = Rate(seconds,
                             [&]
                             {
                                 D3DXVec3TransformCoordArray(reinterpret_cast<D3DXVECTOR3*>(out.data()), stride,
                                                             reinterpret_cast<const D3DXVECTOR3*>(source.data()),
                                                             stride, &palette[1], VERTICES);
                                 D3DXVec3TransformNormalArray(reinterpret_cast<D3DXVECTOR3*>(out.data() + 12), stride,
                                                              reinterpret_cast<const D3DXVECTOR3*>(source.data() + 12),
                                                              stride, &palette[1], VERTICES);
                             });
    printf("%-36s %8.1f M vertices/s (no upload)\n", "D3DXVec3TransformCoord/NormalArray:", d3dx / 1e6);
    printf("kind 0 / D3DX: %.2f with the upload, %.2f without\n", rigidRate / d3dx, kind0 / d3dx);

    rigid.Release();
    smooth.Release();
    render->Release();
    DestroyWindow(window);
    return 0;
}
