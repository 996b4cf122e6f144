// A configuration file (class, instance or texture blocks) as the library loader and the archive installation
// read it: plain and enciphered forms must fill the tables alike, with and without missing classes allowed, and
// every instance and texture entered must survive being written back and read again, as the library saves them.
#include "description/ConfigurationParser.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

using kw::HashTable;
using kw::String;
using kw::Color;
using kw::wv::ConfigurationParser;
using kw::wv::FuzzScratch;
using kw::wv::PictureFrameDescription;
using kw::wv::TextureDescription;

namespace {

void fail(const char* what, const String& name) {
    std::fprintf(stderr, "ConfigurationParserFuzz: %s (\"%s\")\n", what, name.getText());
    std::abort();
}

// Texts are C texts to the writers, so what follows a NUL read from a file is not part of the comparison.
bool sameText(const String& a, const String& b) { return std::strcmp(a.getText(), b.getText()) == 0; }

struct Tables {
    HashTable<PictureFrameDescription*> classes;
    HashTable<PictureFrameDescription*> instances;
    HashTable<TextureDescription*> textures;

    ~Tables() {
        deleteValues(classes);
        deleteValues(instances);
        deleteValues(textures);
    }

    bool parse(const std::string& path, bool allowMissingClass) {
        ConfigurationParser parser;
        parser.setAllowMissingClass(allowMissingClass);
        return parser.parse(path.c_str(), &classes, &instances, &textures);
    }
};

void dumpDescription(std::ostream& out, const PictureFrameDescription& d) {
    out << d.getClassName().getText() << '|' << d.getName().getText() << '|' << d.getMeshFile().getText() << '|'
        << d.getSkeletonFile().getText() << '|' << d.getArchive().getText() << '|'
        << d.getPreviewAnimation().getText() << '|' << d.getComment().getText() << '\n';
    for (int i = 0; i < d.getMaterialColors().getCount(); i++) {
        const PictureFrameDescription::MaterialColor& c = d.getMaterialColors()[i];
        out << " colour " << c.material.getText() << ' ' << int(c.color.r) << ' ' << int(c.color.g) << ' '
            << int(c.color.b) << ' ' << int(c.color.a) << '\n';
    }
    for (int i = 0; i < d.getMaterialTextures().getCount(); i++) {
        const PictureFrameDescription::MaterialTexture& t = d.getMaterialTextures()[i];
        out << " texture " << t.material.getText() << ' ' << t.texture.getText() << '\n';
    }
    for (int i = 0; i < d.getAnimations().getCount(); i++) {
        float weight = d.getAnimations()[i].weight;
        uint32_t bits;
        std::memcpy(&bits, &weight, sizeof bits);
        out << " animation " << d.getAnimations()[i].name.getText() << ' ' << bits << '\n';
    }
}

std::string dump(Tables& tables) {
    std::ostringstream out;
    for (auto* table : {&tables.classes, &tables.instances}) {
        for (auto it = table->getIterator(); it.getKey() != nullptr; it.next()) {
            PictureFrameDescription* d = nullptr;
            it.getValue(d);
            dumpDescription(out, *d);
        }
        out << "--\n";
    }
    for (auto it = tables.textures.getIterator(); it.getKey() != nullptr; it.next()) {
        TextureDescription* t = nullptr;
        it.getValue(t);
        t->write(out);
    }
    return out.str();
}

// Colours go through three-digit fractions on the way: a byte may come back one off, never more.
bool nearly(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1 && a.a == b.a;
}

void compareInstance(const PictureFrameDescription& original, const PictureFrameDescription& read,
                     const std::string& written) {
    bool same = sameText(read.getClassName(), original.getClassName()) &&
                sameText(read.getComment(), original.getComment()) &&
                read.getMaterialColors().getCount() == original.getMaterialColors().getCount() &&
                read.getMaterialTextures().getCount() == original.getMaterialTextures().getCount();
    for (int i = 0; same && i < original.getMaterialColors().getCount(); i++) {
        same = sameText(read.getMaterialColors()[i].material, original.getMaterialColors()[i].material) &&
               nearly(read.getMaterialColors()[i].color, original.getMaterialColors()[i].color);
    }
    for (int i = 0; same && i < original.getMaterialTextures().getCount(); i++) {
        same = sameText(read.getMaterialTextures()[i].material, original.getMaterialTextures()[i].material) &&
               sameText(read.getMaterialTextures()[i].texture, original.getMaterialTextures()[i].texture);
    }
    if (!same) {
        std::ostringstream again;
        read.write(again);
        std::fprintf(stderr, "written:\n%s\nread back and written again:\n%s\n", written.c_str(), again.str().c_str());
        fail("a written instance reads back different", original.getName());
    }
}

// Crop values are read as floats: beyond 2^24 they cannot come back exactly, and no picture is that large.
bool sameCrop(int a, int b) { return a == b || a > (1 << 24) || a < -(1 << 24); }

void compareTexture(const TextureDescription& original, const TextureDescription& read) {
    if (!sameText(read.getComment(), original.getComment()) || !sameText(read.getSource(), original.getSource()) ||
        !sameCrop(original.getX1(), read.getX1()) || !sameCrop(original.getY1(), read.getY1()) ||
        !sameCrop(original.getX2(), read.getX2()) || !sameCrop(original.getY2(), read.getY2())) {
        fail("a written texture reads back different", original.getName());
    }
}

bool hasNul(const String& name) { return static_cast<int>(std::strlen(name.getText())) != name.getLength(); }

// A class may bind one material twice (its Texture statements append); the written instance then names the
// material twice, and reading it back changes the first binding twice. The written form has no way to say
// which entry an instance changed, so such instances are left out of the round trip.
bool bindsAMaterialTwice(const PictureFrameDescription& d) {
    const auto& textures = d.getMaterialTextures();
    for (int i = 0; i < textures.getCount(); i++) {
        for (int j = i + 1; j < textures.getCount(); j++) {
            if (sameText(textures[i].material, textures[j].material)) {
                return true;
            }
        }
    }
    return false;
}

// With missing classes allowed, an instance read before its class's block starts empty; read back after the
// whole file, it finds the class. Only instances that started from the class now in the table (or from none,
// when the table has none) can come back the same. What instances never change tells which it was.
bool startedFromTheTablesClass(const PictureFrameDescription& d, Tables& tables) {
    PictureFrameDescription* cls = nullptr;
    if (!tables.classes.get(d.getClassName().getText(), cls)) {
        return true;
    }
    return d.getMeshFile() == cls->getMeshFile() && d.getSkeletonFile() == cls->getSkeletonFile() &&
           d.getArchive() == cls->getArchive() && d.getPreviewAnimation() == cls->getPreviewAnimation() &&
           d.getAnimations().getCount() == cls->getAnimations().getCount() &&
           d.getMaterialColors().getCount() == cls->getMaterialColors().getCount() &&
           d.getMaterialTextures().getCount() == cls->getMaterialTextures().getCount();
}

// A name cut at a NUL would look up another entry; the library's own names never hold one.
bool takesPart(const PictureFrameDescription& d, Tables& tables) {
    return !hasNul(d.getName()) && !hasNul(d.getClassName()) && !bindsAMaterialTwice(d) &&
           startedFromTheTablesClass(d, tables);
}

template <typename T>
T* lookUp(HashTable<T*>& table, const String& name) {
    T* found = nullptr;
    return table.get(name.getText(), found) ? found : nullptr;
}

// Every instance and texture written into one file, as the library saves them, and that file read again
// (instances against the same classes).
void checkRoundTrips(Tables& tables, bool allowMissingClass) {
    std::ostringstream text;
    int instances = 0;
    int textures = 0;
    for (auto it = tables.instances.getIterator(); it.getKey() != nullptr; it.next()) {
        PictureFrameDescription* d = nullptr;
        it.getValue(d);
        if (takesPart(*d, tables)) {
            d->write(text);
            instances++;
        }
    }
    for (auto it = tables.textures.getIterator(); it.getKey() != nullptr; it.next()) {
        TextureDescription* t = nullptr;
        it.getValue(t);
        if (!hasNul(t->getName())) {
            t->write(text);
            textures++;
        }
    }
    std::string written = text.str();
    Tables again;
    ConfigurationParser parser;
    parser.setAllowMissingClass(allowMissingClass);
    std::string path = FuzzScratch::write("written.cfg", reinterpret_cast<const uint8_t*>(written.data()),
                                          written.size());
    if (!parser.parse(path.c_str(), &tables.classes, &again.instances, &again.textures) ||
        again.instances.getCount() != instances || again.textures.getCount() != textures) {
        std::fprintf(stderr, "written:\n%s\n", written.c_str());
        fail("the written library does not read back whole", String(""));
    }
    for (auto it = tables.instances.getIterator(); it.getKey() != nullptr; it.next()) {
        PictureFrameDescription* d = nullptr;
        it.getValue(d);
        if (takesPart(*d, tables)) {
            PictureFrameDescription* read = lookUp(again.instances, d->getName());
            if (read == nullptr) {
                fail("a written instance reads back under another name", d->getName());
            }
            compareInstance(*d, *read, written);
        }
    }
    for (auto it = tables.textures.getIterator(); it.getKey() != nullptr; it.next()) {
        TextureDescription* t = nullptr;
        it.getValue(t);
        if (!hasNul(t->getName())) {
            TextureDescription* read = lookUp(again.textures, t->getName());
            if (read == nullptr) {
                fail("a written texture reads back under another name", t->getName());
            }
            compareTexture(*t, *read);
        }
    }
}

void run(const uint8_t* data, size_t size, bool allowMissingClass, bool alsoEnciphered) {
    Tables plain;
    bool plainParsed = plain.parse(FuzzScratch::write("file.cfg", data, size), allowMissingClass);
    if (alsoEnciphered && (size < 4 || std::memcmp(data, "kwcr", 4) != 0)) {
        Tables enciphered;
        bool encipheredParsed = enciphered.parse(FuzzScratch::writeEnciphered("file.kwcr", data, size),
                                                 allowMissingClass);
        if (plainParsed != encipheredParsed || dump(plain) != dump(enciphered)) {
            fail("plain and enciphered forms parse differently", String(""));
        }
    }
    checkRoundTrips(plain, allowMissingClass);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzScratch::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The switch changes nothing in how the file is deciphered: one differential run is enough.
    run(data, size, false, true);
    run(data, size, true, false);
    return 0;
}
