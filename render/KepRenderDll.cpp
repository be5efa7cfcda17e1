#include "engine/include/KepExports.h"
#include "render/KepRender.h"

#include <new>

// The library keeps no per-process or per-thread state of its own.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}

IKepRender* CreateKepRender()
{
    KepRender* render = new (std::nothrow) KepRender();
    if (render == nullptr)
        return nullptr;
    if (!render->InitDirect3D(Direct3DCreate9(D3D_SDK_VERSION)))
    {
        render->Release();
        return nullptr;
    }
    return render;
}
