/*
 * Checks that states compare by their code, with a bare code or another state, and that Set and
 * assignment carry the code over.
 */
#include "engine/include/IKepState.h"

#include <gtest/gtest.h>

TEST(KepState, ComparesWithCodesAndOtherStates)
{
    const IKepState failed(IKepState::KepStatusFailure);
    const IKepState succeeded(IKepState::KepStatusSuccess);

    EXPECT_TRUE(failed == IKepState::KepStatusFailure);
    EXPECT_FALSE(failed != IKepState::KepStatusFailure);
    EXPECT_TRUE(failed != IKepState::KepStatusSuccess);
    EXPECT_FALSE(failed == succeeded);
    EXPECT_TRUE(failed != succeeded);
}

TEST(KepState, SetAndAssignCopyTheCode)
{
    IKepState state(IKepState::KepStatusSuccess);
    state.Set(IKepState::KepStatusFailure);
    EXPECT_TRUE(state == IKepState::KepStatusFailure);

    IKepState copy(IKepState::KepStatusSuccess);
    // Assignment must return the target itself, not a copy, so chained assignments work.
    IKepState& result = (copy = state);
    EXPECT_EQ(&copy, &result);
    EXPECT_TRUE(copy == state);
}
