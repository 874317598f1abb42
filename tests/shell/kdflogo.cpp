// A logo library for the About command's test: its RunSplashScreen writes what it was given
// into the file that KALDO_LOGO_OUT names.
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void RunSplashScreen(void* frame, unsigned short a, unsigned short b,
                                                                       unsigned short c, unsigned short d,
                                                                       const char* version) {
  const char* out = std::getenv("KALDO_LOGO_OUT");
  if (!out) return;
  if (std::FILE* f = std::fopen(out, "w")) {
    std::fprintf(f, "%s %d %d %d %d %s", frame ? "frame" : "none", a, b, c, d, version ? version : "");
    std::fclose(f);
  }
}
