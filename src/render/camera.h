#pragma once

// The fixed values of the picture, named once.

// Pixel (x, y) is seen along +z from (x, y, cameraZ), one world unit a pixel.
constexpr float cameraZ = -10000.0f;

// Surfaces at this distance along a ray or farther are not seen.
constexpr float farLimit = 20000.0f;

// At most this many surface points contribute to a pixel.
constexpr int maxPasses = 10;
