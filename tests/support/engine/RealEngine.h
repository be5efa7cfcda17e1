#pragma once

#include "engine/include/IKepState.h"
#include "engine/include/KepEngineInitParams.h"
#include "engine/include/KepExports.h"
#include "engine/scene/KepEngine.h"

#include <cwchar>

// The real engine over the real renderer and the test machine's device, in a window of its
// own; released on every path out of the test.
class RealEngine
{
public:
    RealEngine(int width, int height, const wchar_t* title)
    {
        KepEngine::SetRenderFactory(nullptr);
        m_engine = CreateKepEngine();
        if (m_engine == nullptr)
            return;
        m_params.m_width = width;
        m_params.m_height = height;
        wcsncpy(m_params.m_title, title, sizeof(m_params.m_title) / sizeof(m_params.m_title[0]) - 1);
        m_created = m_engine->Create(&m_status, &m_params, true) == 0;
    }
    ~RealEngine() { Release(); }
    RealEngine(const RealEngine&) = delete;
    RealEngine& operator=(const RealEngine&) = delete;

    IKepEngine* Get() const { return m_engine; }
    bool IsCreated() const { return m_created; }
    const IKepState& Status() const { return m_status; }
    const KepEngineInitParams& Params() const { return m_params; }

    // Releases the engine now (tests of what release leaves behind), and ends its window's messages.
    void Release()
    {
        if (m_engine == nullptr)
            return;
        m_engine->Release();
        m_engine = nullptr;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
        }
    }

private:
    IKepEngine* m_engine = nullptr;
    KepEngineInitParams m_params = {};
    IKepState m_status{ IKepState::KepStatusFailure };
    bool m_created = false;
};
