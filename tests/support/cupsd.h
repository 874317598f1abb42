// A CUPS server of the test's own, with one cups-pdf queue: started in a private folder on
// a Unix socket, named to the process through CUPS_SERVER, stopped (and its files removed)
// when the object goes. cups-pdf runs only for root; elsewhere, or without cupsd and
// cups-pdf installed, ok() is false and the test skips. The CUPS library keeps the server
// (and its open connection) it first talked to: the object tells it of the new server when
// it starts and of the default one when it goes, so tests that talked to CUPS before, or
// ran a server of their own, leave nothing behind for the next test of the same process.
#pragma once

#include <cups/cups.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace kaldotest {

class CupsServer {
 public:
  CupsServer() {
    namespace fs = std::filesystem;
    queue_ = "kaldotest" + std::to_string(::getpid());
    if (::geteuid() != 0 || !fs::exists("/usr/sbin/cupsd") || !fs::exists("/usr/lib/cups/backend/cups-pdf") ||
        !fs::exists(kppd)) {
      why_ = "needs root, cupsd and cups-pdf";
      return;
    }
    root_ = fs::temp_directory_path() / ("kaldocups." + std::to_string(::getpid()));
    fs::remove_all(root_);
    for (const char* d : {"etc", "spool", "tmp", "cache", "state", "log", "out"}) fs::create_directories(root_ / d);
    // The filters run as lp and keep their files in the server's temporary folder.
    fs::permissions(root_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
    sock_ = (root_ / "cups.sock").string();
    std::ofstream(root_ / "etc/cupsd.conf")
        << "Listen " << sock_ << "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
        << "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n";
    std::ofstream(root_ / "etc/cups-files.conf")
        << "ServerRoot " << (root_ / "etc").string() << "\nRequestRoot " << (root_ / "spool").string() << "\nTempDir "
        << (root_ / "tmp").string() << "\nCacheDir " << (root_ / "cache").string() << "\nStateDir "
        << (root_ / "state").string() << "\nErrorLog " << (root_ / "log/error_log").string() << "\nAccessLog "
        << (root_ / "log/access_log").string() << "\nPageLog " << (root_ / "log/page_log").string()
        << "\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\nUser lp\nGroup lp\nSystemGroup root\n";
    // cups-pdf reads the settings of a queue from a file named for it.
    conf_ = "/etc/cups/cups-pdf-" + queue_ + ".conf";
    std::ofstream(conf_) << "Out " << out().string() << "\nAnonDirName " << out().string() << "\nLabel 0\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", (root_ / "etc/cupsd.conf").c_str(), "-s",
              (root_ / "etc/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 100 && !fs::exists(sock_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string add =
        "lpadmin -h " + sock_ + " -p " + queue_ + " -E -v cups-pdf:/" + queue_ + " -P " + kppd + " 2>/dev/null";
    if (!fs::exists(sock_) || std::system(add.c_str()) != 0) {
      why_ = "cupsd did not start";
      return;
    }
    setenv("CUPS_SERVER", sock_.c_str(), 1);
    cupsSetServer(sock_.c_str());
    ok_ = true;
  }
  ~CupsServer() {
    if (ok_) {
      unsetenv("CUPS_SERVER");
      cupsSetServer(nullptr);  // back to the default server, read afresh on next use
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!conf_.empty()) std::filesystem::remove(conf_, ec);
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  const std::string& queue() const { return queue_; }
  // Where cups-pdf writes the jobs' PDF files.
  std::filesystem::path out() const { return root_ / "out"; }
  // The first PDF file cups-pdf has finished within `seconds`, or an empty path.
  std::filesystem::path waitpdf(int seconds) const {
    for (int i = 0; i < seconds * 10; ++i) {
      for (const auto& e : std::filesystem::directory_iterator(out()))
        if (e.path().extension() == ".pdf" && jobsdone()) return e.path();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
  }

 private:
  static constexpr const char* kppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
  bool jobsdone() const {
    std::string cmd = "lpstat -h " + sock_ + " -o " + queue_ + " 2>/dev/null | grep -q .";
    return std::system(cmd.c_str()) != 0;
  }
  bool ok_ = false;
  pid_t pid_ = -1;
  std::string why_, queue_, sock_, conf_;
  std::filesystem::path root_;
};

}  // namespace kaldotest
