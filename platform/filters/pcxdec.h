// The PCX decoder of PCX.DLL: a PCX file in memory into a packed DIB.
//
// Read: version 0 to 5, run-length encoding, one plane of 1 or 8 bits (black and white, or
// 256 colours with the palette after the rows), four planes of 1 bit (16 colours from the
// header's palette) and three planes of 8 bits (true colour). Every header field is checked
// against the file before it is used; a picture past the DIB limits (dibfmt.h) is refused
// before anything is allocated for it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace flt {

// FI_OK when the bytes begin with a PCX header of a form that is read.
uint16_t pcxchk(const uint8_t* dat, size_t len);
// Decodes the file; on FI_OK `*dib` is a block of `*siz` bytes from std::malloc.
uint16_t pcxdib(const uint8_t* dat, size_t len, uint8_t** dib, uint32_t* siz);

}  // namespace flt
