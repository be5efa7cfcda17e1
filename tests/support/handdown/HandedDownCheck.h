#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

class HandedDownSlot;

// Fails a test that ends with a handed-down slot (client/config/HandDown.h) off its stand-in and
// not as the test found it: a test that handed something down and did not take it back (a scoped
// guard of ScopedHandDown.h or ScopedGlobals.h does). The slot is put back as it was, so the tests
// after it do not run on what the failed one left. Every test program's main installs it.
class HandedDownCheck : public testing::EmptyTestEventListener
{
public:
    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo& test) override;

private:
    std::vector<std::pair<HandedDownSlot*, const void*>> m_atStart;
};
