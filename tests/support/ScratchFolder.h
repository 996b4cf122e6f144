// A fresh folder of the running test's own below the temporary folder, removed with everything in it when the
// object goes; optionally the working directory for its lifetime (for code that opens files by relative name).
//
//     kw::test::ScratchFolder folder("zt-archive");   // <temp>/zt-archive-<suite>-<test>, empty
//     writeFile(folder.path("data"), bytes);
#pragma once

#include <filesystem>
#include <string>

namespace kw {
namespace test {

class ScratchFolder {
public:
    // prefix keeps the folders of different test programs apart; the running test's names keep those of
    // tests run side by side as separate processes apart.
    explicit ScratchFolder(const char* prefix);
    // Restores the working directory if enter() changed it, then removes the folder.
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Makes the folder the working directory until the object goes.
    void enter();

    const std::filesystem::path& getPath() const { return _path; }
    // The full name of a file in the folder.
    std::string path(const char* name) const;

    // "<prefix>-<suite>-<test>-<process>" of the running test ("<prefix>-<process>" outside a test), usable as one
    // file name.
    static std::string uniqueName(const char* prefix);

private:
    std::filesystem::path _path;
    std::filesystem::path _previous;
    bool _entered;
};

} // namespace test
} // namespace kw
