// Skinning, normals, lighting and drawing of a deformable mesh.
#include "figure/DeformableMesh.h"

#include "figure/Bone.h"
#include "foundation/GL.h"
#include "render/GLTexture.h"

#include <cstddef>

namespace kw {
namespace wv {

namespace {
int fadeAlpha = 255;

const unsigned char DefaultColor[4] = {255, 127, 0, 255};

void copyColor(unsigned char* to, const unsigned char* from) {
    for (int i = 0; i < 4; i++) {
        to[i] = from[i];
    }
}
} // namespace

static_assert(sizeof(DeformableMesh::TexCoord) == 8, "texture coordinates are handed to OpenGL with stride 8");
static_assert(offsetof(DeformableMesh::Vertex, _color) == offsetof(DeformableMesh::Vertex, _normal) + 12,
              "the colour bytes follow the three vectors without padding");

void DeformableMesh::setFadeAlpha(int alpha) {
    fadeAlpha = alpha;
}

int DeformableMesh::getFadeAlpha() {
    return fadeAlpha;
}

DeformableMesh::DeformableMesh(Bone* skeleton, int vertexCount)
    : _vertices(nullptr), _vertexCount(vertexCount < 0 ? 0 : vertexCount), _texture(nullptr), _skeleton(skeleton) {
    _vertices = new Vertex[_vertexCount > 0 ? _vertexCount : 1];
    for (int i = 0; i < _vertexCount; i++) {
        Vertex& v = _vertices[i];
        v._restPosition.set(0.0f);
        v._position.set(0.0f);
        v._normal.set(0.0f);
        copyColor(v._color, DefaultColor);
        v._influences = nullptr;
    }
    copyColor(_color, DefaultColor);
    _triangles.setRaw(true);
    _texCoords.setRaw(true);
}

DeformableMesh::~DeformableMesh() {
    for (int i = 0; i < _vertexCount; i++) {
        delete _vertices[i]._influences;
    }
    delete[] _vertices;
}

void DeformableMesh::setRestPosition(int index, const Vector3f& position) {
    if (index < 0 || index >= _vertexCount) {
        return;
    }
    _vertices[index]._restPosition = position;
}

// The mesh file's indices are not to be trusted: a face naming a vertex that does not exist would make every
// frame read and draw outside the vertex array, so it is left out.
void DeformableMesh::addTriangle(int a, int b, int c) {
    if (a < 0 || b < 0 || c < 0 || a >= _vertexCount || b >= _vertexCount || c >= _vertexCount) {
        Util::printf("DeformableMesh::addTriangle()  vertex index out of range (%d, %d, %d)\n", a, b, c);
        return;
    }
    Triangle t;
    t.a = a;
    t.b = b;
    t.c = c;
    t.normal.set(0.0f);
    _triangles.append(t);
}

void DeformableMesh::addTexCoord(float u, float v) {
    TexCoord t;
    t.u = u;
    t.v = v;
    _texCoords.append(t);
}

void DeformableMesh::setColor(const unsigned char rgba[4]) {
    copyColor(_color, rgba);
}

void DeformableMesh::setTexture(GLTexture* texture) {
    if (texture == nullptr) {
        Util::printf("warning! DeformableMesh::setTexture(null)\n");
    }
    _texture = texture;
}

void DeformableMesh::setName(const char* name) {
    _name.setText(name);
}

void DeformableMesh::setMaterialName(const char* name) {
    _materialName.setText(name);
}

int DeformableMesh::getInfluenceCount(int index) const {
    const Dar<Influence>* influences = _vertices[index]._influences;
    return influences != nullptr ? influences->getCount() : 0;
}

// Pre-order, so a vertex lists its bones parent before child.
void DeformableMesh::addInfluences(Vertex& vertex, Bone* bone) {
    float w = bone->computeWeight(vertex._restPosition, _name);
    if (w > 0.0f) {
        if (vertex._influences == nullptr) {
            vertex._influences = new Dar<Influence>();
            vertex._influences->setRaw(true);
        }
        Influence influence;
        influence.bone = bone;
        influence.weight = w;
        vertex._influences->append(influence);
    }
    const Dar<Bone*>& children = bone->getChildren();
    for (int i = 0; i < children.getCount(); i++) {
        addInfluences(vertex, children[i]);
    }
}

void DeformableMesh::computeInfluences() {
    for (int i = 0; i < _vertexCount; i++) {
        Vertex& vertex = _vertices[i];
        if (vertex._influences != nullptr) {
            vertex._influences->setCount(0);
        }
        if (_skeleton != nullptr) {
            addInfluences(vertex, _skeleton);
        }
    }
}

void DeformableMesh::normalizeWeights() {
    for (int i = 0; i < _vertexCount; i++) {
        Dar<Influence>* influences = _vertices[i]._influences;
        if (influences == nullptr || influences->getCount() == 0) {
            continue;
        }
        float total = 0.0f;
        for (int j = 0; j < influences->getCount(); j++) {
            total += (*influences)[j].weight;
        }
        for (int j = 0; j < influences->getCount(); j++) {
            (*influences)[j].weight /= total;
        }
    }
}

void DeformableMesh::deform() {
    for (int i = 0; i < _vertexCount; i++) {
        Vertex& vertex = _vertices[i];
        const Dar<Influence>* influences = vertex._influences;
        if (influences == nullptr || influences->getCount() == 0) {
            vertex._position = vertex._restPosition;
            continue;
        }
        Vector3f sum;
        for (int j = 0; j < influences->getCount(); j++) {
            const Influence& influence = (*influences)[j];
            Vector3f bound = influence.bone->getInverseBind().transformPoint(vertex._restPosition);
            sum.addScaled(influence.weight, influence.bone->getWorld().transformPoint(bound));
        }
        vertex._position = sum;
    }
}

// Every vertex gets the sum of the face normals around it, normalised.
void DeformableMesh::computeNormals() {
    for (int i = 0; i < _vertexCount; i++) {
        _vertices[i]._normal.set(0.0f);
    }
    for (int i = 0; i < _triangles.getCount(); i++) {
        Triangle& t = _triangles[i];
        Vertex& a = _vertices[t.a];
        Vertex& b = _vertices[t.b];
        Vertex& c = _vertices[t.c];
        Vector3f e1;
        Vector3f e2;
        e1.sub(b._position, a._position);
        e2.sub(c._position, b._position);
        Vector3f n = Vector3f::cross(e1, e2);
        n.normalize();
        t.normal = n;
        a._normal.add(n);
        b._normal.add(n);
        c._normal.add(n);
    }
    for (int i = 0; i < _vertexCount; i++) {
        _vertices[i]._normal.normalize();
    }
}

void DeformableMesh::update() {
    if (_skeleton != nullptr) {
        _skeleton->updateTransforms();
    }
    deform();
    computeNormals();
}

// The light shines from the model's +z side, which faces the camera.
void DeformableMesh::computeVertexColors() {
    unsigned char alpha = static_cast<unsigned char>(fadeAlpha & 0xff);
    for (int i = 0; i < _vertexCount; i++) {
        Vertex& vertex = _vertices[i];
        // Light from the viewer: a third of the colour at least, the rest by how much the vertex faces the
        // screen; the bytes are scaled in fixed point with 256 as one.
        float l = 0.3f;
        if (vertex._normal.z > 0.0f) {
            l = vertex._normal.z * 0.7f + 0.3f;
            if (l > 1.0f) {
                l = 1.0f;
            }
        }
        int k = static_cast<int>(l * 256.0);
        for (int channel = 0; channel < 3; channel++) {
            vertex._color[channel] = static_cast<unsigned char>((_color[channel] * k) >> 8);
        }
        vertex._color[3] = alpha;
    }
}

// A mesh file may carry fewer coordinates than vertices; OpenGL would then read past the array.
bool DeformableMesh::hasTextureCoordinates() const {
    return _texCoords.getCount() >= _vertexCount;
}

void DeformableMesh::render() {
    // The vertex alpha scales the colour and the destination is overwritten: fadeAlpha fades towards black.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &_vertices[0]._position);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), _vertices[0]._color);
    glEnable(GL_CULL_FACE);
    bool textured = _texture != nullptr && hasTextureCoordinates();
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, _texture->getId());
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(TexCoord), _texCoords.getData());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < _triangles.getCount(); i++) {
        const Triangle& t = _triangles[i];
        glArrayElement(t.a);
        glArrayElement(t.b);
        glArrayElement(t.c);
    }
    glEnd();
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (textured) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

} // namespace wv
} // namespace kw
