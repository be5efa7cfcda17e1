/*
 * Assembles and creates a fixed set of vertex declarations, vertex shaders and pixel shaders, then
 * binds a combination of them for each kind of draw. CreateShaders fills three lists in table
 * order, and Choose and SetGlowShaders refer to the entries by position, so an item that fails is
 * still appended with a null object. Binding does nothing until CreateShaders has stored a
 * renderer, and stops again after ReleaseAll. The assembled tokens are kept by file name and
 * outlast ReleaseAll, so a later CreateShaders can skip reading and assembling.
 */
#include "engine/scene/KepShaderMgr.h"

#include "engine/foundation/KepResourceManager.h"
#include "engine/foundation/streams/FileStream.h"
#include "engine/include/IKepRender.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{
const char DEFAULT_FOLDER[] = "Res/Shader";
const char VERTEX_CONTEXT[] = "KepShaderMgr::CreateVertexShader\n";
const char PIXEL_CONTEXT[] = "KepShaderMgr::CreatePixelShader\n";

// While empty, programs are read through the resource manager under DEFAULT_FOLDER; otherwise they
// are opened as files in this folder.
std::string g_programFolder;

// Offsets are in bytes and the elements are packed without gaps: the SHORT2 at 32 ends the vertex
// at 36. Vertex data drawn with this declaration must have the same layout.
const D3DVERTEXELEMENT9 RIGID_DCL[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 32, D3DDECLTYPE_SHORT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0 },
    D3DDECL_END(),
};
// Four float weights fill bytes 32 to 47 and four short indices 48 to 55, so a vertex takes 56
// bytes.
const D3DVERTEXELEMENT9 SMOOTH_DCL[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0 },
    { 0, 48, D3DDECLTYPE_SHORT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0 },
    D3DDECL_END(),
};
const D3DVERTEXELEMENT9 STATIC_DCL[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    D3DDECL_END(),
};
// The light map's coordinate pair travels as a blend weight.
const D3DVERTEXELEMENT9 STATIC_LIT_DCL[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 32, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0 },
    D3DDECL_END(),
};
// 20 bytes with no normal; SetGlowShaders binds this one as declaration 4.
const D3DVERTEXELEMENT9 SCREEN_DCL[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    D3DDECL_END(),
};
// The first 32 bytes match STATIC_DCL; three more vectors bring the vertex to 68 bytes, the last
// of them carried as a blend weight.
const D3DVERTEXELEMENT9 STATIC_BUMP_DCL[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
    { 0, 44, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0 },
    { 0, 56, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0 },
    D3DDECL_END(),
};
// The 36 bytes of RIGID_DCL followed by three vectors, 72 in all. The last vector is carried as a
// colour here, not as a blend weight as in STATIC_BUMP_DCL, so a vertex shader must declare the
// matching usage.
const D3DVERTEXELEMENT9 RIGID_BUMP_DCL[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 32, D3DDECLTYPE_SHORT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0 },
    { 0, 36, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
    { 0, 48, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0 },
    { 0, 60, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0 },
    D3DDECL_END(),
};
// The 56 bytes of SMOOTH_DCL followed by the same three vectors as the rigid layout, 92 in all.
const D3DVERTEXELEMENT9 SMOOTH_BUMP_DCL[] = {
    { 0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0 },
    { 0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0 },
    { 0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0 },
    { 0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDWEIGHT, 0 },
    { 0, 48, D3DDECLTYPE_SHORT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BLENDINDICES, 0 },
    { 0, 56, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0 },
    { 0, 68, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0 },
    { 0, 80, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0 },
    D3DDECL_END(),
};

// The order is a contract: Choose and SetGlowShaders name a declaration by its position here, such
// as 3 for STATIC_Lit_DCL. The name strings only label the entries and traces.
const struct
{
    const char* name;
    const D3DVERTEXELEMENT9* elements;
} DECLARATIONS[KepShaderMgr::DeclarationCount] = {
    { "RIGID_DCL", RIGID_DCL },           { "SMOOTH_DCL", SMOOTH_DCL },           { "STATIC_DCL", STATIC_DCL },
    { "STATIC_Lit_DCL", STATIC_LIT_DCL }, { "Screen_DCL", SCREEN_DCL },           { "STAIC_BUMP_DCL", STATIC_BUMP_DCL },
    { "RIGID_BUMP_DCL", RIGID_BUMP_DCL }, { "SMOOTH_BUMP_DCL", SMOOTH_BUMP_DCL },
};

// Choose computes positions in this table, so inserting or moving a name changes which shader
// other draws get. The smooth entries at 2 to 7, 14 to 19 and 29 to 34 come in pairs, plain then
// SP, which the 2 * n arithmetic relies on. Each name with .vsh added is also the program's file
// name.
const char* const VERTEX_SHADERS[KepShaderMgr::VertexShaderCount] = {
    "KEP_VS_RIGID",           "KEP_VS_RIGID_SP",          "KEP_VS_SMOOTH_2L",        "KEP_VS_SMOOTH_SP_2L",
    "KEP_VS_SMOOTH_3L",       "KEP_VS_SMOOTH_SP_3L",      "KEP_VS_SMOOTH_4L",        "KEP_VS_SMOOTH_SP_4L",
    "KEP_VS_RIGID_SHGEN",     "KEP_VS_SMOOTH_2L_SHGEN",   "KEP_VS_SMOOTH_3L_SHGEN",  "KEP_VS_SMOOTH_4L_SHGEN",
    "KEP_VS_RIGID_SMAP",      "KEP_VS_RIGID_SP_SMAP",     "KEP_VS_SMOOTH_2L_SMAP",   "KEP_VS_SMOOTH_SP_2L_SMAP",
    "KEP_VS_SMOOTH_3L_SMAP",  "KEP_VS_SMOOTH_SP_3L_SMAP", "KEP_VS_SMOOTH_4L_SMAP",   "KEP_VS_SMOOTH_SP_4L_SMAP",
    "KEP_VS_MESH_SMAP",       "KEP_VS_MESH_LIT_SMAP",     "KEP_VS_Glow_4OFFSET",     "KEP_VS_MESH_BUMP_DIR",
    "KEP_VS_MESH_SBUMP_DIR",  "KEP_VS_MESH_BUMP_POINT",   "KEP_VS_MESH_SBUMP_POINT", "KEP_VS_B_DIR_RIGID",
    "KEP_VS_B_DIR_RIGID_SP",  "KEP_VS_B_DIR_SMO_2L",      "KEP_VS_B_DIR_SMO_SP_2L",  "KEP_VS_B_DIR_SMO_3L",
    "KEP_VS_B_DIR_SMO_SP_3L", "KEP_VS_B_DIR_SMO_4L",      "KEP_VS_B_DIR_SMO_SP_4L",  "KEP_VS_MESH_VCOLOR",
};

// Marks a stage for which nothing was chosen, so no lookup is made. A computed index that falls
// outside a list is a different case: it goes to Lookup and is traced.
const long long NONE = -1000;

void CopyName(char* name, const char* source)
{
    // Copying one byte less than the zeroed buffer holds leaves a terminator even when a long name
    // is cut.
    memset(name, 0, KepShaderEntry::NameSize);
    strncpy(name, source, KepShaderEntry::NameSize - 1);
}
}

void KepShaderEntry::Release()
{
    if (m_object != nullptr)
        m_object->Release();
    // Clearing the pointer makes a second call do nothing.
    m_object = nullptr;
}

KepShaderMgr* KepShaderMgr::GetInstance()
{
    static KepShaderMgr instance;
    return &instance;
}

KepShaderMgr::KepShaderMgr() : m_render(nullptr), m_failures(0)
{
}

// A null folder counts as empty and returns to the resource manager. The kept tokens are keyed by
// bare file name, without the folder, so they must be dropped here or programs from the previous
// folder would be reused. Shaders already created are not touched.
void KepShaderMgr::SetProgramFolder(const char* folder)
{
    g_programFolder = folder != nullptr ? folder : "";
    GetInstance()->ForgetPrograms();
}

void KepShaderMgr::ForgetPrograms()
{
    m_programs.clear();
}

// The result is true on every path; failures show only in m_failures, the traces and the reported
// errors. The lists are appended to and not emptied here, so ReleaseAll must come before a
// repeated call to keep positions in step with the tables.
bool KepShaderMgr::CreateShaders(IKepRender* render)
{
    m_render = render;
    m_traced.clear();
    m_failures = 0;
    // Nothing is created in these cases. On a fixed-function renderer, vertex lookups in the empty
    // lists then fail and SetShaderForKind falls back to SetFVF.
    if (render == nullptr || render->IsFixedFunctionOnly())
        return true;
    for (const auto& declaration : DECLARATIONS)
        CreateVertexDeclaration(declaration.name, declaration.elements);
    for (const char* name : VERTEX_SHADERS)
        CreateProgram(name, false);
    // Pixel shaders are named by their position, so list entry 4 comes from KEP_PS_4.psh.
    for (int index = 0; index < PixelShaderCount; ++index)
    {
        char name[32];
        snprintf(name, sizeof(name), "KEP_PS_%d", index);
        CreateProgram(name, true);
    }
    return true;
}

void KepShaderMgr::CreateProgram(const char* name, bool pixel)
{
    // The extra 8 bytes leave room for the dot, the three-letter extension and the terminator.
    char fileName[KepShaderEntry::NameSize + 8];
    snprintf(fileName, sizeof(fileName), "%s.%s", name, pixel ? "psh" : "vsh");
    const std::vector<DWORD>* tokens = LoadProgram(fileName, pixel ? PIXEL_CONTEXT : VERTEX_CONTEXT);
    if (tokens == nullptr)
    {
        ++m_failures;
        // The null entry holds the place: without it, one missing program before position 22 would
        // make index 22 name the following shader.
        Append(pixel ? &m_pixelShaders : &m_vertexShaders, name, nullptr);
        return;
    }
    if (pixel)
        CreatePixelShader(name, tokens->data());
    else
        CreateVertexShader(name, nullptr, tokens->data());
}

// The source depends only on whether a folder is set; a file missing from that folder is not
// looked for in the resource manager.
bool KepShaderMgr::ReadProgramText(const char* path, std::vector<char>* text)
{
    std::unique_ptr<IKepStream> stream;
    if (!g_programFolder.empty())
    {
        // The file is handed over to stream only once it has opened with a good status; otherwise
        // this pointer frees it.
        std::unique_ptr<FileStream> file(new (std::nothrow) FileStream);
        if (file != nullptr && file->Open(path, 0) && file->GetStatus() == IKepStream::StreamOk)
            stream.reset(file.release());
    }
    else if (KepResourceManager::GetInstance() != nullptr)
        stream.reset(KepResourceManager::GetInstance()->OpenFile(path));
    if (stream == nullptr)
        return false;
    const unsigned size = stream->GetSize();
    // An empty or oversized program counts as unreadable, which also bounds the buffer allocated
    // below.
    if (size == 0 || size > MaxProgramBytes)
        return false;
    text->resize(size);
    return stream->Read(size, text->data());
}

// Returns tokens owned by m_programs, valid until ForgetPrograms clears them. Only successes are
// kept, so a missing or faulty program is tried again on the next request. The failure paths use
// m_render directly, so it must be set; CreateShaders returns early without one.
const std::vector<DWORD>* KepShaderMgr::LoadProgram(const char* fileName, const char* context)
{
    const auto kept = m_programs.find(fileName);
    if (kept != m_programs.end())
        return &kept->second;

    const std::string folder = g_programFolder.empty() ? DEFAULT_FOLDER : g_programFolder;
    const std::string path = folder + "/" + fileName;
    std::vector<char> text;
    if (!ReadProgramText(path.c_str(), &text))
    {
        KepTraceA("KepShaderMgr: the program %s is missing or unreadable\n", path.c_str());
        m_render->ReportError(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), context);
        return nullptr;
    }
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT result =
        D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, &code, &errors);
    // A success code alone is not enough: the buffer must exist and hold at least one token.
    if (FAILED(result) || code == nullptr || code->GetBufferSize() < sizeof(DWORD))
    {
        std::string message = errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "";
        // Keeps only the first line of the assembler's message; with no line break, find_first_of
        // gives npos and substr keeps it all.
        message = message.substr(0, message.find_first_of("\r\n"));
        KepTraceA("KepShaderMgr: the program %s does not assemble: %.700s\n", path.c_str(), message.c_str());
        m_render->ReportError(FAILED(result) ? result : E_FAIL, context);
        if (errors != nullptr)
            errors->Release();
        if (code != nullptr)
            code->Release();
        return nullptr;
    }
    // The assembler can hand back messages even when it succeeds, so the buffer is released on
    // this path too.
    if (errors != nullptr)
        errors->Release();
    // The map entry is made only now that assembly has succeeded; made earlier, a failure would
    // leave an empty entry that the search above would return as a valid program.
    std::vector<DWORD>& tokens = m_programs[fileName];
    tokens.resize(code->GetBufferSize() / sizeof(DWORD));
    memcpy(tokens.data(), code->GetBufferPointer(), tokens.size() * sizeof(DWORD));
    code->Release();
    return &tokens;
}

// No reference is added: the list takes over the one from creation, and ReleaseAll gives it back.
void KepShaderMgr::Append(std::vector<KepShaderEntry>* list, const char* name, IUnknown* object)
{
    KepShaderEntry entry;
    CopyName(entry.m_name, name);
    entry.m_object = object;
    list->push_back(entry);
}

// A failure is counted and traced but, unlike a refused shader, not passed to ReportError.
bool KepShaderMgr::CreateVertexDeclaration(const char* name, const D3DVERTEXELEMENT9* elements)
{
    IDirect3DVertexDeclaration9* declaration = nullptr;
    if (m_render == nullptr || FAILED(m_render->CreateVertexDeclaration(elements, &declaration)))
        declaration = nullptr;
    if (declaration == nullptr)
    {
        ++m_failures;
        KepTraceA("KepShaderMgr: the vertex declaration %s could not be made\n", name);
    }
    Append(&m_declarations, name, declaration);
    return declaration != nullptr;
}

bool KepShaderMgr::CreateVertexShader(const char* name, const DWORD* declaration, const DWORD* tokens)
{
    IDirect3DVertexShader9* shader = nullptr;
    // A missing renderer is treated as E_FAIL, so it takes the same path as a refusal and still
    // appends a null entry.
    const HRESULT result = m_render != nullptr ? m_render->CreateVertexShader(declaration, tokens, &shader) : E_FAIL;
    if (FAILED(result) || shader == nullptr)
    {
        shader = nullptr;
        ++m_failures;
        KepTraceA("KepShaderMgr: the device refused the vertex shader %s\n", name);
        if (m_render != nullptr)
            m_render->ReportError(FAILED(result) ? result : E_FAIL, VERTEX_CONTEXT);
    }
    Append(&m_vertexShaders, name, shader);
    return shader != nullptr;
}

bool KepShaderMgr::CreatePixelShader(const char* name, const DWORD* tokens)
{
    IDirect3DPixelShader9* shader = nullptr;
    const HRESULT result = m_render != nullptr ? m_render->CreatePixelShader(tokens, &shader) : E_FAIL;
    if (FAILED(result) || shader == nullptr)
    {
        shader = nullptr;
        ++m_failures;
        KepTraceA("KepShaderMgr: the device refused the pixel shader %s\n", name);
        if (m_render != nullptr)
            m_render->ReportError(FAILED(result) ? result : E_FAIL, PIXEL_CONTEXT);
    }
    Append(&m_pixelShaders, name, shader);
    return shader != nullptr;
}

// Maps a draw kind and its request to positions in the three lists, in the order declaration,
// vertex shader, pixel shader, followed by the vertex format code for SetFVF. That code is used
// only when no vertex shader is chosen or the chosen one was not created.
KepShaderMgr::Choice KepShaderMgr::Choose(unsigned kind, const KepShaderRequest& request)
{
    const long long n = request.m_blend;
    const bool specular = request.m_specular != 0;
    const bool directional = request.m_variant == 1;
    const DWORD mode = request.m_passMode;
    // A kind above 7 keeps these values: no declaration, no shaders and format code 0.
    Choice choice = { NONE, NONE, NONE, 0 };
    switch (kind)
    {
    // Pass mode 2 with specular, for example, gives vertex shader 13, KEP_VS_RIGID_SP_SMAP, and
    // pixel shader 1. The other modes use no pixel shader.
    case 0:
        choice = { 0,
                   mode == 1   ? 8
                   : mode == 2 ? (specular ? 13 : 12)
                               : (specular ? 1 : 0),
                   mode == 2 ? (specular ? 1 : 0) : NONE, 0x112 };
        break;
    // Outside pass mode 1, a variant other than 1 chooses no vertex shader and so draws through
    // SetFVF. The pixel shader depends on the variant alone, even in pass mode 1.
    case 1:
        choice = { mode == 1 ? 0 : 6,
                   mode == 1     ? 8
                   : directional ? (specular ? 28 : 27)
                                 : NONE,
                   directional ? (specular ? 6 : 5) : NONE, 0x152 };
        break;
    // Blend values 1 to 3 select the 2L to 4L shaders: n = 1 gives 2, KEP_VS_SMOOTH_2L, or 9 in
    // pass mode 1 and 14 in pass mode 2. Specular adds one to step to the SP neighbour.
    case 2:
        choice = { 1,
                   mode == 1   ? n + 8
                   : mode == 2 ? (specular ? 2 * n + 13 : 2 * n + 12)
                               : (specular ? 2 * n + 1 : 2 * n),
                   mode == 2 ? (specular ? 1 : 0) : NONE, 0x112 };
        break;
    // Here the blend value starts at 2, not 1 as in kind 2: n = 2 gives 29, KEP_VS_B_DIR_SMO_2L,
    // when directional, 2 when not, and 9 in pass mode 1. Passing kind 2's numbering would select
    // the wrong entries.
    case 3:
        choice = { mode == 1 ? 1 : 7,
                   mode == 1     ? n + 7
                   : directional ? (specular ? 2 * n + 26 : 2 * n + 25)
                                 : 2 * n - 2,
                   directional ? (specular ? 6 : 5) : NONE, 0x112 };
        break;
    // A non-zero variant takes KEP_VS_MESH_VCOLOR with no pixel shader; variant 0 takes
    // KEP_VS_MESH_SMAP with pixel shader 0.
    case 4:
        choice = { 2, request.m_variant != 0 ? 35 : 20, request.m_variant == 0 ? 0 : NONE, 0x112 };
        break;
    case 5:
        // The colour comes before the texture coordinate: 0x112 would read it as coordinates.
        choice.fvf = 0x152;
        break;
    case 6:
        choice = { 3, 21, 2, 0x212 };
        break;
    // The pixel shader is the vertex shader's position less 18 in all four cases: 23 with 5, 24
    // with 6, 25 with 7 and 26 with 8. A variant other than 1 selects the POINT pair.
    case 7:
        choice = { 5, directional ? (specular ? 24 : 23) : (specular ? 26 : 25),
                   directional ? (specular ? 6 : 5) : (specular ? 8 : 7), 0x112 };
        break;
    default:
        break;
    }
    return choice;
}

// Gives null both for an index outside the list and for an entry whose creation failed, leaving
// the fallback to the caller.
IUnknown* KepShaderMgr::Lookup(const std::vector<KepShaderEntry>& list, char listName, long long index,
                               const char* user)
{
    if (index >= 0 && index < static_cast<long long>(list.size()) && list[index].m_object != nullptr)
        return list[index].m_object;
    // Draws repeat, so insert lets each list and index be traced once until CreateShaders clears
    // the set. The user is not part of the key, so only the first one to ask is named.
    if (m_traced.insert(std::make_pair(listName, index)).second)
    {
        if (index >= 0 && index < static_cast<long long>(list.size()))
            KepTraceA("KepShaderMgr: %c%lld (%s) was not created; %s draws without it\n", listName, index,
                      list[index].m_name, user);
        else
            KepTraceA("KepShaderMgr: %s asks for %c%lld, which the list does not hold\n", user, listName, index);
    }
    return nullptr;
}

void KepShaderMgr::SetShaderForKind(unsigned kind, const KepShaderRequest* request)
{
    if (m_render == nullptr)
        return;
    // The default binding sets vertex shader 1 or, failing that, a format code; the declaration
    // lookup and pixel shader below are skipped, so the pixel shader stays as it was.
    if (request == nullptr)
    {
        IUnknown* shader = Lookup(m_vertexShaders, 'V', 1, "the default binding");
        if (shader != nullptr)
            m_render->SetVertexShader(static_cast<IDirect3DVertexShader9*>(shader));
        else
            m_render->SetFVF(0x112);
        return;
    }
    const Choice choice = Choose(kind, *request);
    char user[32];
    snprintf(user, sizeof(user), "kind %u", kind);
    if (choice.declaration != NONE)
    {
        IUnknown* declaration = Lookup(m_declarations, 'D', choice.declaration, user);
        if (declaration != nullptr)
            m_render->SetVertexDeclaration(static_cast<IDirect3DVertexDeclaration9*>(declaration));
    }
    IUnknown* vertexShader =
        choice.vertexShader != NONE ? Lookup(m_vertexShaders, 'V', choice.vertexShader, user) : nullptr;
    // This follows the declaration because in Direct3D 9 SetFVF replaces the current vertex
    // declaration; in the other order, the fallback format would be overwritten.
    if (vertexShader != nullptr)
        m_render->SetVertexShader(static_cast<IDirect3DVertexShader9*>(vertexShader));
    else
        m_render->SetFVF(choice.fvf);
    IUnknown* pixelShader =
        choice.pixelShader != NONE ? Lookup(m_pixelShaders, 'P', choice.pixelShader, user) : nullptr;
    // Null is passed on purpose when no pixel shader applies, so the one from the previous draw
    // does not stay bound.
    m_render->SetPixelShader(static_cast<IDirect3DPixelShader9*>(pixelShader));
}

// Pass 1 changes only the pixel shader, pass 2 sets declaration, vertex shader and pixel shader,
// and other values bind nothing. The result is 0 on every path.
int KepShaderMgr::SetGlowShaders(int pass)
{
    if (m_render == nullptr)
        return 0;
    const char glowKind[] = "the glow filter";
    if (pass == 1)
    {
        m_render->SetPixelShader(static_cast<IDirect3DPixelShader9*>(Lookup(m_pixelShaders, 'P', 4, glowKind)));
    }
    else if (pass == 2)
    {
        IUnknown* declaration = Lookup(m_declarations, 'D', 4, glowKind);
        if (declaration != nullptr)
            m_render->SetVertexDeclaration(static_cast<IDirect3DVertexDeclaration9*>(declaration));
        // There is no SetFVF fallback here as in SetShaderForKind: a shader that was not created
        // is bound as null.
        m_render->SetVertexShader(static_cast<IDirect3DVertexShader9*>(Lookup(m_vertexShaders, 'V', 22, glowKind)));
        m_render->SetPixelShader(static_cast<IDirect3DPixelShader9*>(Lookup(m_pixelShaders, 'P', 3, glowKind)));
    }
    return 0;
}

void KepShaderMgr::ReleaseAll()
{
    // Unbinds the shaders before their references are dropped, so the device is not left with one
    // of them current.
    if (!m_vertexShaders.empty() && m_render != nullptr)
    {
        m_render->SetVertexShader(nullptr);
        m_render->SetPixelShader(nullptr);
        m_render->SetFVF(0);
    }
    for (std::vector<KepShaderEntry>* list : { &m_vertexShaders, &m_pixelShaders, &m_declarations })
    {
        for (KepShaderEntry& entry : *list)
            entry.Release();
        list->clear();
    }
    // From here the binding methods return early until CreateShaders stores a renderer again.
    m_render = nullptr;
}
