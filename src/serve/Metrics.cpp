/*
 * Keeps running totals of answered requests and writes them out as text for a metrics scraper.
 * Count adds one request to the per-status counters and the duration histogram; Text prints these
 * totals together with the gauges its caller passes in. Both hold the same mutex throughout, so a
 * text never shows a request counted in one total and not yet in another.
 */
#include <merivo/serve/Metrics.h>

#include <cstdio>

namespace merivo::serve {

namespace {

std::string Number(double value) {
  char text[64];
  // %g keeps six significant digits: 0.005 stays "0.005", while a sum of 1234567.8 is written
  // 1.23457e+06.
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string Header(const std::string& name, const std::string& type, const std::string& help) {
  return "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

void TMetrics::Count(int status, const std::string& format, double seconds) {
  std::lock_guard lock(FMutex);
  // A pair seen for the first time starts at zero.
  ++FRequests[{status, format}];
  // Buckets are cumulative: 0.03 s raises the 0.05 bucket and each larger one, nine of the twelve.
  for (size_t i = 0; i < kBounds.size(); ++i)
    FBuckets[i] += seconds <= kBounds[i];
  ++FCount;
  FSum += seconds;
}

std::string TMetrics::Text(int reportsBusy, int officeBusy, int officeRestarts,
                           bool officeReady) const {
  std::lock_guard lock(FMutex);
  std::string text = Header("merivo_requests_total", "counter", "Requests answered.");
  for (const auto& [key, count] : FRequests) {
    text += "merivo_requests_total{status=\"" + std::to_string(key.first) + "\",format=\"" +
            key.second + "\"} " + std::to_string(count) + "\n";
  }
  text += Header("merivo_request_seconds", "histogram", "Time from a request to its answer.");
  for (size_t i = 0; i < kBounds.size(); ++i) {
    text += "merivo_request_seconds_bucket{le=\"" + Number(kBounds[i]) + "\"} " +
            std::to_string(FBuckets[i]) + "\n";
  }
  // Requests slower than the last bound, 30 s, show up only here, so this must equal the count
  // below.
  text += "merivo_request_seconds_bucket{le=\"+Inf\"} " + std::to_string(FCount) + "\n";
  text += "merivo_request_seconds_sum " + Number(FSum) + "\n";
  text += "merivo_request_seconds_count " + std::to_string(FCount) + "\n";
  text += Header("merivo_workers_busy", "gauge", "Reports being made now.") +
          "merivo_workers_busy " + std::to_string(reportsBusy) + "\n";
  text += Header("merivo_office_workers_busy", "gauge", "LibreOffice processes converting now.") +
          "merivo_office_workers_busy " + std::to_string(officeBusy) + "\n";
  text += Header("merivo_office_restarts_total", "counter",
                 "LibreOffice processes replaced because they died or passed their time limit.") +
          "merivo_office_restarts_total " + std::to_string(officeRestarts) + "\n";
  text += Header("merivo_office_ready", "gauge", "1 once the LibreOffice processes answer.") +
          "merivo_office_ready " + std::to_string(officeReady ? 1 : 0) + "\n";
  return text;
}

}  // namespace merivo::serve
