// What a mailed archive must hold, wherever it is checked (as sent, or as a service stored it): the instance
// description enciphered as "instance" and the face picture as "texture", nothing else.
#pragma once

#include <string>

namespace kw {
namespace wv {

class PictureFrameDescription;

// archive: the .pfa's path; scratch: a folder for the extracted entries.
void expectMailedFrame(const std::string& archive, const std::string& scratch, const PictureFrameDescription& instance,
                       const std::string& picture);

} // namespace wv
} // namespace kw
