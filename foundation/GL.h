// OpenGL 1.1 header for both targets: mingw's GL/gl.h needs <windows.h> first.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif
#include <GL/gl.h>
