// Scene files: a binary data file read into a Scene record, with one blank
// texture per texture entry made through the kernel's createTexture.
//
// Layout (little-endian): 12 bytes skipped, value3, the texture count T,
// the record count R, value0, value1, value2 (32 bits each); T texture
// entries of width W, height H and W × H pixel bytes (skipped); R record
// entries of 36 bytes: a skipped word, then words 0, 5, 6, 7, 1, 3, 2, 4.
#pragma once

#include "KernelInterface.h"

class MemoryStream;

// Fills a zeroed scene from the data file of `name`; 0 on success, -1 when
// the file is missing or ends before its layout says. Every count and size
// is checked against what is left before it is used, so a bad file never
// causes a read past the end or an allocation sized from a bad count.
// Textures made before a failure stay in the resource store.
int32_t loadSceneFile(Scene& scene, const char* name, KernelInterface& kernel);
// The same from a stream already open.
int32_t readScene(Scene& scene, MemoryStream& stream, KernelInterface& kernel);

// Frees the two arrays and nulls them; the textures stay in the store.
void destroySceneArrays(Scene& scene);
// Frees a scene made by loadScene and its two arrays.
void destroyScene(Scene* scene);
