// zt_make_artwork <dir>: writes the configuration tool's bitmaps and the program icon into dir.
#include "tools/artwork/Artwork.h"

#include <cstdio>
#include <sys/stat.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zt_make_artwork <output dir>\n");
        return 2;
    }
    mkdir(argv[1], 0777);
    return kw::wv::tools::Artwork::writeAll(argv[1]) ? 0 : 1;
}
