// Whole-file reads and writes for tests: the bytes exactly as stored, so that a test compares what the code
// under test wrote, and a text reader that turns the CR LF line ends of a Windows text file into LF.
#pragma once

#include <string>

namespace kw {
namespace test {

// Every byte of the file; empty when it cannot be opened.
std::string readFile(const std::string& path);
// The file's text with each CR LF read as LF (what a text-mode read gives on Windows); empty when it cannot be
// opened.
std::string readTextFile(const std::string& path);
// Replaces the file with bytes; a file that cannot be created fails the running test.
void writeFile(const std::string& path, const std::string& bytes);

} // namespace test
} // namespace kw
