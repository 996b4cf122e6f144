// Where submissions go when the user's setting names no server: the build's host name (also sent in the request's
// Host line; empty for none) and its TCP port. The program takes them from the build settings; the loopback tests
// link a stand-in that names their own peer.
#pragma once

namespace kw {
namespace wv {

const char* submissionHost();
int submissionPort();

} // namespace wv
} // namespace kw
