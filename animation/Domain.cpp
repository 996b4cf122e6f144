// Diagnostic output of a time interval.
#include "animation/Domain.h"

#include "foundation/Util.h"

namespace kw {
namespace wv {

void Domain::print(const char* label) const {
    Util::printf("%s [%8.3f, %8.3f]\n", label, static_cast<double>(_start), static_cast<double>(_end));
}

} // namespace wv
} // namespace kw
