#pragma once

#include "engine/include/KepPlatform.h"

// The outcome that IKepEngine::Create writes into its caller's state.
class KEP_ENGINE_API IKepState
{
public:
    enum KepStatusCode
    {
        KepStatusSuccess = 0,
        KepStatusFailure = 1,
    };

    // Leaves the code unset: Create writes it on success and on some failures only.
    IKepState();
    IKepState(KepStatusCode code);
    IKepState(const IKepState& other) = default;

    void Set(KepStatusCode code);

    IKepState& operator=(const IKepState& other);
    bool operator==(const IKepState& other) const;
    bool operator==(KepStatusCode code) const;
    bool operator!=(const IKepState& other) const;
    bool operator!=(KepStatusCode code) const;

private:
    KepStatusCode m_code;
};
