/*
 * Supplies the working directory and current picture frame to the three-argument overload, which
 * receives the caller's errorMessage directly.
 */
#include "app/SendMail.h"

#include "app/AppState.h"
#include "mail/SendPictureFrame.h"

namespace kw::wv {

bool sendPictureFrame(String& errorMessage) {
    AppState& app = AppState::get();
    return sendPictureFrame(app.workingDirectory, *app.currentInstance, errorMessage);
}

} // namespace kw::wv
