// The configuration language's parser: opening (plain or enciphered), the statement loop and the class, instance
// and texture blocks.
#include "description/ConfigurationParser.h"

#include "archive/EncipheredFile.h"
#include "description/ConfigurationTokenizer.h"
#include "foundation/Util.h"

#include <cstdint>
#include <memory>

namespace kw {
namespace wv {

namespace {
typedef ConfigurationParser::ConfigurationTokenizer Tok;

// Table keys are the descriptions' own name fields, which live exactly as long as the entries.
Hashable* keyOf(const String& name) {
    // The table wants a non-const key, hence the cast. The key points into the description itself,
    // so the name has to be set before put() and left alone while the entry exists.
    return const_cast<String*>(&name);
}
} // namespace

ConfigurationParser::ConfigurationParser()
    : _tokenizer(nullptr), _classes(nullptr), _instances(nullptr), _textures(nullptr), _allowMissingClass(false) {}

ConfigurationParser::~ConfigurationParser() {}

// Lends the caller's tables to the private parse() for one call and takes the pointers back
// afterwards. Because the tables may already hold entries from earlier files, an instance here can
// build on a class that another file defined.
bool ConfigurationParser::parse(const char* fileName, HashTable<PictureFrameDescription*>* classes,
                                HashTable<PictureFrameDescription*>* instances,
                                HashTable<TextureDescription*>* textures, const char* shownName) {
    // Cleared before the file is opened, so that a failed open can't leave the previous file's
    // message behind.
    _parseError = String();
    EncipheredFile file(fileName);
    if (shownName != nullptr) {
        // The file is open by now, so from here on the name is only a label: it goes to the log
        // and, through _fileName, into each class and instance as its configuration file.
        fileName = shownName;
    }
    if (!file.isOpen()) {
        Util::printf("ConfigurationParser couldn't read file \"%s\"\n", fileName);
        return false;
    }
    if (file.isEnciphered()) {
        Util::printf("ConfigurationParser::parse() using encrypted stream on \"%s\"\n", fileName);
    }

    // The tokenizer reads from the stream inside file, so it is made after file and destroyed
    // before it.
    std::unique_ptr<ConfigurationTokenizer> tokenizer(new ConfigurationTokenizer(&file.getInput()));
    _tokenizer = tokenizer.get();
    _classes = classes;
    _instances = instances;
    _textures = textures;
    _fileName = fileName;
    bool result = parse();
    _classes = nullptr;
    _instances = nullptr;
    _textures = nullptr;
    _fileName = String();
    _tokenizer = nullptr;
    tokenizer.reset();

    Util::printf("Successfully parsed configuration file \"%s\"\n", fileName);
    return result;
}

// Reads blocks until no token is left. Running out of tokens between blocks is the normal end,
// while inside a block it is an error. A ParseError thrown at any depth lands here and becomes a
// false result with its message kept in _parseError.
bool ConfigurationParser::parse() {
    try {
        int kind = Tok::NoToken;
        String text;
        while (_tokenizer->nextToken(kind, text)) {
            switch (kind) {
            case Tok::CLASS:
                // The token was taken only to choose the block; parseClass() expects the keyword
                // itself, so it has to go back first. The other two blocks work the same way.
                _tokenizer->pushBack(kind, text);
                enterClass(parseClass());
                break;
            case Tok::INSTANCE:
                _tokenizer->pushBack(kind, text);
                enterInstance(parseInstance());
                break;
            case Tok::TEXTURE:
                _tokenizer->pushBack(kind, text);
                enterTexture(parseTexture());
                break;
            default:
                throw ParseError("Expecting PictureFrame or PictureFrameInstance");
            }
        }
        return true;
    } catch (const ParseError& error) {
        Util::printf("Couldn't parse configuration file: \"%s\"\n", error.getMessage());
        _parseError = String(error.getMessage());
        return false;
    }
}

// ---- entering blocks into the tables (the first definition of a name stays) ----

void ConfigurationParser::enterClass(PictureFrameDescription* description) {
    const String& name = description->getClassName();
    // The table owns the description only if put() accepts it; otherwise it is still ours to
    // delete. The name refers into the description, so it has to be logged before the delete.
    if (_classes == nullptr || !_classes->put(keyOf(name), description)) {
        Util::printf("ConfigurationParser::parse()  couldn't add class \"%s\"\n", name.getText());
        delete description;
    }
}

void ConfigurationParser::enterInstance(PictureFrameDescription* description) {
    const String& name = description->getName();
    if (_instances == nullptr || !_instances->put(keyOf(name), description)) {
        Util::printf("ConfigurationParser::parse()  couldn't add instance \"%s\"\n", name.getText());
        delete description;
        // Without this return the message below would read the deleted description.
        return;
    }
    Util::printf("ConfigurationParser::parse()  added instance \"%s\" \"%s\"\n", description->getClassName().getText(),
                 name.getText());
}

void ConfigurationParser::enterTexture(TextureDescription* description) {
    const String& name = description->getName();
    if (_textures == nullptr || !_textures->put(keyOf(name), description)) {
        Util::printf("ConfigurationParser::parse()  couldn't add texture \"%s\"\n", name.getText());
        delete description;
    }
}

// ---- class block ----

PictureFrameDescription* ConfigurationParser::parseClass() {
    // The smart pointer holds the half-built description, so a ParseError from a later statement
    // frees it; release() hands it to enterClass() once the block is complete.
    std::unique_ptr<PictureFrameDescription> description(new PictureFrameDescription());
    description->setTextures(_textures);
    description->setConfigFile(_fileName);
    String text;
    _tokenizer->expect(Tok::CLASS, text, "ConfigurationParser::parseClass   expecting PictureFrame");
    _tokenizer->expect(Tok::STRING, text, "ConfigurationParser::parseClass   expecting Class name");
    description->setClassName(text);
    _tokenizer->expect(Tok::OPEN, text, "ConfigurationParser::parseClass   expecting {");
    parseClassStatements(description.get());
    return description.release();
}

// Statements may come in any order and none is required: PictureFrame "Oak" { } gives a
// description with just its class name, texture table and configuration file set. The closing
// brace is the only way out without an error.
void ConfigurationParser::parseClassStatements(PictureFrameDescription* description) {
    int kind = Tok::NoToken;
    String text;
    // Kept apart from text because a Texture statement needs the material and texture names at the
    // same time.
    String material;
    for (;;) {
        if (!_tokenizer->nextToken(kind, text)) {
            throw ParseError("ConfigurationParser::parseClass   expecting }");
        }
        switch (kind) {
        case Tok::MESH:
            _tokenizer->expect(Tok::STRING, text, "ConfigurationParser::parseClass expecting mesh filename");
            description->setMeshFile(text);
            break;
        case Tok::SKELETON:
            _tokenizer->expect(Tok::STRING, text, "ConfigurationParser::parseClass expecting skeleton filename");
            description->setSkeletonFile(text);
            break;
        case Tok::COLOR:
            _tokenizer->expect(Tok::STRING, material, "ConfigurationParser::parseClass  expecting Color material name");
            description->addMaterialColor(material, parseColor());
            break;
        case Tok::TEXTURE:
            _tokenizer->expect(Tok::STRING, material,
                               "ConfigurationParser::parseClass  expecting Texture material name");
            _tokenizer->expect(Tok::STRING, text, "ConfigurationParser::parseClass  expecting Texture texture name");
            description->appendMaterialTexture(material, text);
            break;
        case Tok::ANIMATION:
            _tokenizer->expect(Tok::STRING, text, "ConfigurationParser::parseClass expecting animation name");
            description->appendAnimation(text, parseFloat());
            break;
        case Tok::PREVIEW_ANIMATION:
            _tokenizer->expect(Tok::STRING, text, "ConfigurationParser::parseClass expecting preview animation name");
            description->setPreviewAnimation(text);
            break;
        case Tok::ARCHIVE:
            // The archive name is optional; when no string follows the keyword, the description's
            // archive stays as it was.
            if (_tokenizer->accept(Tok::STRING, text)) {
                description->setArchive(text);
            }
            break;
        case Tok::CLOSE:
            return;
        default:
            throw ParseError("ConfigurationParser::parseClass   got unexpected token");
        }
    }
}

// ---- instance block ----

PictureFrameDescription* ConfigurationParser::parseInstance() {
    String className;
    String name;
    String text;
    _tokenizer->expect(Tok::INSTANCE, text, "ConfigurationParser::parseInstance   expecting PictureFrameInstance");
    _tokenizer->expect(Tok::STRING, className, "ConfigurationParser::parseInstance   expecting class name");
    _tokenizer->expect(Tok::STRING, name, "ConfigurationParser::parseInstance   expecting instance name");
    _tokenizer->expect(Tok::OPEN, text, "ConfigurationParser::parseInstance   expecting {");
    // The class name has to be read before the description can exist, since the description starts
    // from that class. The instance's own name and file are set on it afterwards.
    std::unique_ptr<PictureFrameDescription> description(startInstance(className));
    description->setName(name);
    // An instance records the file it stands in, which can differ from the file of its class.
    description->setConfigFile(_fileName);
    parseInstanceStatements(description.get());
    return description.release();
}

// Gives a new description that the caller owns. An instance starts as a copy of its class, so the
// class has to be in the table already, either from higher up in this file or from an earlier
// parse into the same tables.
PictureFrameDescription* ConfigurationParser::startInstance(const String& className) {
    PictureFrameDescription* found = nullptr;
    if (_classes != nullptr && _classes->get(&className, found)) {
        return new PictureFrameDescription(*found);
    }
    if (!_allowMissingClass) {
        throw ParseError("ConfigurationParser::parseInstance()  Couldn't find instance's class");
    }
    // With missing classes allowed, the instance knows its class by name only. It has no mesh,
    // skeleton or animation, because an instance block can't state them.
    PictureFrameDescription* empty = new PictureFrameDescription();
    empty->setClassName(className);
    return empty;
}

// Only colours, textures and a comment may vary in an instance. The rest comes from the class, so
// a Mesh or Animation statement here ends the parse with an error.
void ConfigurationParser::parseInstanceStatements(PictureFrameDescription* description) {
    int kind = Tok::NoToken;
    String text;
    String material;
    for (;;) {
        if (!_tokenizer->nextToken(kind, text)) {
            throw ParseError("ConfigurationParser::parseInstance   expecting }");
        }
        switch (kind) {
        case Tok::COLOR:
            _tokenizer->expect(Tok::STRING, material, "ConfigurationParser::parseInstance   expecting material name");
            description->setMaterialColor(material, parseColor());
            break;
        case Tok::TEXTURE:
            _tokenizer->expect(Tok::STRING, material, "ConfigurationParser::parseInstance   expecting material name");
            _tokenizer->expect(Tok::STRING, text, "ConfigurationParser::parseInstance   expecting texture name");
            description->setMaterialTexture(material, text);
            break;
        case Tok::COMMENT:
            _tokenizer->expect(Tok::STRING, text, "ConfigurationParser::parseInstance   expecting comment text");
            description->setComment(text);
            break;
        case Tok::CLOSE:
            return;
        default:
            throw ParseError("ConfigurationParser::parseInstance   got unexpected token");
        }
    }
}

// ---- texture block ----

TextureDescription* ConfigurationParser::parseTexture() {
    // Held by a smart pointer for the same reason as in parseClass(): an error inside the block
    // must free it.
    std::unique_ptr<TextureDescription> description(new TextureDescription());
    String text;
    _tokenizer->expect(Tok::TEXTURE, text, "ConfigurationParser::parseTexture   expecting Texture");
    _tokenizer->expect(Tok::STRING, text, "ConfigurationParser::parseTexture   expecting texture name");
    description->setName(text);
    _tokenizer->expect(Tok::OPEN, text, "ConfigurationParser::parseTexture   expecting {");
    parseTextureStatements(description.get());
    return description.release();
}

void ConfigurationParser::parseTextureStatements(TextureDescription* description) {
    int kind = Tok::NoToken;
    String text;
    for (;;) {
        if (!_tokenizer->nextToken(kind, text)) {
            throw ParseError("ConfigurationParser::parseTexture   expecting }");
        }
        switch (kind) {
        case Tok::SOURCE:
            _tokenizer->expect(Tok::STRING, text, "ConfigurationParser::parseTexture   expecting source filename");
            description->setSource(text);
            break;
        case Tok::CROP: {
            // Each number gets a statement of its own because C++ doesn't fix the order in which
            // function arguments are evaluated, and every call takes the next number from the
            // file. Crop 10 20 110 220 therefore gives x1 = 10, y1 = 20, x2 = 110 and y2 = 220.
            int x1 = parseInteger();
            int y1 = parseInteger();
            int x2 = parseInteger();
            int y2 = parseInteger();
            description->setCrop(x1, y1, x2, y2);
            break;
        }
        case Tok::COMMENT:
            _tokenizer->expect(Tok::STRING, text, "ConfigurationParser::parseTexture   expecting comment text\n");
            description->setComment(text);
            break;
        case Tok::CLOSE:
            return;
        default:
            throw ParseError("ConfigurationParser::parseTexture   got unexpected token");
        }
    }
}

// ---- numbers ----

// Red, green and blue as fractions; the alpha of a configured colour is always opaque.
Color ConfigurationParser::parseColor() {
    uint8_t r = Color::fractionToByte(parseFloat());
    uint8_t g = Color::fractionToByte(parseFloat());
    uint8_t b = Color::fractionToByte(parseFloat());
    // Exactly three numbers are consumed. In Color "Frame" 1 0 0 0.5 the last one is left for the
    // statement loop, which rejects it as an unexpected token.
    return Color{r, g, b, 255};
}

float ConfigurationParser::parseFloat() {
    return _tokenizer->parseFloat(Tok::NUMBER);
}

int ConfigurationParser::parseInteger() {
    // The language has a single kind of number, so integers pass through a float, which holds
    // every whole number exactly only up to 16777216.
    return Util::truncateToInt32(parseFloat());
}

} // namespace wv
} // namespace kw
