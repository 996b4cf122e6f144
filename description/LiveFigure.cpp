/*
 * Turns a load result into a string literal, so the returned pointer is never null and never needs
 * freeing.
 */
#include "description/LiveFigure.h"

namespace kw {
namespace wv {

const char* getFigureLoadText(FigureLoadError error) {
    switch (error) {
    case FigureLoadError::None:
        return "";
    case FigureLoadError::Skeleton:
        return "Couldn't load skeleton";
    case FigureLoadError::Textures:
        return "Couldn't load textures";
    case FigureLoadError::Mesh:
        return "Couldn't load mesh";
    case FigureLoadError::Animations:
        return "Could't load in animations";
    }
    // Catches values outside the enumeration.
    return "";
}

} // namespace wv
} // namespace kw
