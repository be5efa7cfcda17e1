#pragma once

#include "engine/include/KepExports.h"
#include "tests/support/handdown/MessageBoxRecorder.h"

// A MessageBoxRecorder that also sees the boxes of the engine DLL (KepXmlErrorReport and the
// engine's error boxes), which keeps a sink of its own. Only for programs linked with the DLL.
class EngineMessageBoxRecorder : public MessageBoxRecorder
{
public:
    EngineMessageBoxRecorder() : m_previousEngineSink(KepSetEngineMessageBoxSink(this)) {}
    ~EngineMessageBoxRecorder() override { KepSetEngineMessageBoxSink(m_previousEngineSink); }

private:
    KepMessageBoxSink* m_previousEngineSink;
};
