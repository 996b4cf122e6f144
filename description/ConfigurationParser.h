// Reads one file of the configuration language (plain, or enciphered behind the "kwcr" marker) and enters each
// class, instance and texture block into the caller's tables, which own what is entered.
#pragma once

#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "foundation/HashTable.h"
#include "foundation/String.h"

namespace kw {
namespace wv {

class ConfigurationParser {
public:
    class ConfigurationTokenizer;

    ConfigurationParser();
    ConfigurationParser(const ConfigurationParser&) = delete;
    ConfigurationParser& operator=(const ConfigurationParser&) = delete;
    ~ConfigurationParser();

    // Lets an instance name a class that is not loaded (reading a received archive).
    void setAllowMissingClass(bool allow) { _allowMissingClass = allow; }

    // True when the whole file was read; whatever was entered before an error stays entered.
    // shownName, when given, names the file in the log (the library's bare names, wherever its folder is).
    bool parse(const char* fileName, HashTable<PictureFrameDescription*>* classes,
               HashTable<PictureFrameDescription*>* instances, HashTable<TextureDescription*>* textures,
               const char* shownName = nullptr);
    // The message of the parse error that stopped the last parse; empty when it stopped for want of a readable
    // file or did not stop at all, which callers tell apart from a broken file this way.
    const String& getParseError() const { return _parseError; }

private:
    bool parse();
    void enterClass(PictureFrameDescription* description);
    void enterInstance(PictureFrameDescription* description);
    void enterTexture(TextureDescription* description);
    PictureFrameDescription* parseClass();
    void parseClassStatements(PictureFrameDescription* description);
    PictureFrameDescription* parseInstance();
    PictureFrameDescription* startInstance(const String& className);
    void parseInstanceStatements(PictureFrameDescription* description);
    TextureDescription* parseTexture();
    void parseTextureStatements(TextureDescription* description);
    Color parseColor();
    float parseFloat();
    int parseInteger();

    ConfigurationTokenizer* _tokenizer;
    HashTable<PictureFrameDescription*>* _classes;
    HashTable<PictureFrameDescription*>* _instances;
    HashTable<TextureDescription*>* _textures;
    String _fileName;
    String _parseError;
    bool _allowMissingClass;
};

} // namespace wv
} // namespace kw
