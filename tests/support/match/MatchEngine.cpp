/*
 * Gives the mocked engine calls their default answers, so that match and map code can run in a
 * test and leave a trace to read. The create calls make a double, keep it in one of the engine's
 * lists and lend out a plain pointer to it. State calls such as the fog range and the transforms
 * store what they were given for the matching getters, and effect, state and draw calls add a line
 * to the log. The actions capture the engine itself, so they hold for its lifetime and for no
 * other instance.
 */
#include "tests/support/match/MatchEngine.h"

// What SetDisplayEngine returns is kept in m_previous and passed back to it by the destructor.
// Engines whose lives overlap must therefore end in the reverse order of their making, as locals
// in nested scopes do, or one already destroyed could be put back.
RecordingMatchEngine::RecordingMatchEngine() : m_previous(SetDisplayEngine(this))
{
    using testing::_;
    using testing::Invoke;
    // Code that asks for the view or projection before setting one gets identity instead of
    // uninitialised floats.
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    // A fixed 4:3 screen, so that positions worked out from the screen size are the same in each
    // run.
    ON_CALL(*this, GetScreenSize(_, _))
        .WillByDefault(Invoke(
            [](int* width, int* height)
            {
                *width = 1024;
                *height = 768;
                return 0;
            }));
    // This create call answers true for success, whereas the ones below answer 0 for success and
    // nonzero for failure.
    ON_CALL(*this, CreateKepObject(_, _))
        .WillByDefault(Invoke(
            [this](const char* file, IKepObject** out)
            {
                *out = nullptr;
                if (Fails(file))
                    return false;
                // The double is stored before its pointer goes out, so the list owns it and the
                // caller merely borrows it. Growing the vector moves the unique_ptr and not the
                // object, so pointers given out earlier stay good.
                objects.push_back(std::make_unique<RecordingKepObject>(&log, file));
                // The bones are looked up by the object's name, which is the file name just passed
                // in. They are copied here, so a test must fill objectBones before the object is
                // made.
                GiveBones(objects.back().get());
                // This one is shared by pointer and not copied: entries a test adds to the map
                // later still count for objects that already exist.
                objects.back()->animationFiles = &animationFiles;
                *out = objects.back().get();
                return true;
            }));
    ON_CALL(*this, CreateKepCollide(_, _, _))
        .WillByDefault(Invoke(
            [this](const D3DXVECTOR3* size, const D3DXVECTOR3* centre, IKepCollide** out)
            {
                // Bodies come from a size and a centre and not from a file, so failingFiles has no
                // bearing on them, and making one leaves no log entry.
                bodies.push_back(std::make_unique<RecordingKepCollide>());
                bodies.back()->size = *size;
                bodies.back()->position = *centre;
                *out = bodies.back().get();
                return 0;
            }));
    ON_CALL(*this, CreateKepEffect(_, _))
        .WillByDefault(Invoke(
            [this](const char* file, IKepEffect** out)
            {
                // Logged before the failure check, so an attempt to make a failing effect shows in
                // the log as well.
                log.push_back(std::string("CreateKepEffect ") + file);
                // As the engine: a failure leaves the out-parameter alone.
                if (Fails(file))
                    return 1;
                effects.push_back(std::make_unique<RecordingEffect>(file));
                *out = effects.back().get();
                return 0;
            }));
    ON_CALL(*this, CreateKepTextureFromFile(_, _, _, _, _))
        .WillByDefault(Invoke(
            [this](const char* file, int, int, D3DFORMAT, IKepTextureHandle** out)
            {
                *out = nullptr;
                if (Fails(file))
                    return 1;
                textures.push_back(std::make_unique<RecordingTexture>(file));
                *out = textures.back().get();
                return 0;
            }));
    ON_CALL(*this, CreateKepParticleFromFile(_, _))
        .WillByDefault(Invoke(
            [this](const char* file, IKepEffParticleObj** out)
            {
                *out = nullptr;
                if (Fails(file))
                    return 1;
                particles.push_back(std::make_unique<RecordingParticle>(&log, file));
                *out = particles.back().get();
                return 0;
            }));
    ON_CALL(*this, CreateKepTrail(_, _))
        .WillByDefault(Invoke(
            [this](int, IKepEffTrailObj** out)
            {
                // The name is built before the push, so numbering starts at 0: the first trail is
                // "trail0", the second "trail1". Nothing here takes trails out of the list, so the
                // names do not repeat.
                trails.push_back(std::make_unique<RecordingTrail>(&log, "trail" + std::to_string(trails.size())));
                *out = trails.back().get();
                return 0;
            }));
    ON_CALL(*this, PlayEffect(_, _, _, _, _, _, _))
        .WillByDefault(Invoke(
            [this](IKepEffect* effect, float scale, const D3DXVECTOR3* position, const D3DXVECTOR3* direction,
                   const D3DXMATRIX* follow, int* id, int group)
            {
                // The cast holds only for effects made by CreateKepEffect above; a pointer to
                // another kind of IKepEffect must not be passed in. Null is allowed and logged as
                // "null".
                const std::string name = effect != nullptr ? static_cast<RecordingEffect*>(effect)->name : "null";
                log.push_back("PlayEffect " + name + " " + MatchLogNumber(scale) + " " + MatchLogVector(position) +
                              " " + MatchLogVector(direction) + (follow != nullptr ? " follow" : "") + " group " +
                              std::to_string(group));
                // Ids count up from 1, which leaves 0 to mean that nothing started. Two plays give
                // 1 and 2; a null effect played between them gives 0, uses up no number and makes
                // the call return 1.
                const int started = effect != nullptr ? ++m_lastEffectId : 0;
                if (id != nullptr)
                    *id = started;
                return started != 0 ? 0 : 1;
            }));
    // The id is logged as given and not checked against the ids PlayEffect handed out.
    ON_CALL(*this, StopEffect(_))
        .WillByDefault(Invoke([this](int id) { return Log("StopEffect " + std::to_string(id)); }));
    ON_CALL(*this, StopAllEffects()).WillByDefault(Invoke([this]() { return Log("StopAllEffects"); }));
    ON_CALL(*this, AddCollisionMesh(_, _))
        .WillByDefault(Invoke(
            [this](const char* file, int* index) -> HRESULT
            {
                log.push_back(std::string("AddCollisionMesh ") + file);
                if (Fails(file))
                    return E_FAIL;
                // The index handed out is the mesh's place in this list: with two meshes present,
                // the next one gets 2. It stays right only until a mesh with a lower index is
                // removed.
                collisionMeshes.push_back(file);
                if (index != nullptr)
                    *index = static_cast<int>(collisionMeshes.size()) - 1;
                return S_OK;
            }));
    ON_CALL(*this, GetCollisionMeshCount(_))
        .WillByDefault(Invoke(
            [this](int* count)
            {
                *count = static_cast<int>(collisionMeshes.size());
                return 0;
            }));
    // The engine compacts its list: the meshes after a removed one move down.
    ON_CALL(*this, RemoveCollisionMesh(_))
        .WillByDefault(Invoke(
            [this](int index)
            {
                // An index outside the list is logged with "(none)" and answered with 1, and the
                // list stays as it was. The comma operator runs the log call first and then yields
                // the 1.
                if (index < 0 || index >= static_cast<int>(collisionMeshes.size()))
                    return Log("RemoveCollisionMesh " + std::to_string(index) + " (none)"), 1;
                // The entry names the file as well as the index, so it has to be written before
                // the erase. With meshes A, B and C, removing 1 logs B and leaves C at index 1.
                log.push_back("RemoveCollisionMesh " + std::to_string(index) + " " +
                              collisionMeshes[static_cast<size_t>(index)]);
                collisionMeshes.erase(collisionMeshes.begin() + index);
                return 0;
            }));
    ON_CALL(*this, SetTransform(_, _))
        .WillByDefault(Invoke(
            [this](int type, const D3DXMATRIX* matrix)
            {
                // In Direct3D 9 transform state 2 is the view and 3 the projection. The matrices
                // are copied, so the caller may reuse its own afterwards.
                if (type == 2)
                {
                    view = *matrix;
                    // view holds just the latest matrix; this list lets a test see views that were
                    // set and then replaced within one frame.
                    viewsSet.push_back(*matrix);
                }
                else if (type == 3)
                    projection = *matrix;
                else
                    world = *matrix;
                return Log("SetTransform " + std::to_string(type));
            }));
    ON_CALL(*this, GetTransform(_, _))
        .WillByDefault(Invoke(
            [this](int type, D3DXMATRIX* matrix)
            {
                *matrix = type == 2 ? view : projection;
                return 0;
            }));
    ON_CALL(*this, SetRenderState(_, _))
        .WillByDefault(Invoke(
            [this](D3DRENDERSTATETYPE state, DWORD value) {
                // Log returns 0, which as an HRESULT is S_OK, so the logging calls double as
                // success answers.
                return static_cast<HRESULT>(
                    Log("SetRenderState " + std::to_string(state) + " " + std::to_string(value)));
            }));
    // std::to_string turns a bool into an int, so the entry ends in 1 or 0 and not in true or
    // false.
    ON_CALL(*this, SetAlphaBlendMode(_))
        .WillByDefault(Invoke([this](bool blend)
                              { return static_cast<HRESULT>(Log("SetAlphaBlendMode " + std::to_string(blend))); }));
    ON_CALL(*this, EnableFog(_))
        .WillByDefault(
            Invoke([this](bool on) { return static_cast<HRESULT>(Log("EnableFog " + std::to_string(on))); }));
    ON_CALL(*this, SetFogRange(_, _))
        .WillByDefault(Invoke(
            [this](float start, float end)
            {
                // Stored for GetFogRange, so code that saves the range, changes it and puts it
                // back gets its own numbers again.
                fogNear = start;
                fogFar = end;
                return static_cast<HRESULT>(Log("SetFogRange " + MatchLogNumber(start) + " " + MatchLogNumber(end)));
            }));
    ON_CALL(*this, GetFogRange(_, _))
        .WillByDefault(Invoke(
            [this](float* start, float* end)
            {
                *start = fogNear;
                *end = fogFar;
            }));
    ON_CALL(*this, SetFogColor(_, _, _))
        .WillByDefault(Invoke(
            [this](BYTE red, BYTE green, BYTE blue)
            {
                // A BYTE is promoted to int here, so 255 is written as "255" and not as a
                // character.
                return static_cast<HRESULT>(Log("SetFogColor " + std::to_string(red) + " " + std::to_string(green) +
                                                " " + std::to_string(blue)));
            }));
    ON_CALL(*this, SetObjectTint(_, _, _, _))
        .WillByDefault(Invoke(
            [this](BYTE red, BYTE green, BYTE blue, BYTE alpha)
            {
                Log("SetObjectTint " + std::to_string(red) + " " + std::to_string(green) + " " + std::to_string(blue) +
                    " " + std::to_string(alpha));
            }));
    ON_CALL(*this, BeginCustomState()).WillByDefault(Invoke([this]() { return Log("BeginCustomState"); }));
    ON_CALL(*this, EndCustomState()).WillByDefault(Invoke([this]() { return Log("EndCustomState"); }));
    // The texture pointer is left out of the entry, so setting a texture and clearing it with null
    // read the same in the log.
    ON_CALL(*this, SetTexture(_, _))
        .WillByDefault(Invoke([this](DWORD stage, IDirect3DBaseTexture9*)
                              { return static_cast<HRESULT>(Log("SetTexture " + std::to_string(stage))); }));
    ON_CALL(*this, SetFVF(_))
        .WillByDefault(
            Invoke([this](DWORD fvf) { return static_cast<HRESULT>(Log("SetFVF " + std::to_string(fvf))); }));
    ON_CALL(*this, DrawPrimitiveUP(_, _, _, _))
        .WillByDefault(Invoke(
            [this](D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride)
            {
                const unsigned char* bytes = static_cast<const unsigned char*>(vertices);
                // A strip of n triangles has n + 2 vertices, a list 3 n, a list of n lines 2 n: read no
                // further than the caller's.
                UINT vertexCount = type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN ? count + 2 : count * 3;
                if (type == D3DPT_LINELIST)
                    vertexCount = count * 2;
                // The bytes are copied because the caller's array may be gone when the test looks.
                // With a stride of 20, a strip of 2 triangles keeps 4 vertices, or 80 bytes, and a
                // list of 2 triangles keeps 6, or 120 bytes.
                drawnVertices.push_back(std::vector<unsigned char>(bytes, bytes + stride * vertexCount));
                return static_cast<HRESULT>(Log("DrawPrimitiveUP " + std::to_string(type) + " " +
                                                std::to_string(count) + " " + std::to_string(stride)));
            }));
    // These three log that they were called and move nothing on: emitters keep the playing flag
    // they had.
    ON_CALL(*this, UpdateAndRenderEffects()).WillByDefault(Invoke([this]() { return Log("UpdateAndRenderEffects"); }));
    ON_CALL(*this, UpdateParticles()).WillByDefault(Invoke([this]() { return Log("UpdateParticles"); }));
    ON_CALL(*this, RenderParticles()).WillByDefault(Invoke([this]() { return Log("RenderParticles"); }));
}

RecordingMatchEngine::~RecordingMatchEngine()
{
    // This body runs before the members are destroyed, so the display engine is switched back
    // while the doubles still exist.
    SetDisplayEngine(m_previous);
}

void RecordingMatchEngine::LogViewports()
{
    using testing::_;
    using testing::Invoke;
    // Kept out of the constructor so that tests comparing log entries do not meet viewport lines
    // unless they ask for them. Call it before the code whose viewports matter, as earlier calls
    // are not added afterwards.
    ON_CALL(*this, SetViewport(_, _, _, _))
        .WillByDefault(Invoke(
            [this](int x, int y, int width, int height)
            {
                log.push_back("SetViewport " + std::to_string(x) + " " + std::to_string(y) + " " +
                              std::to_string(width) + " " + std::to_string(height));
                return 0;
            }));
}
