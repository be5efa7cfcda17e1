/*
 * Compiles the one NiceMock instantiation that the header declares extern.
 */
#include "tests/support/engine/MockKepEngine.h"

MockKepEngine::MockKepEngine() = default;
MockKepEngine::~MockKepEngine() = default;

template class testing::NiceMock<MockKepEngine>;
