// A picture frame class (mesh, skeleton, default materials, motions) or an instance made from one (the user's
// colours, pictures and comment). It owns the live figure built from it while that is shown, passes material
// changes on to it, and writes an instance back as an instance block of the configuration language.
#pragma once

#include "description/LiveFigure.h"
#include "description/TextureDescription.h"
#include "foundation/Color.h"
#include "foundation/Dar.h"
#include "foundation/HashTable.h"
#include "foundation/String.h"

#include <cstdint>
#include <ostream>

namespace kw {
namespace wv {

// The material that wears the picture frame's photograph.
inline constexpr const char* FaceMaterial = "face";
// A picture frame's play frequency and play time where nothing says otherwise: the middle of their sliders.
inline constexpr int DefaultPlaySetting = 50;

class PictureFrameDescription {
public:
    struct MaterialColor {
        String material;
        Color color;
    };
    struct MaterialTexture {
        String material;
        String texture; // empty when no picture is bound
    };
    struct AnimationEntry {
        String name;
        float weight;
    };

    PictureFrameDescription();
    PictureFrameDescription(const PictureFrameDescription& other);
    PictureFrameDescription& operator=(const PictureFrameDescription&) = delete;
    ~PictureFrameDescription();

    bool addMaterialColor(const String& material, const Color& color);
    bool getMaterialColor(const String& material, Color& color) const;
    bool setMaterialColor(const String& material, const Color& color);
    bool getMaterialTexture(const String& material, String& texture) const;
    bool setMaterialTexture(const String& material, const String& texture);
    void appendMaterialTexture(const String& material, const String& texture);
    void appendAnimation(const String& name, float weight);
    bool clearTexture(const String& texture);

    // The live figure: load() builds it from the files of folder (the library's) with the figure code's builder
    // and keeps it, unload() deletes it. A failed build returns why (the scene logs it) and keeps nothing of the
    // figure.
    FigureLoadError load(AnimationSystem* system, const String& folder, FigureBuilder build);
    void unload();
    PictureFrame* getPictureFrame() const { return _figure != nullptr ? _figure->getPictureFrame() : nullptr; }

    bool isPreview() const { return _preview; }
    void setPreview(bool preview) { _preview = preview; }

    void write(std::ostream& out) const;

    const String& getClassName() const { return _className; }
    void setClassName(const String& name) { _className = name; }
    const String& getName() const { return _name; }
    void setName(const String& name) { _name = name; }
    const String& getMeshFile() const { return _meshFile; }
    void setMeshFile(const String& file) { _meshFile = file; }
    const String& getSkeletonFile() const { return _skeletonFile; }
    void setSkeletonFile(const String& file) { _skeletonFile = file; }
    const String& getConfigFile() const { return _configFile; }
    void setConfigFile(const String& file) { _configFile = file; }
    const String& getComment() const { return _comment; }
    void setComment(const String& comment) { _comment = comment; }
    const String& getPreviewAnimation() const { return _previewAnimation; }
    void setPreviewAnimation(const String& name) { _previewAnimation = name; }
    const String& getArchive() const { return _archive; }
    void setArchive(const String& archive) { _archive = archive; }
    int getFrequency() const { return _frequency; }
    void setFrequency(int frequency) { _frequency = frequency; }
    int getTime() const { return _time; }
    void setTime(int time) { _time = time; }
    HashTable<TextureDescription*>* getTextures() const { return _textures; }
    void setTextures(HashTable<TextureDescription*>* textures) { _textures = textures; }

    const Dar<MaterialColor>& getMaterialColors() const { return _materialColors; }
    const Dar<MaterialTexture>& getMaterialTextures() const { return _materialTextures; }
    const Dar<AnimationEntry>& getAnimations() const { return _animations; }

private:
    MaterialColor* findColor(const String& material);
    const MaterialColor* findColor(const String& material) const;
    MaterialTexture* findTexture(const String& material);
    const MaterialTexture* findTexture(const String& material) const;

    String _className;
    String _name;
    String _meshFile;
    String _skeletonFile;
    String _configFile;
    String _comment;
    Dar<MaterialColor> _materialColors;
    Dar<MaterialTexture> _materialTextures;
    Dar<AnimationEntry> _animations;
    String _previewAnimation;
    String _archive;
    bool _preview;
    int32_t _frequency;
    int32_t _time;
    LiveFigure* _figure;
    HashTable<TextureDescription*>* _textures;
};

} // namespace wv
} // namespace kw
