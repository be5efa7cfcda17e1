#pragma once

// What the context reads of the arranged computer match (CMatchSetup, in client/data above it):
// whether it has one opponent. client/app hands down what reads the setup's singles byte.
class IMatchSetupFlags
{
public:
    virtual ~IMatchSetupFlags() = default;

    virtual bool IsSingles() const = 0;
};

// Until one is handed down the answer is the setup's start value, singles (traced once).
IMatchSetupFlags* GetMatchSetupFlags();
// Null takes it back; answers the one before (null: none).
IMatchSetupFlags* SetMatchSetupFlags(IMatchSetupFlags* flags);
