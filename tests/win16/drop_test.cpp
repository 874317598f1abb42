// Dropped files: the built-in shell library and its exports, and a drop of Qt's turned
// into WM_DROPFILES for the window that takes files, with its names, point and end.
#include "win16/drop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <string>

#include "recorder.h"
#include "win16/module.h"
#include "win16/window.h"
#include "win16/wndobj.h"

using namespace win;
using wintest::drain;
using wintest::only;

namespace {

// Qt's drop of these URLs at a point of the widget; whether a window took it.
bool drop(QWidget* on, const QList<QUrl>& urls, QPoint at) {
  QMimeData md;
  md.setUrls(urls);
  QDragEnterEvent enter(at, Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(on, &enter);
  QDropEvent ev(QPointF(at), Qt::CopyAction, &md, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(on, &ev);
  return ev.isAccepted();
}

std::string name(HDROP d, UINT i) {
  char buf[300];
  UINT n = DragQueryFile(d, i, buf, sizeof buf);
  return std::string(buf, n);
}

}  // namespace

TEST(Drop, TheShellLibraryIsBuiltIn) {
  HMODULE a = LoadLibrary("shell.dll"), b = LoadLibrary("SHELL.DLL");
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(GetProcAddress(a, "DragAcceptFiles"), reinterpret_cast<void*>(&DragAcceptFiles));
  EXPECT_EQ(GetProcAddress(b, "DragQueryFile"), reinterpret_cast<void*>(&DragQueryFile));
  EXPECT_EQ(GetProcAddress(a, "DragFinish"), reinterpret_cast<void*>(&DragFinish));
  EXPECT_EQ(GetProcAddress(a, "ShellExecute"), nullptr);
  FreeLibrary(a);
  EXPECT_EQ(GetProcAddress(a, "DragFinish"), nullptr) << "a freed module is stale";
  FreeLibrary(b);
}

// Dropped on a child that does not take files, the drop goes to its parent that does: the
// local files it can name, in order, at the point of the parent's client area.
TEST(Drop, AWindowThatTakesFilesGetsTheirNames) {
  wintest::reset();
  HWND top = CreateWindow(wintest::recorder(), "t", WS_POPUP | WS_BORDER, 10, 10, 300, 200, nullptr, nullptr, nullptr,
                          nullptr);
  HWND child =
      CreateWindow(wintest::recorder(), "", WS_CHILD | WS_VISIBLE, 20, 10, 100, 80, top, nullptr, nullptr, nullptr);
  ShowWindow(top, SW_SHOW);
  drain();
  QList<QUrl> urls{QUrl::fromLocalFile("/tmp/a b/first.kdf"), QUrl("https://example.com/x.kdf"),
                   QUrl::fromLocalFile(QString::fromUtf8("/tmp/caf\xc3\xa9.kdf")),
                   QUrl::fromLocalFile(QString::fromUtf8("/tmp/\xd1\x84.kdf"))};
  EXPECT_FALSE(drop(wndp(child)->widget, urls, {5, 6})) << "no window takes files yet";
  drain();
  EXPECT_TRUE(only(WM_DROPFILES).empty());

  DragAcceptFiles(top, TRUE);
  EXPECT_TRUE(GetWindowLong(top, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  wintest::log().clear();
  EXPECT_TRUE(drop(wndp(child)->widget, urls, {5, 6}));
  drain();
  auto got = only(WM_DROPFILES);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].wnd, top);
  auto d = reinterpret_cast<HDROP>(got[0].wp);
  ASSERT_EQ(DragQueryFile(d, 0xFFFFFFFFu, nullptr, 0), 2u) << "the web address and the name with no form are left out";
  EXPECT_EQ(name(d, 0), "/tmp/a b/first.kdf");
  EXPECT_EQ(name(d, 1), "/tmp/caf\xe9.kdf");  // in Windows-1252
  EXPECT_EQ(DragQueryFile(d, 1, nullptr, 0), 13u);
  char small[5];
  EXPECT_EQ(DragQueryFile(d, 0, small, sizeof small), 4u);
  EXPECT_STREQ(small, "/tmp");
  EXPECT_EQ(DragQueryFile(d, 2, small, sizeof small), 0u);
  POINT pt{};
  EXPECT_TRUE(DragQueryPoint(d, &pt));
  EXPECT_EQ(pt.x, 20 + 5);  // the child's place in the client area, and the point in it
  EXPECT_EQ(pt.y, 10 + 6);
  DragFinish(d);
  EXPECT_EQ(DragQueryFile(d, 0xFFFFFFFFu, nullptr, 0), 0u) << "a finished drop is stale";

  // Disabled, or no longer taking files, the window gets no drop.
  EnableWindow(top, FALSE);
  EXPECT_FALSE(drop(wndp(top)->widget, urls, {30, 30}));
  EnableWindow(top, TRUE);
  DragAcceptFiles(top, FALSE);
  EXPECT_FALSE(drop(wndp(top)->widget, urls, {30, 30}));
  drain();
  EXPECT_EQ(only(WM_DROPFILES).size(), 1u);
  DestroyWindow(top);
}
