// The log on disk, in a child process each (the crash handlers stay out of the test program): an
// uncaught exception leaves a report naming it with the newest log lines, and a run that logs
// without end stops its file at the size limit with a line saying so.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/misc/log.h"
#include "platform/misc/log_file.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "log-file-test-XXXXXX").string();
    path = mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

// Runs body in a child with the log file opened in dir; returns the child's wait status.
template <class F>
int inChild(const fs::path& dir, F body) {
  pid_t pid = fork();
  if (pid == 0) {
    pf::Log::setEcho(false);
    pf::LogFile::open(dir.string(), "parking 9.9.9");
    body();
    pf::LogFile::close();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(LogFile, AnUncaughtExceptionLeavesAReportWithTheNewestLines) {
  TempDir dir;
  int status = inChild(dir.path, [] {
    for (int i = 0; i < 500; ++i) pf::Log::info("step " + std::to_string(i));
    pf::Log::warning("about to fail");
    // Thrown on a thread of its own: the test framework would catch it on this one.
    std::thread([] { throw std::runtime_error("the gearbox jammed"); }).join();
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGABRT);
  fs::path report;
  int reports = 0;
  for (auto& e : fs::directory_iterator(dir.path))
    if (e.path().filename().string().rfind("crash-", 0) == 0) report = e.path(), ++reports;
  ASSERT_EQ(reports, 1) << "the abort after the exception writes no second report";
  std::string text = readAll(report);
  EXPECT_NE(text.find("What: uncaught exception: the gearbox jammed"), std::string::npos) << text;
  EXPECT_NE(text.find("Version: parking 9.9.9"), std::string::npos);
  EXPECT_NE(text.find("The last 200 log lines:"), std::string::npos);
  EXPECT_NE(text.find("warning: about to fail"), std::string::npos);
  EXPECT_NE(text.find("step 499"), std::string::npos);
  EXPECT_NE(text.find("step 301"), std::string::npos);
  EXPECT_EQ(text.find("step 300\n"), std::string::npos) << "only the last 200 lines";
  // The log file has every line.
  std::string log = readAll(dir.path / "parking.log");
  EXPECT_NE(log.find("step 0\n"), std::string::npos);
}

TEST(LogFile, ALogWithoutEndStopsAtTheSizeLimit) {
  TempDir dir;
  int status = inChild(dir.path, [] {
    std::string line(99, 'x');
    for (size_t i = 0; i < pf::LogFile::kMaxBytes / 100 + 1000; ++i) pf::Log::info(line);
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto size = fs::file_size(dir.path / "parking.log");
  EXPECT_LE(size, pf::LogFile::kMaxBytes + 100);
  EXPECT_GT(size, pf::LogFile::kMaxBytes - 200);
  std::string log = readAll(dir.path / "parking.log");
  EXPECT_EQ(log.substr(log.size() - 60), "(the log of this run stops here: it reached its size limit)\n");
}
