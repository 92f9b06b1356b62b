#pragma once
// OpenGL through libepoxy. Included only by the renderer's own .cpp files: the game
// never sees GL types.
#include <epoxy/gl.h>

namespace lj::gl {

// True while a GL context is current (false in headless runs and before the window opens).
bool available();
void setAvailable(bool on);
// Counts contexts made; GL names from an older context are forgotten, not deleted.
unsigned generation();
// "#version 330 core" on the desktop, "#version 300 es" with precision lines on phones.
const char* versionHeader();
void setEs(bool es);
// Counts the texture bindings made outside the renderer's own (a texture's upload binds
// it on the active unit), so a renderer that remembers its units' textures knows when
// one changed under it.
unsigned textureBindings();
void countTextureBinding();

}  // namespace lj::gl
