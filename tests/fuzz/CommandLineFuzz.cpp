// The command line as the system (or anyone starting the program) passes it: any text must parse or be refused
// without harm, and what parses must be a request the program can carry out.
#include "library/CommandLineText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using kw::wv::CommandLineRequest;
using kw::wv::RunMode;

namespace {

void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "CommandLineFuzz: %s for \"%s\"\n", what, text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size); // the program sees a C text: up to a NUL
    text = text.c_str();
    CommandLineRequest request;
    if (!kw::wv::parseCommandLineText(text.c_str(), request)) return 0;
    if ((request.mode == RunMode::Preview || request.mode == RunMode::ChangePassword) && !request.hasWindow) {
        fail("a preview or password request without its window", text);
    }
    if (request.mode == RunMode::InstallArchive && !request.archiveFile.endsWith(kw::String(".pfa"))) {
        fail("an archive that is not a .pfa", text);
    }
    if (request.hasWindow && request.window < 0) fail("a negative window handle", text);
    if (request.startEmail && request.mode != RunMode::Configure) fail("mail outside the configuration tool", text);
    // Parsing is a function of the text alone.
    CommandLineRequest again;
    if (!kw::wv::parseCommandLineText(text.c_str(), again) || again.mode != request.mode ||
        again.window != request.window || !(again.archiveFile == request.archiveFile)) {
        fail("a second parse differs", text);
    }
    return 0;
}
