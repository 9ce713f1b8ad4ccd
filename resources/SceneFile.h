// Scene files. Placeholder until the reader lands.
#pragma once

#include "KernelInterface.h"

// Frees a scene made by loadScene and its two arrays (the textures stay).
inline void destroyScene(Scene* scene) { delete scene; }
