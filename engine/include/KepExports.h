#pragma once

#include "engine/include/KepPlatform.h"

class IKepEngine;
class IKepRender;
class KepMessageBoxSink;

// Traces go to the debugger output; the caller supplies "\n" and keeps texts under 1024 units.
KEP_ENGINE_API void KepTraceA(const char* format, ...) KEP_PRINTF_FORMAT(1, 2);
KEP_ENGINE_API void KepTraceW(const wchar_t* format, ...);
KEP_ENGINE_API const char* KepGetTraceMsgA();
KEP_ENGINE_API const wchar_t* KepGetTraceMsgW();
KEP_ENGINE_API void KepErrorA(bool showBox, const char* file, int line, const char* format, ...)
    KEP_PRINTF_FORMAT(4, 5);
KEP_ENGINE_API void KepErrorW(bool showBox, const char* file, int line, const wchar_t* format, ...);
// index 0 to 9.
KEP_ENGINE_API void SetDebugPointer(void* pointer, int index);
KEP_ENGINE_API void* GetDebugPointer(int index);
// With showBox the engine leaves full screen first, so the box can be seen.
KEP_ENGINE_API void KepXmlErrorReport(bool showBox, const char* format, ...) KEP_PRINTF_FORMAT(2, 3);
// The engine's own copy of the message-box sink (KepMessageBox.h: each binary keeps one), so a
// test can see the boxes the engine shows, such as KepXmlErrorReport's. Returns the one before.
KEP_ENGINE_API KepMessageBoxSink* KepSetEngineMessageBoxSink(KepMessageBoxSink* sink);
// Cuts the text to fit size (terminator included).
KEP_ENGINE_API void KepFormat(char* out, int size, const char* format, ...) KEP_PRINTF_FORMAT(3, 4);
// Into a 4096-byte buffer of the calling thread's own (cut to fit), valid until its next call.
KEP_ENGINE_API const char* KepFormatTemp(const char* format, ...) KEP_PRINTF_FORMAT(1, 2);
// The key of the encrypted "set" files: the client passes DataKey of section Default of
// Save/Config.ini before any such file is opened; without it they cannot be opened. Only the
// first 16 characters count; null or an empty text forgets the key.
KEP_ENGINE_API void KepSetDataKey(const char* keyText);

// Rows right, up, forward; nothing is normalised or made orthogonal.
KEP_ENGINE_API void KepMatrixRotByVector3(D3DXMATRIX* out, const D3DXVECTOR3* right, const D3DXVECTOR3* up,
                                          const D3DXVECTOR3* forward);
KEP_ENGINE_API void KepMatrixRotByVector2(D3DXMATRIX* out, const D3DXVECTOR3* up, const D3DXVECTOR3* forward);
KEP_ENGINE_API void KepMatrixRotByVector1(D3DXMATRIX* out, const D3DXVECTOR3* forward);
// From the engine's current view and projection (the engine must exist); the direction comes
// first and is not normalised.
KEP_ENGINE_API void KepBuildPickingRay(D3DXVECTOR3* direction, D3DXVECTOR3* origin, float x, float y);
KEP_ENGINE_API void KepBuildPickingRayScr(D3DXVECTOR3* direction, D3DXVECTOR3* origin, float x, float y,
                                          float screenWidth, float screenHeight);
// Either winding. t counts along the direction as passed and is negative for a triangle behind
// the origin: callers that pick judge that themselves. On a miss *t is untouched, while *u and *v
// may already hold unscaled values.
KEP_ENGINE_API bool KepTriangleIntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                            const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& p2,
                                            float* t, float* u, float* v);
// Inside the infinite prism over the triangle: the point need not lie in its plane.
KEP_ENGINE_API bool KepIsContainTri(const D3DXVECTOR3* triangle, const D3DXVECTOR3& point);
// Exact only for a unit direction.
KEP_ENGINE_API bool KepRaySphereIntersect(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction,
                                          const D3DXVECTOR3* centre, float radius);
// Exported beside the four-argument test and does nothing: every output stays as it was.
KEP_ENGINE_API void KepRaySphereIntersect(const D3DXVECTOR3* origin, const D3DXVECTOR3* direction,
                                          const D3DXVECTOR3* centre, float radius, bool* hit, float* distance,
                                          D3DXVECTOR3* hitPoint);

// The first call makes the one engine; later calls return it.
KEP_ENGINE_API IKepEngine* CreateKepEngine();
// Null before CreateKepEngine.
KEP_ENGINE_API IKepEngine* GetKepEngine();

KEP_RENDER_API IKepRender* CreateKepRender();
