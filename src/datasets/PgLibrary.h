#pragma once

#include <libpq-fe.h>

namespace merivo {

// libpq, loaded when PostgreSQL is first needed: a process that never connects to
// PostgreSQL never loads it, nor the twenty libraries it brings along, which would take
// most of a small report's start-up. The functions under their own names.
struct TLibpq {
  decltype(&::PQcancel) PQcancel;
  decltype(&::PQclear) PQclear;
  decltype(&::PQconnectdb) PQconnectdb;
  decltype(&::PQconsumeInput) PQconsumeInput;
  decltype(&::PQdescribePrepared) PQdescribePrepared;
  decltype(&::PQerrorMessage) PQerrorMessage;
  decltype(&::PQexec) PQexec;
  decltype(&::PQfinish) PQfinish;
  decltype(&::PQfmod) PQfmod;
  decltype(&::PQfname) PQfname;
  decltype(&::PQfreeCancel) PQfreeCancel;
  decltype(&::PQfreemem) PQfreemem;
  decltype(&::PQftype) PQftype;
  decltype(&::PQgetCancel) PQgetCancel;
  decltype(&::PQgetResult) PQgetResult;
  decltype(&::PQgetisnull) PQgetisnull;
  decltype(&::PQgetlength) PQgetlength;
  decltype(&::PQgetvalue) PQgetvalue;
  decltype(&::PQisBusy) PQisBusy;
  decltype(&::PQnfields) PQnfields;
  decltype(&::PQparameterStatus) PQparameterStatus;
  decltype(&::PQprepare) PQprepare;
  decltype(&::PQresultErrorField) PQresultErrorField;
  decltype(&::PQresultStatus) PQresultStatus;
  decltype(&::PQsendQueryPrepared) PQsendQueryPrepared;
  decltype(&::PQsetNoticeReceiver) PQsetNoticeReceiver;
  decltype(&::PQsetSingleRowMode) PQsetSingleRowMode;
  decltype(&::PQsocket) PQsocket;
  decltype(&::PQstatus) PQstatus;
  decltype(&::PQtransactionStatus) PQtransactionStatus;
  decltype(&::PQunescapeBytea) PQunescapeBytea;
};

// The library, loaded on the first call (from any thread); Exception naming it and the
// package that holds it when it cannot be loaded.
const TLibpq& Libpq();

}  // namespace merivo
