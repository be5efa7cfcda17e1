#pragma once

class IKepStream;
class KepMesh;
class KepResInstance;

// Readers and writers of ".Dat" meshes and ".ani" animation sets, through KepDatBuffer. Every
// count, index and parent from a file is checked before it is used; a file that fails a check
// is unreadable and traces why.
enum
{
    KepDatVersion = 2,
    // Palette register c20 + 3 x slot must stay inside vs_1_1's 96 constants.
    KepMaxPaletteSize = (96 - 20) / 3,
};

// The ".Dat" loader; null (the mesh deleted) when the file is unreadable.
KepResInstance* KepLoadDatMesh(IKepStream* stream);
bool KepReadMeshBody(KepMesh& mesh);
// An ".ani" body for the mesh's bones; appends nothing unless every record reads and the body
// ends with the last record.
bool KepReadAnimations(KepMesh& mesh);

bool KepSaveMeshFile(KepMesh& mesh, const char* path);
bool KepSaveAnimationFile(KepMesh& mesh, int first, int count, const char* path);
bool KepAppendAnimationFile(KepMesh& mesh, const char* path);
bool KepAppendMeshFile(KepMesh& mesh, const char* path);
