// A skinned triangle mesh bound to a skeleton: weights from the bones' shapes once (DeformableMeshBinding), then
// every frame the vertices follow the bones, get fresh normals and lit colours (DeformableMeshFrame, through the
// passes of SkinningPasses*), and are drawn with OpenGL 1.1 vertex arrays, one call a frame (DeformableMeshDrawing).
#pragma once

#include "animation/Vector3f.h"
#include "figure/SkinningPasses.h"
#include "foundation/Dar.h"
#include "foundation/String.h"

#include <cstdint>

namespace kw {
namespace wv {

class Bone;
class GLTexture;

class DeformableMesh {
public:
    struct Influence {
        Bone* bone;
        float weight;
    };

    struct Triangle {
        int32_t a;
        int32_t b;
        int32_t c;
    };

    struct TexCoord {
        float u;
        float v;
    };

    // OpenGL reads _position and _color straight out of this record, one record per vertex.
    struct Vertex {
        Vector3f _restPosition;
        Vector3f _position;
        Vector3f _normal;
        unsigned char _color[4];
        Dar<Influence>* _influences; // null while the vertex has none
    };

    // What a frame needs of one influence, flat in vertex order: the bone's world transform and the rest
    // position already carried by the inverse bind transform, which does not change after loading.
    // bound and weight are read as one 16-byte group.
    struct SkinInfluence {
        Vector3f bound;
        float weight;
        const float* world;
    };

    DeformableMesh(Bone* skeleton, int vertexCount);
    ~DeformableMesh();
    DeformableMesh(const DeformableMesh&) = delete;
    DeformableMesh& operator=(const DeformableMesh&) = delete;

    void setRestPosition(int index, const Vector3f& position);
    void addTriangle(int a, int b, int c);
    void addTexCoord(float u, float v);
    void setColor(const unsigned char rgba[4]);
    void setTexture(GLTexture* texture);
    GLTexture* getTexture() const { return _texture; }
    void setName(const char* name);
    const String& getName() const { return _name; }
    void setMaterialName(const char* name);
    const String& getMaterialName() const { return _materialName; }

    void computeInfluences();
    void normalizeWeights();
    // The opacity of a fully shown figure. A frame's opacity (0-255, low 8 bits used) becomes the alpha of every
    // lit vertex colour; the screensaver's fade lowers it.
    static constexpr int Opaque = 255;
    // One frame: the bones posed, the vertices moved, fresh normals and lit colours of the given opacity, in the
    // copy of the passes the owner chose for this machine.
    void update(SkinningPasses passes, int fadeAlpha = Opaque);
    // The same for bones already posed this frame: the meshes of one figure share their skeleton.
    void updateVertices(SkinningPasses passes, int fadeAlpha = Opaque);
    // The stages of update() after the bones are posed, callable alone for measuring them. computeNormals() lights
    // the vertices in the same pass; computeVertexColors() lights them again from the normals they have.
    void deform(SkinningPasses passes);
    void computeNormals(SkinningPasses passes, int fadeAlpha = Opaque);
    void computeVertexColors(int fadeAlpha = Opaque);
    void render();

    int getVertexCount() const { return _vertexCount; }
    const Vertex& getVertex(int index) const { return _vertices[index]; }
    int getInfluenceCount(int index) const;
    const Influence& getInfluence(int index, int influence) const { return (*_vertices[index]._influences)[influence]; }
    const Dar<Triangle>& getTriangles() const { return _triangles; }
    Vector3f getFaceNormal(int index) const; // zero until the first frame
    const Dar<TexCoord>& getTexCoords() const { return _texCoords; }
    const unsigned char* getColor() const { return _color; }
    Bone* getSkeleton() const { return _skeleton; }

private:
    void cacheSkin();
    void indexFaces();
    void indexCorners();
    bool hasTextureCoordinates() const;

    Vertex* _vertices;
    int _vertexCount;
    Dar<Triangle> _triangles;
    Dar<TexCoord> _texCoords;
    unsigned char _color[4];
    GLTexture* _texture;
    Bone* _skeleton;
    String _name;
    String _materialName;
    Dar<SkinInfluence> _skin;
    Dar<int32_t> _skinCounts;  // influences of each vertex in _skin; empty while no vertex has any
    // The normal pass's tables (see indexFaces()).
    Dar<int32_t> _corners;      // twelve vertex byte offsets per group of four faces
    Dar<float> _faceNormals;    // x, y, z and a zero per face slot, then the zero normal
    float* _alignedFaceNormals; // where the slots begin in _faceNormals, on a 16-byte boundary
    Dar<int32_t> _groupRows;    // where each group of four vertices begins in _groupFaces, in rows of four
    Dar<int32_t> _groupFaces;   // face normal byte offsets, one per lane and row
    int _indexedTriangles;      // the face count the tables were built for; -1 before the first
    // Every face's corners in face order for the one glDrawElements of a frame: 16-bit indices while the vertices
    // fit them (half the bytes for the driver to read), 32-bit otherwise; one of the two is empty.
    Dar<uint16_t> _shortCorners;
    Dar<uint32_t> _longCorners;
};

} // namespace wv
} // namespace kw
