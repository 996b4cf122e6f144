// Stands in for the faults a machine has every day: any read, write (with its closing), flush, replacement, removal
// or copy of a named file can fail with a chosen reason — a full disk, another program's hold for a number of tries
// or for good, refused access, a read-only file — while every other step is the real one on the test's folder. The
// retries' waits are only counted.
#pragma once

#include "tests/library/RecordingSystem.h"

#include <string>
#include <vector>

namespace kw::test {

class FaultySystem : public RecordingSystem {
public:
    struct Fault {
        // "read", "write", "flush", "replace" (matched on the replaced file), "remove" or "copy" (on the copy).
        std::string step;
        // The file's bare name.
        std::string file;
        FileFault fault;
        // How many tries fail; negative for every one.
        int times = -1;
    };

    void add(const Fault& fault) { _faults.push_back(fault); }

    wv::FileResult readFile(const String& name, std::string& bytes) override {
        if (FileFault fault = failing("read", name); fault != FileFault::None) {
            return wv::FileResult(fault);
        }
        return RecordingSystem::readFile(name, bytes);
    }
    wv::FileResult writeFile(const String& name, const std::string& bytes) override {
        if (FileFault fault = failing("write", name); fault != FileFault::None) {
            if (fault != FileFault::DiskFull) {
                return wv::FileResult(fault, false);
            }
            // What a full disk leaves: part of the bytes, then the failure of the write or of the closing, after
            // which the real writer removes the file again.
            RecordingSystem::writeFile(name, bytes.substr(0, bytes.size() / 2));
            RecordingSystem::removeFile(name);
            return wv::FileResult(fault);
        }
        return RecordingSystem::writeFile(name, bytes);
    }
    wv::FileResult flushFile(const String& name) override {
        if (FileFault fault = failing("flush", name); fault != FileFault::None) {
            return wv::FileResult(fault);
        }
        return RecordingSystem::flushFile(name);
    }
    wv::FileResult replaceFile(const String& from, const String& to) override {
        if (FileFault fault = failing("replace", to); fault != FileFault::None) {
            return wv::FileResult(fault);
        }
        return RecordingSystem::replaceFile(from, to);
    }
    wv::FileResult removeFile(const String& name) override {
        if (FileFault fault = failing("remove", name); fault != FileFault::None) {
            return wv::FileResult(fault);
        }
        return RecordingSystem::removeFile(name);
    }
    wv::FileResult copyFile(const String& from, const String& to) override {
        if (FileFault fault = failing("copy", to); fault != FileFault::None) {
            return wv::FileResult(fault);
        }
        return RecordingSystem::copyFile(from, to);
    }

    // How many tries each step of a file had, as "replace instances.cfg" and so on.
    std::vector<std::string> tries;

private:
    FileFault failing(const char* step, const String& name) {
        std::string file(Path(name).getText());
        file = file.substr(file.find_last_of('/') + 1);
        tries.push_back(std::string(step) + " " + file);
        for (Fault& fault : _faults) {
            if (fault.step == step && fault.file == file && fault.times != 0) {
                if (fault.times > 0) {
                    --fault.times;
                }
                return fault.fault;
            }
        }
        return FileFault::None;
    }

    std::vector<Fault> _faults;
};

} // namespace kw::test
