// Stands in for the user, the shell, the registry and the file system's replacing of files: records every question
// and address, answers as told, keeps registry values in a map, and can fail writes, replacements or the copy of a
// named file on demand; the folder work is the real one, on the test's scratch folder.
#pragma once

#include "library/SystemServices.h"
#include "foundation/Path.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kw::test {

class RecordingSystem : public wv::SystemServices {
public:
    struct Box {
        std::string text;
        std::string caption;
        bool operator==(const Box& other) const { return text == other.text && caption == other.caption; }
    };

    bool askYesNo(const String& text, const String& caption) override {
        questions.push_back({text.getText(), caption.getText()});
        return answerYes;
    }
    void showInformation(const String& text, const String& caption) override {
        messages.push_back({text.getText(), caption.getText()});
    }
    String getGuideAddress() override { return String(guide.c_str()); }
    bool openAddress(const String& address) override {
        addresses.push_back(address.getText());
        return opens;
    }
    bool readFlag(const String& key, const String& name, bool& out) override {
        uint32_t number;
        if (!readNumber(key, name, number)) {
            return false;
        }
        out = number != 0;
        return true;
    }
    bool readNumber(const String& key, const String& name, uint32_t& out) override {
        auto found = registry.find(valueName(key, name));
        if (found == registry.end()) {
            return false;
        }
        out = found->second;
        return true;
    }
    bool writeNumber(const String& key, const String& name, uint32_t value) override {
        registry[valueName(key, name)] = value;
        return true;
    }
    bool readText(const String& key, const String& name, String& out) override {
        auto found = texts.find(valueName(key, name));
        if (found == texts.end()) {
            return false;
        }
        out = String(found->second.c_str());
        return true;
    }
    bool writeText(const String& key, const String& name, const String& value) override {
        texts[valueName(key, name)] = value.getText();
        return true;
    }
    void showWarning(const String& text, const String& caption) override {
        warnings.push_back({text.getText(), caption.getText()});
    }
    wv::FileResult writeFile(const String& name, const std::string& bytes) override {
        if (diskFull) {
            // What a full disk leaves: part of the bytes, then the failure (the real writer removes the rest).
            SystemServices::writeFile(name, bytes.substr(0, bytes.size() / 2));
            std::remove(Path(name).getText());
            return wv::FileResult(FileFault::DiskFull);
        }
        return SystemServices::writeFile(name, bytes);
    }
    wv::FileResult replaceFile(const String& from, const String& to) override {
        if (refuseReplace) {
            return wv::FileResult(FileFault::Other);
        }
        return SystemServices::replaceFile(from, to);
    }
    // No real waiting in tests: the waits are only counted.
    void pause(unsigned milliseconds) override { paused += milliseconds; }
    wv::FileResult copyFile(const String& from, const String& to) override {
        std::string name(from.getText());
        name = name.substr(name.find_last_of("/\\") + 1);
        if (name == failCopyOf) {
            // What an interrupted copy leaves: the start of the file.
            std::FILE* part = std::fopen(Path(to).getText(), "wb");
            if (part != nullptr) {
                std::fputs("part", part);
                std::fclose(part);
            }
            return wv::FileResult(FileFault::DiskFull);
        }
        copies.push_back(name);
        return SystemServices::copyFile(from, to);
    }

    // "key\name", as the test writes it.
    static std::string valueName(const String& key, const String& name) {
        return std::string(key.getText()) + "\\" + name.getText();
    }

    bool answerYes = false;
    bool opens = true;
    std::string guide;
    bool diskFull = false;
    bool refuseReplace = false;
    // The name of a file whose copy fails.
    std::string failCopyOf;
    // The names of the files copied, in order.
    std::vector<std::string> copies;
    std::vector<Box> questions;
    std::vector<Box> messages;
    std::vector<Box> warnings;
    unsigned paused = 0;
    std::vector<std::string> addresses;
    std::map<std::string, uint32_t> registry;
    std::map<std::string, std::string> texts;
};

} // namespace kw::test
