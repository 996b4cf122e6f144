// Hands a mail to the machine's sendmail interface: the command reads the mail on its input and takes the
// recipients from its headers. It runs without a shell, so nothing from a submission reaches a command line, and
// it owns nothing of the service: it gets the mail on its input, a pipe for what it prints, the default signal
// handling and a process group of its own, which is killed when it overstays its time or the service stops.
#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace kw {
namespace wv {

// command: the program and its arguments; seconds: the longest it may take; stop: ends it at once when it turns
// true. True when it took the whole mail and exited with 0, which it may still do up to a few seconds past its
// time once it has read all of the mail (error then says it overran); otherwise error says why, with the first
// line of what it printed.
bool sendMail(const std::vector<std::string>& command, const std::string& mail, int seconds,
              const std::atomic<bool>& stop, std::string& error);

} // namespace wv
} // namespace kw
