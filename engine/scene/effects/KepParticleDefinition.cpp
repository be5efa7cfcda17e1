/*
 * Fills an SSParam record from the [Default] section of an ini-style particle definition.
 * LoadParticleDefinition opens a parser on the stream, and ReadKeys copies one key after another
 * through small readers that supply a default for a missing key. When there is no parser or no
 * such section, the record gets the values of KepSetParticleDefaults, so a caller that ignores the
 * result still has a defined record.
 */
#include "engine/scene/effects/KepParticleDefinition.h"

#include "engine/include/IKepIniParser.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"
#include "engine/include/KepText.h"
#include "engine/scene/textures/KepNameTables.h"

#include <cstring>

namespace
{
// Cut to the record's 100 characters rather than refused, so a long value still names its file.
void ReadText(IKepIniParser* parser, const char* key, char* out)
{
    // A missing key gives empty text, so the field is written either way.
    const char* value = parser->FindValue(key);
    KepCopyText(out, SSParam::TextSize, value != nullptr ? value : "");
}

// Reads through the unsigned reader and keeps the bits, so 4294967295 is stored as -1.
int32_t ReadSigned(IKepIniParser* parser, const char* key)
{
    unsigned value = 0;
    parser->GetUInt(key, 0, &value);
    return static_cast<int32_t>(value);
}

// The reverse of ReadSigned: the value is read as signed and its bits kept, so -1 is stored as
// 4294967295.
uint32_t ReadInt(IKepIniParser* parser, const char* key)
{
    int value = 0;
    parser->GetInt(key, 0, &value);
    return static_cast<uint32_t>(value);
}

float ReadFloat(IKepIniParser* parser, const char* key)
{
    float value = 0.0f;
    parser->GetFloat(key, 0.0f, &value);
    return value;
}

// Has to write every field of the record, because the caller does not clear it first. A field
// added to SSParam needs a line here, or it keeps whatever the caller's memory held.
void ReadKeys(IKepIniParser* parser, SSParam* params)
{
    // The 30 here and the 255 for the colour match KepSetParticleDefaults; change them in both
    // places.
    int framerate = 30;
    parser->GetInt("Framerate", 30, &framerate);
    params->m_framerate = static_cast<uint32_t>(framerate);
    parser->GetInt("Seed", 0, &params->m_seed);
    ReadText(parser, "SS_Name", params->m_ssName);
    parser->GetIntArrayFill("Color", 255, params->m_color, 3, ',');
    params->m_pfOffAxis = ReadFloat(parser, "PF_OffAxis");
    params->m_pfOffAxisSpread = ReadFloat(parser, "PF_OffAxisSpread");
    params->m_pfOffPlane = ReadFloat(parser, "PF_OffPlane");
    params->m_pfOffPlaneSpread = ReadFloat(parser, "PF_OffPlaneSpread");
    bool total = false;
    parser->GetBool("PQ_Type", false, &total);
    params->m_pqType = total ? 1 : 0;
    params->m_pqQuantity = ReadInt(parser, "PQ_Quantity");
    params->m_pmSpeed = ReadFloat(parser, "PM_Speed");
    params->m_pmSpeedVar = ReadFloat(parser, "PM_SpeedVar");
    params->m_ptEmitStart = ReadSigned(parser, "PT_EmitStart");
    params->m_ptEmitStop = ReadSigned(parser, "PT_EmitStop");
    params->m_ptDisplayUntil = ReadSigned(parser, "PT_DisplayUntil");
    params->m_ptLife = ReadInt(parser, "PT_Life");
    params->m_ptLifeVar = ReadInt(parser, "PT_LifeVar");
    params->m_psSize = ReadFloat(parser, "PS_Size");
    params->m_psSizeVar = ReadFloat(parser, "PS_SizeVar");
    params->m_psGrowFor = ReadInt(parser, "PS_GrowFor");
    params->m_psFadeFor = ReadInt(parser, "PS_FadeFor");
    params->m_sscSpinTime = ReadInt(parser, "SSC_SpinTime");
    params->m_sscSpinTimeVar = ReadFloat(parser, "SSC_SpinTimeVar");
    params->m_sscPhase = ReadFloat(parser, "SSC_Phase");
    params->m_sscPhaseVar = ReadFloat(parser, "SSC_PhaseVar");
    params->m_omiInfluence = ReadFloat(parser, "OMI_Influence");
    params->m_omiMultiplier = ReadFloat(parser, "OMI_Multiplier");
    params->m_omiMultiplierVar = ReadFloat(parser, "OMI_MultiplierVar");
    params->m_bmAmplitude = ReadFloat(parser, "BM_Amplitude");
    params->m_bmAmplitudeVar = ReadFloat(parser, "BM_AmplitudeVar");
    params->m_bmPeriod = ReadInt(parser, "BM_Period");
    params->m_bmPeriodVar = ReadFloat(parser, "BM_PeriodVar");
    params->m_bmPhase = ReadFloat(parser, "BM_Phase");
    params->m_bmPhaseVar = ReadFloat(parser, "BM_PhaseVar");
    params->m_exFadeIn = ReadInt(parser, "EX_FadeIn");
    params->m_exFadeOut = ReadInt(parser, "EX_FadeOut");
    parser->GetFloatArrayFill("EX_Accel", 0.0f, params->m_exAccel, 3, ',');
    ReadText(parser, "EX_VecListStart", params->m_exVecListStart);
    ReadText(parser, "EX_VecListEnd", params->m_exVecListEnd);
    params->m_exVecListEndStart = ReadInt(parser, "EX_VecListEndStart");
    params->m_exVecListEndStop = ReadInt(parser, "EX_VecListEndStop");
    ReadText(parser, "TexturePath", params->m_texturePath);
    // One buffer serves three names in turn, so each has to be turned into its number before the
    // next is read.
    char name[SSParam::TextSize];
    ReadText(parser, "SubTexSize", name);
    params->m_subTexSize = KepSubTextureSizeFromName(name);
    params->m_subTexCount = ReadInt(parser, "SubTexCount");
    parser->GetInt("SubPlayBack", 0, &params->m_subPlayBack);
    params->m_subPlayTime = ReadInt(parser, "SubPlayTime");
    params->m_defaultSub = ReadSigned(parser, "DefaultSub");
    ReadText(parser, "SRCBlend", name);
    params->m_srcBlend = static_cast<int32_t>(KepBlendFromName(name));
    ReadText(parser, "DESTBlend", name);
    params->m_destBlend = static_cast<int32_t>(KepBlendFromName(name));
}
}

void KepSetParticleDefaults(SSParam* params)
{
    // Comes first, since it wipes the whole record; the lines below then set the fields whose
    // default is not 0.
    std::memset(params, 0, sizeof(*params));
    params->m_framerate = 30;
    for (int32_t& channel : params->m_color)
        channel = 255;
    params->m_srcBlend = 1;
    params->m_destBlend = 1;
}

// Returns false with the defaults filled in when the stream is null, cannot be opened or lacks the
// section. Only a null params leaves nothing written. The parser is deleted on both paths, while
// the stream stays the caller's.
bool LoadParticleDefinition(IKepStream* stream, SSParam* params)
{
    if (params == nullptr)
        return false;
    IKepIniParser* parser = stream != nullptr ? IKepIniParserFactory::OpenFromStream(stream, 1) : nullptr;
    // The null test has to come first, as SelectSection is called on the parser. The delete below
    // may then meet a null pointer, which C++ allows.
    if (parser == nullptr || !parser->SelectSection("Default"))
    {
        // The engine builds an emitter from the record all the same: give it defined values.
        KepSetParticleDefaults(params);
        KepTraceA("Particle definition without a [Default] section: using the defaults.\n");
        delete parser;
        return false;
    }
    ReadKeys(parser, params);
    delete parser;
    return true;
}
