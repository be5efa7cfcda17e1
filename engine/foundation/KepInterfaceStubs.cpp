// The special members of the interfaces of the engine's header. Each binary builds and exports its
// own copies from this one file: the renderer IKepRender's alone, the engine and the client all.
#include "engine/include/IKepBuffer.h"
#include "engine/include/IKepCollide.h"
#include "engine/include/IKepCustomMesh.h"
#include "engine/include/IKepEffParticleObj.h"
#include "engine/include/IKepEffTrailObj.h"
#include "engine/include/IKepEffect.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepFont.h"
#include "engine/include/IKepIniParser.h"
#include "engine/include/IKepMesh.h"
#include "engine/include/IKepNavigationMesh.h"
#include "engine/include/IKepNavigator.h"
#include "engine/include/IKepObject.h"
#include "engine/include/IKepOctree.h"
#include "engine/include/IKepParticleMgr.h"
#include "engine/include/IKepRender.h"
#include "engine/include/IKepStream.h"
#include "engine/include/IKepTextTable.h"
#include "engine/include/IKepTextureHandle.h"
#include "engine/include/IKepXmlParser.h"

// An interface holds nothing but its table: construction and destruction only install it, and
// copying copies nothing, so assigning through an interface never changes which class's
// operations the target runs.
#define KEP_INTERFACE_STUBS(Interface)                                                                                 \
    Interface::Interface()                                                                                             \
    {                                                                                                                  \
    }                                                                                                                  \
    Interface::Interface(const Interface&)                                                                             \
    {                                                                                                                  \
    }                                                                                                                  \
    Interface::~Interface()                                                                                            \
    {                                                                                                                  \
    }                                                                                                                  \
    Interface& Interface::operator=(const Interface&)                                                                  \
    {                                                                                                                  \
        return *this;                                                                                                  \
    }

// Each use expands to four out-of-line definitions for one class: default constructor, copy
// constructor, destructor and assignment. The class must declare all four with these signatures,
// or the expansion does not compile, and a second definition elsewhere in the same binary would
// clash at link time. Assignment reads nothing from its argument, so a derived class that has
// state must copy that state itself. This use stands before the guard because IKepRender is needed
// with and without KEP_RENDER_BUILD; a further interface needs its include above and its own line
// inside the guard.
KEP_INTERFACE_STUBS(IKepRender)

#ifndef KEP_RENDER_BUILD

KEP_INTERFACE_STUBS(IKepBuffer)
KEP_INTERFACE_STUBS(IKepCollide)
KEP_INTERFACE_STUBS(IKepCustomMesh)
KEP_INTERFACE_STUBS(IKepEffParticleObj)
KEP_INTERFACE_STUBS(IKepEffTrailObj)
KEP_INTERFACE_STUBS(IKepEffect)
KEP_INTERFACE_STUBS(IKepEngine)
KEP_INTERFACE_STUBS(IKepFont)
KEP_INTERFACE_STUBS(IKepIniParser)
KEP_INTERFACE_STUBS(IKepMesh)
KEP_INTERFACE_STUBS(IKepNavigationMesh)
KEP_INTERFACE_STUBS(IKepNavigator)
KEP_INTERFACE_STUBS(IKepObject)
KEP_INTERFACE_STUBS(IKepOctree)
KEP_INTERFACE_STUBS(IKepParticleMgr)
KEP_INTERFACE_STUBS(IKepStream)
KEP_INTERFACE_STUBS(IKepTextTable)
KEP_INTERFACE_STUBS(IKepTextureHandle)
KEP_INTERFACE_STUBS(IKepXmlParser)

void IKepParticleMgr::Release()
{
    // The object destroys itself, so it must have been created with a plain new: one on the stack,
    // in static storage, inside another object or in an array must not be released this way. The
    // pointer is dead once the call returns, and nothing here counts references, so one call ends
    // the object for all its users. Like the stubs around it, this body is left out when
    // KEP_RENDER_BUILD is defined.
    delete this;
}

#endif
