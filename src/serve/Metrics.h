#pragma once

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace merivo::serve {

// What the service counts, for GET /metrics in Prometheus's text format.
class TMetrics {
 public:
  // A request answered with status, for a document in format (empty when the request
  // asked for none), that took seconds.
  void Count(int status, const std::string& format, double seconds);
  // The text of every metric; the gauges are read as it is made.
  std::string Text(int reportsBusy, int officeBusy, int officeRestarts, bool officeReady) const;

 private:
  static constexpr std::array<double, 12> kBounds = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25,
                                                     0.5,   1,    2.5,   5,    10,  30};
  mutable std::mutex FMutex;
  std::map<std::pair<int, std::string>, long long> FRequests;
  std::array<long long, kBounds.size()> FBuckets{};
  long long FCount = 0;
  double FSum = 0;
};

}  // namespace merivo::serve
