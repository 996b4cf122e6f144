// Percent-encoding of text for web addresses: letters, digits and a given set of marks stay, the blank becomes a
// given character, every other byte "%" and two upper-case hex digits. The form encoding of the mail request and
// the download page's address are its two uses, each with its own marks and blank.
#pragma once

#include "foundation/String.h"

namespace kw {

void appendPercentEncoded(String& out, const String& text, const char* keptMarks, char blank);

} // namespace kw
