// Picture frame descriptions: material lookups and updates, the live figure's lifetime, and the instance block
// writer.
#include "description/PictureFrameDescription.h"

#include "foundation/Util.h"

namespace kw {
namespace wv {

namespace {
// The fewest significant digits (three at least, as older copies wrote them: 127 -> 0.498, 1 -> 0.00392,
// 255 -> 1) that the reader turns back into the same byte, so that a colour saved again and again stays the
// colour it was (three digits alone make 235 read back as 236, and that drifts on with every save).
String fraction(uint8_t component) {
    String text;
    const double value = static_cast<double>(Color::byteToFraction(component));
    for (int digits = 3; digits <= 9; ++digits) {
        text.format("%.*g", digits, value);
        float read = 0.0f;
        text.toFloat(read);
        if (Color::fractionToByte(read) == component) {
            break;
        }
    }
    return text;
}
} // namespace

PictureFrameDescription::PictureFrameDescription()
    : _preview(false), _frequency(DefaultPlaySetting), _time(DefaultPlaySetting), _figure(nullptr), _textures(nullptr) {}

// An instance starts as a copy of its class; its file of origin, its comment and any live figure are its own.
PictureFrameDescription::PictureFrameDescription(const PictureFrameDescription& other)
    : _className(other._className),
      _name(other._name),
      _meshFile(other._meshFile),
      _skeletonFile(other._skeletonFile),
      _materialColors(other._materialColors),
      _materialTextures(other._materialTextures),
      _animations(other._animations),
      _previewAnimation(other._previewAnimation),
      _archive(other._archive),
      _preview(other._preview),
      _frequency(other._frequency),
      _time(other._time),
      _figure(nullptr),
      _textures(other._textures) {}

PictureFrameDescription::~PictureFrameDescription() {
    unload();
}

FigureLoadError PictureFrameDescription::load(AnimationSystem* system, const String& folder, FigureBuilder build) {
    unload();
    FigureLoadError error = FigureLoadError::None;
    _figure = build(system, this, folder, error);
    return _figure != nullptr ? FigureLoadError::None : error;
}

void PictureFrameDescription::unload() {
    delete _figure;
    _figure = nullptr;
}

// ---- lookups ----

PictureFrameDescription::MaterialColor* PictureFrameDescription::findColor(const String& material) {
    for (int i = 0; i < _materialColors.getCount(); ++i) {
        if (_materialColors[i].material == material) {
            return &_materialColors[i];
        }
    }
    return nullptr;
}

const PictureFrameDescription::MaterialColor* PictureFrameDescription::findColor(const String& material) const {
    return const_cast<PictureFrameDescription*>(this)->findColor(material);
}

PictureFrameDescription::MaterialTexture* PictureFrameDescription::findTexture(const String& material) {
    for (int i = 0; i < _materialTextures.getCount(); ++i) {
        if (_materialTextures[i].material == material) {
            return &_materialTextures[i];
        }
    }
    return nullptr;
}

const PictureFrameDescription::MaterialTexture* PictureFrameDescription::findTexture(const String& material) const {
    return const_cast<PictureFrameDescription*>(this)->findTexture(material);
}

// ---- material colours ----

bool PictureFrameDescription::addMaterialColor(const String& material, const Color& color) {
    if (findColor(material) != nullptr) {
        Util::printf("PictureFrameDescription::addMaterialColor()   Already have color \"%s\"\n", material.getText());
        return false;
    }
    _materialColors.append(MaterialColor{material, color});
    return true;
}

bool PictureFrameDescription::getMaterialColor(const String& material, Color& color) const {
    const MaterialColor* entry = findColor(material);
    if (entry == nullptr) {
        Util::printf("PictureFrameDescription::getMaterialColor()  Couldn't find material \"%s\"\n",
                     material.getText());
        return false;
    }
    color = entry->color;
    return true;
}

bool PictureFrameDescription::setMaterialColor(const String& material, const Color& color) {
    MaterialColor* entry = findColor(material);
    if (entry == nullptr) {
        Util::printf("PictureFrameDescription::getMaterialColor() Couldn't set color for material \"%s\"\n",
                     material.getText());
        return false;
    }
    entry->color = color;
    if (_figure != nullptr) {
        _figure->setMaterialColor(material, color);
    }
    return true;
}

// ---- material textures ----

bool PictureFrameDescription::getMaterialTexture(const String& material, String& texture) const {
    const MaterialTexture* entry = findTexture(material);
    if (entry == nullptr) {
        Util::printf("PictureFrameDescription::getMaterialTexture()  Couldn't find material \"%s\"\n",
                     material.getText());
        return false;
    }
    texture = entry->texture;
    return true;
}

bool PictureFrameDescription::setMaterialTexture(const String& material, const String& texture) {
    MaterialTexture* entry = findTexture(material);
    if (entry == nullptr) {
        Util::printf("PictureFrameDescription::setMaterialTexture() Couldn't set texture for material \"%s\"\n",
                     material.getText());
        return false;
    }
    entry->texture = texture;
    if (_figure != nullptr) {
        _figure->setMaterialTexture(material, texture);
    }
    return true;
}

void PictureFrameDescription::appendMaterialTexture(const String& material, const String& texture) {
    _materialTextures.append(MaterialTexture{material, texture});
}

void PictureFrameDescription::appendAnimation(const String& name, float weight) {
    _animations.append(AnimationEntry{name, weight});
}

// The user deleted a picture: every material showing it goes blank.
bool PictureFrameDescription::clearTexture(const String& texture) {
    bool changed = false;
    for (int i = 0; i < _materialTextures.getCount(); ++i) {
        if (_materialTextures[i].texture == texture) {
            _materialTextures[i].texture = String();
            changed = true;
        }
    }
    if (_figure != nullptr) {
        return _figure->deleteTexture(texture.getText());
    }
    return changed;
}

// ---- writer ----

// Names are escaped like the comment: the reader undoes the escapes, so a name holding a quotation mark or a
// backslash cannot break the file for the blocks after it.
void PictureFrameDescription::write(std::ostream& out) const {
    out << "PictureFrameInstance \"" << _className.escaped().getText() << "\" \"" << _name.escaped().getText() << "\""
        << std::endl;
    out << "{" << std::endl;
    out << " Comment \"" << _comment.escaped().getText() << "\"" << std::endl;
    for (int i = 0; i < _materialColors.getCount(); ++i) {
        const MaterialColor& entry = _materialColors[i];
        out << " Color \"" << entry.material.escaped().getText() << "\" " << fraction(entry.color.r).getText() << " "
            << fraction(entry.color.g).getText() << " " << fraction(entry.color.b).getText() << std::endl;
    }
    for (int i = 0; i < _materialTextures.getCount(); ++i) {
        const MaterialTexture& entry = _materialTextures[i];
        out << " Texture \"" << entry.material.escaped().getText() << "\" \"" << entry.texture.escaped().getText()
            << "\"" << std::endl;
    }
    out << "}" << std::endl;
}

} // namespace wv
} // namespace kw
