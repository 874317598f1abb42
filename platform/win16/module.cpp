// Run-time libraries over dlopen, and the system libraries built into the platform. Handles
// are checked against the live ones, so a stale handle is ignored rather than followed.
#include "win16/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "win16/ansi.h"
#include "win16/dosname.h"
#include "win16/drop.h"

namespace win {

struct Module {
  void* so = nullptr;
  void* (*builtin)(const char* name) = nullptr;  // a built-in module's exports
};

namespace {
std::set<Module*>& live() {
  static std::set<Module*> mods;
  return mods;
}
// The system libraries the platform itself provides, by file name (any case): their
// exports are functions of the platform.
struct builtinlib {
  const char* name;
  void* (*exports)(const char* name);
};
const builtinlib builtins[] = {{"shell.dll", shellexport}};

Module* loadbuiltin(const char* file) {
  for (const builtinlib& b : builtins)
    if (lstrcmpi(file, b.name) == 0) {
      auto* mod = new Module{nullptr, b.exports};
      live().insert(mod);
      return mod;
    }
  return nullptr;
}

}  // namespace

HMODULE LoadLibrary(const char* file) {
  if (!file) return nullptr;
  if (Module* b = loadbuiltin(file)) return b;
  std::string path = std::strchr(file, '\\') || std::strchr(file, ':') ? dosname(file) : toutf8(file);
  void* so = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!so) return nullptr;
  auto* mod = new Module{so};
  live().insert(mod);
  return mod;
}

void FreeLibrary(HMODULE lib) {
  if (!lib || !live().erase(lib)) return;
  if (lib->so) dlclose(lib->so);
  delete lib;
}

void* GetProcAddress(HMODULE lib, const char* name) {
  if (!lib || !name || !live().count(lib)) return nullptr;
  if (lib->builtin) return lib->builtin(name);
  return dlsym(lib->so, name);
}

int GetModuleFileName(HINSTANCE, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  buf[0] = 0;
  char exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return 0;
  exe[n] = 0;
  std::string name = fromutf8(exe);
  for (char& c : name)
    if (c == '/') c = '\\';
  int k = std::min<int>(int(name.size()), size - 1);
  std::memcpy(buf, name.data(), size_t(k));
  buf[k] = 0;
  return k;
}

}  // namespace win
