// The interface of the picture-import filter modules (BMP.DLL, PCX.DLL, GIF.DLL, JPG.DLL,
// TGA.DLL, TIF.DLL): the exports the program looks up by name, the import record it hands
// them and the result codes they answer with.
//
// A filter reads one picture file and hands back a packed device-independent bitmap (the
// 40-byte header, its colour table and the bottom-up rows) in memory of its own; the
// program gives that block back through the same module's ReleaseDIB, never frees it
// itself. A filter never calls the program and links no copy of the platform library: it
// shares no handle or memory table with the program.
#pragma once

#include <cstdint>
#include <cstring>

namespace flt {

// The import record: zeroed by the program before each call; the fields below are the
// ones both sides use, the rest belongs to the filter.
inline constexpr unsigned IMPRECSIZ = 2355;
inline constexpr unsigned IMPNAM = 0;        // the picture file's path (UTF-8, NUL-terminated), in
inline constexpr unsigned IMPNAMMAX = 1564;  // room for the path and its NUL
inline constexpr unsigned IMPRES = 1564;     // 16-bit result code, out
inline constexpr unsigned IMPDIB = 1566;     // pointer to the packed DIB, out
inline constexpr unsigned IMPDIBSIZ = 1574;  // 32-bit size of the packed DIB in bytes, out

// Result codes.
enum : uint16_t {
  FI_COULDNOTOPEN = 0,
  FI_MEMERROR = 1,
  FI_OBFAILURE = 2,
  FI_NOTTYPE = 3,
  FI_NOTSUPPORTED = 4,
  FI_CORRUPT = 5,
  FI_TOOBIG = 6,
  FI_TIFFNOTSUPPORTED = 7,
  FI_READERROR = 8,
  FI_WRITEERROR = 9,
  FI_NODISPLABLEIMAGE = 10,
  FI_ERRORMESSALLREADYGIVEN = 11,
  FI_OK = 12,
  FI_FILEIMPORTCANCEL = 21,
};

// The exports, by name.
using SetMemoryDiscardMethodFn = void (*)(uint16_t, uint16_t);
using CheckImportFileFn = int16_t (*)(const char* path);  // nonzero: the filter reads the file
using ProcessImportFileFn = int16_t (*)(uint8_t* rec);    // 1: the DIB is in the record
using ReleaseDIBFn = void (*)(void* dib);                 // gives back a DIB the module made

inline void putimpres(uint8_t* rec, uint16_t code) { std::memcpy(rec + IMPRES, &code, sizeof code); }
inline uint16_t getimpres(const uint8_t* rec) {
  uint16_t v;
  std::memcpy(&v, rec + IMPRES, sizeof v);
  return v;
}
inline void putimpdib(uint8_t* rec, void* dib, uint32_t siz) {
  std::memcpy(rec + IMPDIB, &dib, sizeof dib);
  std::memcpy(rec + IMPDIBSIZ, &siz, sizeof siz);
}
inline void* getimpdib(const uint8_t* rec, uint32_t* siz) {
  void* dib;
  std::memcpy(&dib, rec + IMPDIB, sizeof dib);
  std::memcpy(siz, rec + IMPDIBSIZ, sizeof *siz);
  return dib;
}
// The path in the record; null when it is not terminated inside its room.
inline const char* getimpnam(const uint8_t* rec) {
  return std::memchr(rec + IMPNAM, 0, IMPNAMMAX) ? reinterpret_cast<const char*>(rec + IMPNAM) : nullptr;
}

}  // namespace flt
