// The Open dialog over Qt's file dialog.
#include "win16/filedlg.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cstring>
#include <string>

#include "win16/ansi.h"
#include "win16/dosname.h"

namespace win {

namespace {

FileDialogHook filehook;

QString qs(const char* cp1252) { return QString::fromStdString(toutf8(cp1252 ? cp1252 : "")); }

// The filter pairs as Qt's name filters: "Text (*.a *.b)".
QStringList filters(const char* flt) {
  QStringList out;
  while (flt && *flt) {
    const char* pat = flt + std::strlen(flt) + 1;
    if (!*pat) break;
    QString text = qs(flt);
    QString pats = qs(pat).replace(';', ' ');
    // A display text that already names its patterns in parentheses stands as it is.
    out << (text.endsWith(')') && text.contains('(') ? text : text + " (" + pats + ")");
    flt = pat + std::strlen(pat) + 1;
  }
  return out;
}

}  // namespace

void setfiledialoghook(FileDialogHook hook) { filehook = std::move(hook); }

BOOL GetOpenFileName(OPENFILENAME* ofn) {
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  QStringList flts = filters(ofn->lpstrFilter);
  int idx = ofn->nFilterIndex >= 1 && int(ofn->nFilterIndex) <= flts.size() ? int(ofn->nFilterIndex) - 1 : 0;
  std::string chosen;
  if (filehook) {
    chosen = filehook(*ofn);
  } else {
    if (QGuiApplication::platformName() == "offscreen") return FALSE;  // nobody could answer it
    QFileDialog dlg(nullptr, qs(ofn->lpstrTitle));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode((ofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::ReadOnly, (ofn->Flags & OFN_HIDEREADONLY) != 0);
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
      dlg.setDirectory(QString::fromStdString(dosname(ofn->lpstrInitialDir)));
    if (!flts.isEmpty()) {
      dlg.setNameFilters(flts);
      dlg.selectNameFilter(flts[idx]);
    }
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt) dlg.setDefaultSuffix(qs(ofn->lpstrDefExt));
    if (*ofn->lpstrFile) dlg.selectFile(qs(ofn->lpstrFile));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return FALSE;
    chosen = fromutf8(dlg.selectedFiles().first().toStdString());
    idx = int(flts.indexOf(dlg.selectedNameFilter()));
    if (idx < 0) idx = 0;
  }
  if (chosen.empty() || chosen.size() >= ofn->nMaxFile) return FALSE;
  std::memcpy(ofn->lpstrFile, chosen.c_str(), chosen.size() + 1);
  size_t base = chosen.find_last_of("/\\");
  base = base == std::string::npos ? 0 : base + 1;
  size_t dot = chosen.find('.', base);
  ofn->nFileOffset = static_cast<WORD>(base);
  ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos ? chosen.size() : dot + 1);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    std::string t = chosen.substr(base);
    size_t n = std::min<size_t>(t.size(), ofn->nMaxFileTitle - 1);
    std::memcpy(ofn->lpstrFileTitle, t.data(), n);
    ofn->lpstrFileTitle[n] = 0;
  }
  ofn->nFilterIndex = static_cast<DWORD>(idx + 1);
  return TRUE;
}

}  // namespace win
