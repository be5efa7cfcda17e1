#pragma once

#include "engine/include/KepPlatform.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class IKepRender;

// What the drawing code asks of one subset's shaders.
struct KepShaderRequest
{
    // Selects among the 2-, 3- and 4-link skinning programs.
    int m_blend;
    BYTE m_specular;
    // Bump kinds: 1 directional light, 2 point light; kind 4: nonzero for a vertex-coloured mesh.
    DWORD m_variant;
    // 1 shadow generation, 2 shadow receiving, else the normal pass.
    DWORD m_passMode;
};

// One slot of a list: its creation name and the Direct3D object, null until created (or when
// its creation failed: the slot stays so that later indices keep their meaning).
struct KepShaderEntry
{
    enum
    {
        NameSize = 128,
    };
    char m_name[NameSize];
    IUnknown* m_object;

    void Release();
};

// The engine's vertex declarations, vertex and pixel shaders, addressed by index, and the choice
// of them for each drawing kind. The programs are readable assembly in Res/Shader/, one file per
// program named by its creation name, assembled once; resets create the objects again from the
// kept tokens.
class KepShaderMgr
{
public:
    enum
    {
        DeclarationCount = 8,
        VertexShaderCount = 36,
        PixelShaderCount = 9,
        // No program of ours comes near this; a larger file is not one of them.
        MaxProgramBytes = 64 * 1024,
    };

    static KepShaderMgr* GetInstance();
    // The programs are read as loose files of this folder instead of the resource manager's
    // Res/Shader (null: the resource manager). Forgets the kept programs.
    static void SetProgramFolder(const char* folder);

    // Nothing on a fixed-function-only renderer. True always: a failed slot stays null.
    bool CreateShaders(IKepRender* render);
    bool CreateVertexDeclaration(const char* name, const D3DVERTEXELEMENT9* elements);
    bool CreateVertexShader(const char* name, const DWORD* declaration, const DWORD* tokens);
    bool CreatePixelShader(const char* name, const DWORD* tokens);
    // Without a request binds the default vertex shader (1) only.
    void SetShaderForKind(unsigned kind, const KepShaderRequest* request);
    // Pass 1: pixel shader 4; pass 2: declaration 4, vertex shader 22, pixel shader 3. Answers 0.
    int SetGlowShaders(int pass);
    // Unbinds, then releases and empties the lists; the assembled programs are kept.
    void ReleaseAll();
    // Drops the assembled programs too (engine teardown).
    void ForgetPrograms();

    const std::vector<KepShaderEntry>& GetDeclarations() const { return m_declarations; }
    const std::vector<KepShaderEntry>& GetVertexShaders() const { return m_vertexShaders; }
    const std::vector<KepShaderEntry>& GetPixelShaders() const { return m_pixelShaders; }
    // Programs or declarations whose creation failed in the last CreateShaders.
    int GetFailureCount() const { return m_failures; }

private:
    struct Choice
    {
        long long declaration;
        long long vertexShader;
        long long pixelShader;
        DWORD fvf;
    };

    KepShaderMgr();
    KepShaderMgr(const KepShaderMgr&) = delete;
    KepShaderMgr& operator=(const KepShaderMgr&) = delete;

    static Choice Choose(unsigned kind, const KepShaderRequest& request);
    // The tokens of a program file; null (traced, reported) when it is missing or does not assemble.
    const std::vector<DWORD>* LoadProgram(const char* fileName, const char* context);
    bool ReadProgramText(const char* path, std::vector<char>* text);
    void CreateProgram(const char* name, bool pixel);
    IUnknown* Lookup(const std::vector<KepShaderEntry>& list, char listName, long long index, const char* user);
    void Append(std::vector<KepShaderEntry>* list, const char* name, IUnknown* object);

    IKepRender* m_render;
    std::vector<KepShaderEntry> m_declarations;
    std::vector<KepShaderEntry> m_vertexShaders;
    std::vector<KepShaderEntry> m_pixelShaders;
    std::map<std::string, std::vector<DWORD>> m_programs;
    // Slots already traced as unusable, by list letter and index: once per slot and creation.
    std::set<std::pair<char, long long>> m_traced;
    int m_failures;
};
