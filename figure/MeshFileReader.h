// Reads a figure's mesh file, plain or enciphered behind the "kwcr" marker, into one record per mesh with its
// rest positions already in model space. A record cut short, or one whose triangles or texture coordinates do
// not fit its vertices, ends the reading there: the complete records before it are kept.
#pragma once

#include "animation/Vector3f.h"
#include "foundation/Dar.h"
#include "foundation/String.h"

#include <istream>

namespace kw {
namespace wv {

class MeshFileBytes;

class MeshFileReader {
public:
    struct Triangle {
        int a;
        int b;
        int c;
    };

    struct TexCoord {
        float u;
        float v;
    };

    struct Mesh {
        String name;
        Dar<Vector3f> positions;
        Dar<Triangle> triangles;
        Dar<TexCoord> texCoords;
        String material;
    };

    // File vertices are 16-bit fractions of ±1 with z up; model space has y up.
    static Vector3f convertPosition(int x, int y, int z);

    // Reads every complete record of file, which is positioned at its first byte. The caller owns the appended
    // meshes. fileName only names the file in the diagnostics. Returns the number of meshes appended.
    static int read(std::istream& file, const char* fileName, Dar<Mesh*>& meshes);

    // The same for data already in memory (after the marker has been dealt with).
    static int readRecords(MeshFileBytes& data, const char* fileName, Dar<Mesh*>& meshes);

private:
    static bool readRecord(MeshFileBytes& data, const char* fileName, Mesh& mesh);
    static void readVertices(MeshFileBytes& data, int count, Mesh& mesh);
    static bool readTriangles(MeshFileBytes& data, int count, int vertexCount, const char* fileName, Mesh& mesh);
    static bool readTexCoords(MeshFileBytes& data, int vertexCount, const char* fileName, Mesh& mesh);
};

} // namespace wv
} // namespace kw
