// Hands a mail to the machine's sendmail interface: the command reads the mail on its input and takes the
// recipients from its headers. It runs without a shell, so nothing from a submission reaches a command line.
#pragma once

#include <string>
#include <vector>

namespace kw {
namespace wv {

// command: the program and its arguments. True when it took the whole mail and exited with 0.
bool sendMail(const std::vector<std::string>& command, const std::string& mail, std::string& error);

} // namespace wv
} // namespace kw
