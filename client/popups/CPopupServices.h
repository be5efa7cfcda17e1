#pragma once

class IKepInput;
struct CChannelInfo;

// What the option, key-assignment and channel popups call of the sound manager, the input and
// the main session, behind one seam tests can drive. Every entry starts on the real service.
struct CPopupServices
{
    // CSoundManager::ChangeBGMVolume, SetEffectVolume, GetBGMVolume, GetEffectVolume (percent).
    void (*ChangeBGMVolume)(int percent, bool deferred);
    void (*SetEffectVolume)(int percent);
    int (*GetBGMVolume)();
    int (*GetEffectVolume)();
    // The client's one input object (KepInput).
    IKepInput* (*GetInput)();
    // The main session's channel list: CGameNet::GetChannelCount and GetChannel (0 and null
    // without a session).
    int (*GetChannelCount)();
    const CChannelInfo* (*GetChannel)(int index);
};

CPopupServices& GetPopupServices();
// Back to the real services (tests).
void ResetPopupServices();
