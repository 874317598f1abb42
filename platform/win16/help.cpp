// WinHelp over the desktop's viewer of the program's help document.
#include "win16/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <filesystem>
#include <string>

#include "win16/ansi.h"
#include "win16/profile.h"
#include "win16/wndobj.h"

namespace win {

namespace {

HelpHook hook = nullptr;

// The document that stands for a help file: the same name with a document extension,
// beside the program or in the settings folder.
std::string document(const char* file) {
  namespace fs = std::filesystem;
  std::string name = toutf8(file ? file : "");
  for (char& c : name)
    if (c == '\\') c = '/';
  fs::path stem = fs::path(name).filename().stem();
  std::vector<fs::path> dirs;
  if (QCoreApplication::instance()) dirs.push_back(QCoreApplication::applicationDirPath().toStdString());
  dirs.push_back(settingsfolder());
  for (const fs::path& d : dirs)
    for (const char* ext : {".html", ".htm", ".pdf"}) {
      std::error_code ec;
      fs::path p = d / (stem.string() + ext);
      if (fs::is_regular_file(p, ec)) return p.string();
    }
  return {};
}

}  // namespace

void sethelphook(HelpHook h) { hook = h; }

BOOL WinHelp(HWND, const char* file, UINT cmd, DWORD data) {
  if (cmd == HELP_QUIT) return TRUE;
  std::string doc = document(file);
  if (hook) return hook(doc.c_str(), cmd, data);
  if (doc.empty()) return FALSE;
  qtstart();
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(doc));
  if (cmd == HELP_CONTEXT && (doc.ends_with(".html") || doc.ends_with(".htm"))) url.setFragment(QString::number(data));
  return QDesktopServices::openUrl(url) ? TRUE : FALSE;
}

}  // namespace win
