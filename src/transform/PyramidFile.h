// The coefficient file (inp.dat, and the decoder's dec.dat): bare
// little-endian 32-bit floats, row-major, no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace quarlo {

// The values as little-endian IEEE-754 bytes, 4 per value, into bytes.
void ToLittleEndian(std::span<const float> values, uint8_t* bytes);

// Writes the values into an open file and flushes it; throws QuarloError
// naming name when they cannot all be written.
void WritePyramidFile(std::FILE* file, const std::string& name, std::span<const float> values);

// Reads exactly count values; throws QuarloError naming the file when it
// cannot be opened or does not hold exactly count x 4 bytes (a size mismatch
// means the size or level count given does not match the file).
std::vector<float> ReadPyramidFile(const std::string& path, size_t count);

}  // namespace quarlo
