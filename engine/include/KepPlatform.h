#pragma once

// The one platform include order of the project. winsock2.h must precede windows.h, or
// windows.h pulls in the old winsock.h and the two collide.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <d3d9.h>
#include <d3dx9.h>
#include <stdio.h>
#include <windows.h>
#include <winsock2.h>

// Interface members that share a Win32 name (DrawTextA, DrawTextW, CreateFileA) already carry
// the A/W suffix, so windows.h's renaming macros cannot make two binaries disagree about them.

// printf-style functions say so, and the compiler checks their arguments against the format
// (narrow formats only: the compiler cannot check wide ones). The form follows the C library
// stdio.h chose, which our own formatting calls use too.
#if defined(__GNUC__)
#define KEP_PRINTF_FORMAT(formatIndex, firstArgument)                                                                  \
    __attribute__((format(__MINGW_PRINTF_FORMAT, formatIndex, firstArgument)))
#else
#define KEP_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

#ifdef KEP_ENGINE_BUILD
#define KEP_ENGINE_API __declspec(dllexport)
#else
#define KEP_ENGINE_API __declspec(dllimport)
#endif

// The interfaces' special members (constructors, destructor, assignment) and their tables are
// defined out of line, and each binary that builds them (engine/foundation/KepInterfaceStubs.cpp)
// exports its own copies: the engine every interface's, the renderer IKepRender's, the client its
// own. A program that builds none (a test) takes them from the library it links.
#define KEP_INTERFACE_API __declspec(dllexport)

#ifdef KEP_RENDER_BUILD
#define KEP_RENDER_API __declspec(dllexport)
#else
#define KEP_RENDER_API __declspec(dllimport)
#endif
