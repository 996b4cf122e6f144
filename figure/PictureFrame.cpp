#include "figure/PictureFrame.h"

#include "animation/Animation.h"
#include "animation/AnimationSystem.h"
#include "archive/ArchiveReader.h"
#include "description/PictureFrameDescription.h"
#include "figure/Bone.h"
#include "figure/DeformableMesh.h"
#include "figure/MeshFileReader.h"
#include "figure/MotionFileReader.h"
#include "figure/SkeletonParser.h"
#include "foundation/Clock.h"
#include "foundation/Path.h"
#include "foundation/Util.h"
#include "image/Image.h"
#include "image/JPEG.h"
#include "figure/GLTexture.h"

#include <cstdint>
#include <fstream>
#include <memory>

namespace kw {
namespace wv {

namespace {
const float BeforeFirstClip = -666.0f;

// Clips of a figure that failed to load stay registered with the animation system, which may bind them
// for other figures of the same class; they are kept here for the rest of the run instead of being deleted
// (the list itself is never destroyed, so they outlive every system).
Dar<Animation*>& keptClips() {
    static Dar<Animation*>* clips = new Dar<Animation*>;
    return *clips;
}
} // namespace

PictureFrame::PictureFrame(AnimationSystem* system, PictureFrameDescription* description, const String& folder)
    : _description(description), _folder(folder), _skeleton(nullptr), _animationSystem(system),
      _nextChangeTime(BeforeFirstClip) {}

LiveFigure* PictureFrame::build(AnimationSystem* system, PictureFrameDescription* description, const String& folder,
                                FigureLoadError& error) {
    std::unique_ptr<PictureFrame> frame(new PictureFrame(system, description, folder));
    try {
        error = frame->load();
    } catch (...) {
        frame->abandon(); // out of memory half way: the same clean-up as a failed load
        throw;
    }
    if (error != FigureLoadError::None) {
        frame->abandon();
        return nullptr;
    }
    return frame.release();
}

PictureFrame::~PictureFrame() {
    release();
    for (int i = 0; i < _animations.getCount(); ++i) {
        delete _animations[i];
    }
}

void PictureFrame::release() {
    for (int i = 0; i < _textures.getCount(); ++i) {
        delete _textures[i];
    }
    _textures.setCount(0);
    delete _skeleton;
    _skeleton = nullptr;
    for (int i = 0; i < _meshes.getCount(); ++i) {
        delete _meshes[i];
    }
    _meshes.setCount(0);
}

// Nothing of a failed load is used again, except the clips the animation system already knows.
void PictureFrame::abandon() {
    release();
    keepClips();
}

void PictureFrame::keepClips() {
    for (int i = 0; i < _animations.getCount(); ++i) {
        keptClips().append(_animations[i]);
    }
    _animations.setCount(0);
}

FigureLoadError PictureFrame::load() {
    SkeletonParser parser;
    if (!parser.parse(inFolder(_folder, _description->getSkeletonFile().getText()).getText(), _skeleton)) {
        return FigureLoadError::Skeleton;
    }
    // The skin is bound to the rest pose the skeleton file describes.
    _skeleton->updateTransforms();
    _skeleton->computeBindInverse();
    if (!loadTextures()) {
        return FigureLoadError::Textures;
    }
    if (!loadMeshes(_description->getMeshFile().getText())) {
        return FigureLoadError::Mesh;
    }
    for (int i = 0; i < _meshes.getCount(); ++i) {
        _meshes[i]->computeInfluences();
        _meshes[i]->normalizeWeights();
    }
    if (!loadAnimations()) {
        return FigureLoadError::Animations;
    }
    // The entity of this figure is named after its instance.
    _skeleton->registerVariables(_animationSystem, _description->getName().getText());
    buildPlayList();
    return FigureLoadError::None;
}

void PictureFrame::buildPlayList() {
    if (_description->isPreview()) {
        _animationNames.append(_description->getPreviewAnimation());
        _animationProbabilities.append(1.0f);
        return;
    }
    const Dar<PictureFrameDescription::AnimationEntry>& entries = _description->getAnimations();
    float total = 0.0f;
    for (int i = 0; i < entries.getCount(); ++i) {
        total += entries[i].weight;
    }
    for (int i = 0; i < entries.getCount(); ++i) {
        _animationNames.append(entries[i].name);
        _animationProbabilities.append(entries[i].weight / total);
    }
}

// ---- loading ----

bool PictureFrame::loadTextures() {
    const Dar<PictureFrameDescription::MaterialTexture>& entries = _description->getMaterialTextures();
    for (int i = 0; i < entries.getCount(); ++i) {
        const char* name = entries[i].texture.getText();
        if (findTexture(name) < 0 && !loadTexture(name, name)) {
            Util::printf("Couldn't load texture %s\n", name);
        }
    }
    return true;
}

bool PictureFrame::loadTexture(const char* fileName, const char* name) {
    Util::printf("loadTexture %s %s\n", fileName, name);
    if (fileName[0] == '\0') {
        Util::printf("PictureFrame::loadTexture()  Trying to load null name texture\n");
        return false;
    }
    if (findTexture(name) >= 0) {
        Util::printf("PictureFrame::loadTexture() already have \"%s\" loaded\n", name);
        return false;
    }
    // A larger picture is decoded no larger than the fit into the texture's square needs; a texture of that size
    // is decoded as it stands.
    int fullWidth;
    int fullHeight;
    std::unique_ptr<Image> image(
        JPEG::loadForFit(inFolder(_folder, fileName).getText(), TextureSide, TextureSide, fullWidth, fullHeight));
    if (image == nullptr) {
        Util::printf("Couldn't load texture \"%s\"\n", fileName);
        return false;
    }
    // Other pictures are fitted into the texture's square.
    if (fullWidth != TextureSide || fullHeight != TextureSide) {
        Util::printf("Warning! Scaling non 256x256 texture \"%s\"\n", fileName);
        float scale;
        int offsetX, offsetY;
        image.reset(new Image(*image, TextureSide, TextureSide, scale, offsetX, offsetY));
    }
    _textures.append(new GLTexture(*image, name));
    return true;
}

bool PictureFrame::loadMeshes(const char* fileName) {
    Util::printf("Loading meshes from \"%s\"\n", fileName);
    std::ifstream file(inFolder(_folder, fileName).getText(), std::ios::binary);
    if (!file) {
        Util::printf("Couldn't open \"%s\"\n", fileName);
        return false;
    }
    Dar<MeshFileReader::Mesh*> records;
    MeshFileReader::read(file, fileName, records);
    for (int m = 0; m < records.getCount(); ++m) {
        const MeshFileReader::Mesh& record = *records[m];
        DeformableMesh* mesh = new DeformableMesh(_skeleton, record.positions.getCount());
        mesh->setName(record.name.getText());
        for (int i = 0; i < record.positions.getCount(); ++i) {
            mesh->setRestPosition(i, record.positions[i]);
        }
        for (int i = 0; i < record.triangles.getCount(); ++i) {
            mesh->addTriangle(record.triangles[i].a, record.triangles[i].b, record.triangles[i].c);
        }
        for (int i = 0; i < record.texCoords.getCount(); ++i) {
            mesh->addTexCoord(record.texCoords[i].u, record.texCoords[i].v);
        }
        // A material without a colour of its own shows white; one without a picture shows its colour only.
        const String& material = record.material;
        Color color;
        if (!_description->getMaterialColor(material, color)) {
            Util::printf("Couldn't find color for material \"%s\"\n", material.getText());
            color = Color{255, 255, 255, 255};
        }
        unsigned char rgba[4];
        color.toBytes(rgba);
        mesh->setColor(rgba);
        String textureName;
        if (!_description->getMaterialTexture(material, textureName)) {
            Util::printf("Couldn't find texture for material \"%s\"\n", material.getText());
        } else if (GLTexture* texture = getTexture(textureName.getText())) {
            mesh->setTexture(texture);
        } else {
            Util::printf("Couldn't find texture \"%s\"\n", textureName.getText());
        }
        mesh->setMaterialName(material.getText());
        _meshes.append(mesh);
    }
    for (int m = 0; m < records.getCount(); ++m) {
        delete records[m];
    }
    return true;
}

bool PictureFrame::loadAnimations() {
    if (_description->isPreview()) {
        const char* name = _description->getPreviewAnimation().getText();
        if (!loadAnimation(name)) {
            Util::printf("Couldn't load preview animation \"%s\"\n", name);
            return false;
        }
        return true;
    }
    const Dar<PictureFrameDescription::AnimationEntry>& entries = _description->getAnimations();
    for (int i = 0; i < entries.getCount(); ++i) {
        if (!loadAnimation(entries[i].name.getText())) {
            Util::printf("Couldn't load animation \"%s\"\n", entries[i].name.getText());
            return false;
        }
    }
    return true;
}

bool PictureFrame::loadAnimation(const char* name) {
    Util::printf("Loading animation \"%s\"\n", name);
    // A clip comes from the description's archive when it has one, else from a file of its own; the archive's
    // stream reads on by itself after the reader is gone.
    std::unique_ptr<std::istream> stream;
    const String& archive = _description->getArchive();
    if (archive.getLength() > 0) {
        ArchiveReader reader(inFolder(_folder, archive.getText()).getText());
        Util::printf("PictureFrame::loadAnimation()  using archive \"%s\"\n", archive.getText());
        stream.reset(reader.createStream(name));
        if (stream == nullptr) {
            Util::printf("PictureFrame::loadAnimation()  couldn't get stream from archive\n");
        }
    }
    if (stream == nullptr) {
        stream.reset(new std::ifstream(inFolder(_folder, name).getText(), std::ios::binary));
    }
    if (!*stream) {
        Util::printf("Couldn't open \"%s\"\n", name);
        return false;
    }
    // A clip of that name registered before (by another figure of the class) is the one that plays.
    Animation* clip = new Animation(name, 10.0f);
    if (!_animationSystem->addAnimation(clip)) {
        Util::printf("Couldn't add animation \"%s\" probably because it already exists\n", name);
        delete clip;
        return true;
    }
    _animations.append(clip);
    MotionFileReader::read(*stream, name, *clip);
    return true;
}

// ---- playing ----

int PictureFrame::chooseAnimation(float r) const {
    int count = _animationProbabilities.getCount();
    int i = 0;
    while (i < count - 1 && r >= _animationProbabilities[i]) {
        r -= _animationProbabilities[i];
        ++i;
    }
    return i;
}

void PictureFrame::startNextClip(float t) {
    float r = Util::random(0.0f, 1000.0f) * 0.001f;
    int i = chooseAnimation(r);
    // The first clip starts somewhat in the past, so that figures do not all dance in step.
    float now = Clock::getSeconds();
    float start = now;
    if (_nextChangeTime < 0.0f) {
        start = now - Util::random(0.5f, 1.5f);
    }
    // A clip that cannot be bound is tried again (another one, by chance) on the next frame.
    float end = 0.0f;
    if (!_animationSystem->bind(_description->getName().getText(), _animationNames[i].getText(), start, 1.0f, this,
                                end)) {
        _nextChangeTime = t;
        return;
    }
    _nextChangeTime = end;
    // The new clip's pose is in place for this very frame.
    _animationSystem->update(start + 0.001f);
}

void PictureFrame::update(float t, SkinningPasses passes, int fadeAlpha) {
    if (t > _nextChangeTime && _animationNames.getCount() > 0) {
        startNextClip(t);
    }
    // The bones are posed once for all the meshes they carry.
    if (_skeleton != nullptr) {
        _skeleton->updateTransforms();
    }
    for (int i = 0; i < _meshes.getCount(); ++i) {
        _meshes[i]->updateVertices(passes, fadeAlpha);
    }
}

void PictureFrame::render() {
    for (int i = 0; i < _meshes.getCount(); ++i) {
        _meshes[i]->render();
    }
}

// ---- materials ----

bool PictureFrame::setMaterialColor(const String& material, const Color& color) {
    unsigned char rgba[4];
    color.toBytes(rgba);
    return setMaterialColor(material, rgba);
}

bool PictureFrame::setMaterialColor(const String& material, const unsigned char rgba[4]) {
    bool matched = false;
    for (int i = 0; i < _meshes.getCount(); ++i) {
        if (_meshes[i]->getMaterialName() == material) {
            _meshes[i]->setColor(rgba);
            matched = true;
        }
    }
    return matched;
}

int PictureFrame::showTexture(const String& material, GLTexture* texture) {
    int matched = 0;
    for (int i = 0; i < _meshes.getCount(); ++i) {
        if (_meshes[i]->getMaterialName() == material) {
            _meshes[i]->setTexture(texture);
            ++matched;
        }
    }
    return matched;
}

bool PictureFrame::setMaterialTexture(const String& material, const String& textureName) {
    // A picture not loaded yet is loaded now; the one the material showed before goes when nothing else shows it.
    GLTexture* texture = getTexture(textureName.getText());
    if (texture == nullptr) {
        loadTexture(textureName.getText(), textureName.getText());
        texture = getTexture(textureName.getText());
        if (texture == nullptr) {
            return false;
        }
    }
    int matched = showTexture(material, texture);
    deleteUnusedTextures();
    return matched > 0;
}

bool PictureFrame::setMaterialImage(const String& material, const String& name, Image* image) {
    if (image == nullptr) {
        return false;
    }
    GLTexture* texture = new GLTexture(*image, name.getText());
    _textures.append(texture);
    int matched = showTexture(material, texture);
    deleteUnusedTextures();
    return matched > 0;
}

bool PictureFrame::isUsed(const GLTexture* texture) const {
    for (int i = 0; i < _meshes.getCount(); ++i) {
        if (_meshes[i]->getTexture() == texture) {
            return true;
        }
    }
    return false;
}

void PictureFrame::deleteUnusedTextures() {
    for (int i = _textures.getCount() - 1; i >= 0; --i) {
        GLTexture* texture = _textures[i];
        if (isUsed(texture)) {
            continue;
        }
        Util::printf("PictureFrame::deleteUnusedTextures()  deleting texture 0x%08x (%s)\n",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(texture)), texture->getName().getText());
        _textures.swap(i, _textures.getCount() - 1);
        _textures.removeLast();
        delete texture;
    }
}

bool PictureFrame::deleteTexture(const char* name) {
    int index = findTexture(name);
    if (index < 0) {
        return false;
    }
    GLTexture* texture = _textures[index];
    _textures.remove(index);
    for (int i = 0; i < _meshes.getCount(); ++i) {
        if (_meshes[i]->getTexture() == texture) {
            _meshes[i]->setTexture(nullptr);
        }
    }
    delete texture;
    Util::printf("deleted texture %s\n", name);
    return true;
}

int PictureFrame::findTexture(const char* name) const {
    for (int i = 0; i < _textures.getCount(); ++i) {
        if (_textures[i]->getName() == name) {
            return i;
        }
    }
    return -1;
}

GLTexture* PictureFrame::getTexture(const char* name) const {
    int index = findTexture(name);
    return index < 0 ? nullptr : _textures[index];
}

} // namespace wv
} // namespace kw
