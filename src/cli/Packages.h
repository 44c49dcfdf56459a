#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace merivo::cli {

// A design-time package loaded into this process: the library stays loaded and its
// components registered while the object lives.
class TDesignPackage {
 public:
  // Loads the library, checks that it is a package marked for design time only and
  // calls its Register. Exception naming the file when the library cannot be loaded,
  // is not such a package, or its Register fails; the library is then unloaded again.
  explicit TDesignPackage(const std::string& fileName);
  // Takes the classes the package registered off the palette and unloads it.
  // Components of those classes must have been destroyed before.
  ~TDesignPackage();
  TDesignPackage(const TDesignPackage&) = delete;
  TDesignPackage& operator=(const TDesignPackage&) = delete;

  const std::string& FileName() const { return FFileName; }
  const std::string& Name() const { return FName; }
  const std::vector<std::string>& Requires() const { return FRequires; }
  // The classes its Register put on the palette, in registration order.
  const std::vector<std::string>& Classes() const { return FClasses; }

 private:
  void Unload();

  std::string FFileName;
  void* FHandle = nullptr;
  std::string FName;
  std::vector<std::string> FRequires;
  std::vector<std::string> FClasses;
};

// `merivo packages FILE...`: loads each package in turn, prints the palette pages with
// their classes and, for each class the package registered, its palette bitmap (the
// resource named like the class in upper case), then unloads it. Exception at the
// first file that cannot be loaded as a design-time package.
void ShowPackages(const std::vector<std::string>& fileNames, std::ostream& out);

// The command itself: ShowPackages on standard output; a failure goes to standard error
// and gives exit status 1.
int RunPackages(const std::vector<std::string>& fileNames);

}  // namespace merivo::cli
