#include <string>
#include <vector>

#include <merivo/cli/Packages.h>

// merivo-packages FILE...: the design-time loader behind `merivo packages`.
int main(int argc, char** argv) {
  return merivo::cli::RunPackages(std::vector<std::string>(argv + 1, argv + argc));
}
