/*
 * Builds the application record on the first get() call and returns that same object from then on.
 */
#include "app/AppState.h"

namespace kw::wv {

AppState& AppState::get() {
    static AppState state;
    return state;
}

} // namespace kw::wv
