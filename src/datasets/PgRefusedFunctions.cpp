#include <merivo/datasets/PgRefusedFunctions.h>

#include <string_view>

#include <merivo/framework/SysUtils.h>

namespace merivo {

namespace {

constexpr std::string_view kFunctions[] = {
    // Large objects: the built-in functions and those of the lo extension.
    "lo_close", "lo_creat", "lo_create", "lo_export", "lo_from_bytea", "lo_get", "lo_import",
    "lo_lseek", "lo_lseek64", "lo_open", "lo_put", "lo_tell", "lo_tell64", "lo_truncate",
    "lo_truncate64", "lo_unlink", "loread", "lowrite", "lo_manage", "lo_oid",
    // The server's files.
    "pg_stat_file",
    // Replication slots.
    "pg_create_physical_replication_slot", "pg_create_logical_replication_slot",
    "pg_drop_replication_slot", "pg_copy_physical_replication_slot",
    "pg_copy_logical_replication_slot", "pg_replication_slot_advance",
    // The server and other sessions.
    "pg_import_system_collations", "pg_switch_wal", "pg_reload_conf", "pg_promote",
    "pg_terminate_backend", "pg_cancel_backend", "pg_notify", "pg_logical_emit_message",
    "pg_create_restore_point", "pg_backup_start", "pg_backup_stop", "pg_wal_replay_pause",
    "pg_wal_replay_resume", "pg_log_backend_memory_contexts",
    // Settings: standard_conforming_strings and statement_timeout stay as the session set them.
    "set_config",
    // A query given as text.
    "query_to_xml", "query_to_xml_and_xmlschema", "query_to_xmlschema", "ts_stat", "ts_rewrite"};

// Families of functions, by how their names begin (pg_read_file_old and the like too).
constexpr std::string_view kFamilies[] = {"pg_read_file",     "pg_read_binary_file",
                                          "pg_ls_",           "pg_rotate_logfile",
                                          "pg_stat_reset",    "dblink",
                                          "pg_advisory_",     "pg_try_advisory_",
                                          "pg_logical_slot_", "pg_replication_origin_"};

}  // namespace

std::string PgRefusedFunction(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string lower = LowerCase(name);
    for (std::string_view function : kFunctions) {
      if (lower == function)
        return name;
    }
    for (std::string_view family : kFamilies) {
      if (lower.starts_with(family))
        return name;
    }
  }
  return "";
}

}  // namespace merivo
