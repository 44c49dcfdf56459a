#include <merivo/datasets/PgLibrary.h>

#include <dlfcn.h>

#include <string>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

constexpr const char* kLibrary = "libpq.so.5";

[[noreturn]] void Unavailable(const std::string& why) {
  throw Exception("PostgreSQL connections need " + std::string(kLibrary) +
                  " (Debian package libpq5), which cannot be loaded: " + why);
}

template <class F>
void Bind(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  if (!function)
    Unavailable(std::string("it has no ") + name);
}

TLibpq Load() {
  // Never closed: the functions are used until the process ends.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = dlerror();
    Unavailable(error ? error : "unknown error");
  }
  TLibpq api;
  Bind(library, "PQcancel", api.PQcancel);
  Bind(library, "PQclear", api.PQclear);
  Bind(library, "PQconnectdb", api.PQconnectdb);
  Bind(library, "PQconsumeInput", api.PQconsumeInput);
  Bind(library, "PQdescribePrepared", api.PQdescribePrepared);
  Bind(library, "PQerrorMessage", api.PQerrorMessage);
  Bind(library, "PQexec", api.PQexec);
  Bind(library, "PQfinish", api.PQfinish);
  Bind(library, "PQfmod", api.PQfmod);
  Bind(library, "PQfname", api.PQfname);
  Bind(library, "PQfreeCancel", api.PQfreeCancel);
  Bind(library, "PQfreemem", api.PQfreemem);
  Bind(library, "PQftype", api.PQftype);
  Bind(library, "PQgetCancel", api.PQgetCancel);
  Bind(library, "PQgetResult", api.PQgetResult);
  Bind(library, "PQgetisnull", api.PQgetisnull);
  Bind(library, "PQgetlength", api.PQgetlength);
  Bind(library, "PQgetvalue", api.PQgetvalue);
  Bind(library, "PQisBusy", api.PQisBusy);
  Bind(library, "PQnfields", api.PQnfields);
  Bind(library, "PQparameterStatus", api.PQparameterStatus);
  Bind(library, "PQprepare", api.PQprepare);
  Bind(library, "PQresultErrorField", api.PQresultErrorField);
  Bind(library, "PQresultStatus", api.PQresultStatus);
  Bind(library, "PQsendQueryPrepared", api.PQsendQueryPrepared);
  Bind(library, "PQsetNoticeReceiver", api.PQsetNoticeReceiver);
  Bind(library, "PQsetSingleRowMode", api.PQsetSingleRowMode);
  Bind(library, "PQsocket", api.PQsocket);
  Bind(library, "PQstatus", api.PQstatus);
  Bind(library, "PQtransactionStatus", api.PQtransactionStatus);
  Bind(library, "PQunescapeBytea", api.PQunescapeBytea);
  return api;
}

}  // namespace

const TLibpq& Libpq() {
  static const TLibpq api = Load();
  return api;
}

}  // namespace merivo
