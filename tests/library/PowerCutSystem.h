// Stands in for a disk with a write cache that loses power: every step through the file seam is counted, and after
// the chosen one the power goes. Then every file below the folder that changed since the stand-in was made and was
// not flushed since loses its bytes (zeros of the same length: the names reached the disk, the data did not), and
// every later step fails and changes nothing, since nothing runs any more.
#pragma once

#include "tests/library/RecordingSystem.h"
#include "foundation/Path.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kw::test {

class PowerCutSystem : public RecordingSystem {
public:
    explicit PowerCutSystem(const std::string& folder) : _folder(folder), _before(contents(folder)) {}

    wv::FileResult writeFile(const String& name, const std::string& bytes) override {
        if (!step("write " + shortName(name))) {
            return wv::FileResult(FileFault::Other, false);
        }
        _flushed.erase(key(name));
        return RecordingSystem::writeFile(name, bytes);
    }
    wv::FileResult flushFile(const String& name) override {
        if (!step("flush " + shortName(name)) || !RecordingSystem::flushFile(name)) {
            return false;
        }
        _flushed.insert(key(name));
        return true;
    }
    wv::FileResult replaceFile(const String& from, const String& to) override {
        if (!step("replace " + shortName(from) + " " + shortName(to)) || !RecordingSystem::replaceFile(from, to)) {
            return false;
        }
        const bool flushed = _flushed.erase(key(from)) > 0;
        _flushed.erase(key(to));
        if (flushed) {
            _flushed.insert(key(to));
        }
        return true;
    }
    wv::FileResult removeFile(const String& name) override {
        if (!step("remove " + shortName(name)) || !RecordingSystem::removeFile(name)) {
            return false;
        }
        _flushed.erase(key(name));
        return true;
    }

    // What the power cut leaves; once is enough.
    void cutPower() {
        if (_off) {
            return;
        }
        _off = true;
        for (const auto& [file, bytes] : contents(_folder)) {
            auto before = _before.find(file);
            if ((before == _before.end() || before->second != bytes) && _flushed.count(file) == 0) {
                std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(bytes.size(), '\0');
            }
        }
    }
    bool isOff() const { return _off; }

    // The power goes once this many steps are done (never when negative), or after the step of this text.
    int cutAfterSteps = -1;
    std::string cutAfterStep;
    // "write instances.cfg.tmp", "flush …", "replace from to", "remove …", with the names below the folder.
    std::vector<std::string> steps;

private:
    bool step(const std::string& text) {
        if (_off || static_cast<int>(steps.size()) == cutAfterSteps) {
            cutPower();
            return false;
        }
        steps.push_back(text);
        if (text == cutAfterStep) {
            // The step itself is done (a write in the cache, a flush on the disk); the next one finds no power.
            cutAfterSteps = static_cast<int>(steps.size());
        }
        return true;
    }

    // Every regular file below the folder with its bytes.
    static std::map<std::string, std::string> contents(const std::string& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                files[key(entry.path().string())] = std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return files;
    }
    static std::string key(const std::string& name) {
        return std::filesystem::absolute(std::filesystem::path(name)).lexically_normal().string();
    }
    static std::string key(const String& name) { return key(std::string(Path(name).getText())); }
    std::string shortName(const String& name) const {
        return std::filesystem::path(key(name)).lexically_relative(key(_folder)).generic_string();
    }

    std::string _folder;
    std::map<std::string, std::string> _before;
    std::set<std::string> _flushed;
    bool _off = false;
};

} // namespace kw::test
