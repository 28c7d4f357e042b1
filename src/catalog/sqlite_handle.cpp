#include "catalog/sqlite_handle.h"

#include <sqlite3.h>

#include <utility>

namespace velmarine::catalog {

using io::Result;
using io::Status;

Connection::~Connection() {
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

namespace {

// The file as an SQLite URI: "file:" and the path, with the characters a URI
// gives a meaning escaped.
std::string FileUri(const std::string& path, const char* parameters) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      uri += '%';
      uri += kDigits[static_cast<unsigned char>(c) >> 4];
      uri += kDigits[static_cast<unsigned char>(c) & 15];
    } else {
      uri += c;
    }
  }
  return uri + parameters;
}

}  // namespace

Result<Connection> Connection::Open(const std::string& path, Mode mode) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
  std::string name = FileUri(path, "");
  switch (mode) {
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Mode::Immutable:
      flags |= SQLITE_OPEN_READONLY;
      name = FileUri(path, "?immutable=1");
      break;
  }
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  Connection connection(db);
  if (rc != SQLITE_OK) return Result<Connection>::Failure(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  sqlite3_extended_result_codes(db, 1);
  // A search while an update commits waits for it instead of failing.
  sqlite3_busy_timeout(db, 10000);
  return connection;
}

Status Connection::Execute(std::string_view sql) {
  char* message = nullptr;
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return {};
  std::string why = message != nullptr ? message : LastError();
  sqlite3_free(message);
  return Status::Failure(why);
}

Result<std::int64_t> Connection::QueryInteger(std::string_view sql) {
  Statement statement(*this, sql);
  if (!statement.Prepared()) return Result<std::int64_t>::Failure(LastError());
  if (!statement.Step()) return Result<std::int64_t>::Failure(statement.Failed() ? LastError() : "no row");
  return statement.Integer(0);
}

Result<std::string> Connection::QueryText(std::string_view sql) {
  Statement statement(*this, sql);
  if (!statement.Prepared()) return Result<std::string>::Failure(LastError());
  if (!statement.Step()) return Result<std::string>::Failure(statement.Failed() ? LastError() : "no row");
  return std::string(statement.Text(0));
}

std::string Connection::LastError() const { return db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory"; }

int Connection::LastErrorCode() const { return db_ != nullptr ? sqlite3_errcode(db_) : SQLITE_NOMEM; }

Statement::Statement(Connection& connection, std::string_view sql) {
  if (sqlite3_prepare_v3(connection.Raw(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    failed_ = true;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindBlob(int index, std::span<const std::uint8_t> bytes) {
  sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

bool Statement::Step() {
  if (stmt_ == nullptr) {
    failed_ = true;
    return false;
  }
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}

bool Statement::Run() {
  failed_ = false;
  Step();
  const bool ok = !failed_ && stmt_ != nullptr;
  Reset();
  return ok;
}

void Statement::Reset() {
  if (stmt_ == nullptr) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::Integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string_view Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return text == nullptr ? std::string_view()
                         : std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::span<const std::uint8_t> Statement::Blob(int column) const {
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
  return {bytes, bytes == nullptr ? 0 : static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

}  // namespace velmarine::catalog
