// The output size a HEIF file's primary image declares when it is a grid of
// tiles. libheif sizes the picture it decodes by the grid's own record (in
// the item's data), not by the size property the item carries, so a file can
// declare a small picture and decode into a huge one: the grid's record is
// read here, before anything is decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace formats {

// Copies up to n bytes at `offset` of the file into `out`; returns the count
// copied (fewer at the end of the file or on a read error).
using ReadAt = std::function<std::size_t(std::uint64_t offset, std::size_t n, std::uint8_t* out)>;

enum class HeifGridKind {
    NotAGrid,    // the primary item is not a grid
    Grid,        // width and height hold the grid's output size
    Unreadable,  // the boxes that would tell are missing, damaged or too large
};

struct HeifGrid {
    HeifGridKind kind = HeifGridKind::Unreadable;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

HeifGrid FindHeifPrimaryGrid(const ReadAt& read, std::uint64_t fileSize);

// The same over bytes in memory (the fuzz target and tests).
HeifGrid FindHeifPrimaryGrid(const std::uint8_t* data, std::size_t size);

}  // namespace formats
