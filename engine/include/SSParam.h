/*
 * Lays out one particle definition as a plain record of fixed-size fields with its texts stored
 * inline, so that it holds no pointers and the size check at the end can tie it to the file's
 * record.
 */
#pragma once

#include <cstdint>

// A particle definition as its file holds it. Times are in frames of m_framerate; the emitter
// converts them to milliseconds.
struct SSParam
{
    enum
    {
        TextSize = 100,
    };

    uint32_t m_framerate;
    int32_t m_seed;
    char m_ssName[TextSize];
    int32_t m_color[3];
    float m_pfOffAxis;
    float m_pfOffAxisSpread;
    float m_pfOffPlane;
    float m_pfOffPlaneSpread;
    // This single byte sits at offset 136 and is followed by three bytes of padding, which puts
    // m_pqQuantity at 140.
    uint8_t m_pqType;
    uint32_t m_pqQuantity;
    float m_pmSpeed;
    float m_pmSpeedVar;
    int32_t m_ptEmitStart;
    int32_t m_ptEmitStop;
    int32_t m_ptDisplayUntil;
    uint32_t m_ptLife;
    uint32_t m_ptLifeVar;
    float m_psSize;
    float m_psSizeVar;
    uint32_t m_psGrowFor;
    uint32_t m_psFadeFor;
    uint32_t m_sscSpinTime;
    float m_sscSpinTimeVar;
    float m_sscPhase;
    float m_sscPhaseVar;
    float m_omiInfluence;
    float m_omiMultiplier;
    float m_omiMultiplierVar;
    float m_bmAmplitude;
    float m_bmAmplitudeVar;
    uint32_t m_bmPeriod;
    float m_bmPeriodVar;
    float m_bmPhase;
    float m_bmPhaseVar;
    uint32_t m_exFadeIn;
    uint32_t m_exFadeOut;
    float m_exAccel[3];
    char m_exVecListStart[TextSize];
    char m_exVecListEnd[TextSize];
    uint32_t m_exVecListEndStart;
    uint32_t m_exVecListEndStop;
    char m_texturePath[TextSize];
    uint32_t m_subTexSize;
    uint32_t m_subTexCount;
    int32_t m_subPlayBack;
    uint32_t m_subPlayTime;
    int32_t m_defaultSub;
    int32_t m_srcBlend;
    int32_t m_destBlend;
};
// Stops the build when the total size changes. Two swapped fields of equal size pass unnoticed, so
// the order above must be kept by hand.
static_assert(sizeof(SSParam) == 596, "SSParam is a file-sized record");
