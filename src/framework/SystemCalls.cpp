#include "framework/SystemCalls.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace merivo {

namespace {

uint32_t SystemTickCount() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const uint64_t msecs =
      static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(msecs);
}

std::function<uint32_t()>& TickSource() {
  static std::function<uint32_t()> source;
  return source;
}

}  // namespace

std::string GetTempPath() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = env && *env ? env : "/tmp";
  if (folder.back() != PathDelim)
    folder += PathDelim;
  return folder;
}

uint32_t GetTickCount() {
  const auto& source = TickSource();
  return source ? source() : SystemTickCount();
}

void SetTickCountSource(std::function<uint32_t()> source) {
  TickSource() = std::move(source);
}

void Sleep(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool FileExists(const std::string& fileName) {
  struct stat info {};
  return !fileName.empty() && ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool CopyFile(const std::string& source, const std::string& dest, bool failIfExists) {
  namespace fs = std::filesystem;
  std::error_code error;
  const auto options = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
  return fs::is_regular_file(source, error) && fs::copy_file(source, dest, options, error);
}

bool DeleteFile(const std::string& fileName) {
  struct stat info {};
  return ::lstat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) &&
         ::unlink(fileName.c_str()) == 0;
}

std::string ExtractFilePath(const std::string& fileName) {
  const size_t delim = fileName.rfind(PathDelim);
  return delim == std::string::npos ? std::string() : fileName.substr(0, delim + 1);
}

std::string ExtractFileName(const std::string& fileName) {
  const size_t delim = fileName.rfind(PathDelim);
  return delim == std::string::npos ? fileName : fileName.substr(delim + 1);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
  const size_t last = fileName.find_last_of(std::string(".") + PathDelim);
  if (last == std::string::npos || fileName[last] != '.')
    return fileName + extension;
  return fileName.substr(0, last) + extension;
}

}  // namespace merivo
