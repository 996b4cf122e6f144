// The email dialog (resource 171): the sender and up to three recipients, remembered in the product's settings.
// An accepted OK hands over what was typed; Cancel or closing the dialog hands over nothing.
#pragma once

#include <windows.h>

namespace kw {
namespace wv {

struct MailRequest;
class SettingsStore;

// Runs the dialog modally over owner; true (with request filled) when the user pressed OK on valid fields.
bool runEmailDialog(HINSTANCE instance, HWND owner, SettingsStore& settings, MailRequest& request);

} // namespace wv
} // namespace kw
