#pragma once

#include <cstdint>
#include <string>

namespace democatalogue {

// The demo's pictures, drawn here with QPainter and encoded as PNG: the same
// arguments give the same bytes. `seed` varies colours and shapes.
enum class Artwork {
    // A room: wall, floor, window and a basin in the light.
    Photo,
    // A white symbol on transparent ground, for navigation and buttons.
    Icon,
    // The same symbol lit, for the active state.
    IconActive,
    // Black lines on white: product line drawings and dimensions.
    Drawing,
    // An exploded drawing: parts apart along one axis, numbered by marks.
    Exploded,
    // A falling curve over a grid: flow over pressure.
    Chart,
};

std::string drawArtwork(Artwork kind, int width, int height, std::uint32_t seed);

// A flag of three stripes (or a cross) in the given colours, 0xRRGGBB.
std::string drawFlag(int width, int height, std::uint32_t first, std::uint32_t second, std::uint32_t third, bool cross);

} // namespace democatalogue
