#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "io/status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace velmarine::catalog {

// One open SQLite connection, closed with the object.
class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;

  // How a file is opened: to read and write it (Create makes it when it is
  // not there; never replaces one), to read it only (as `sqlite3 -readonly`
  // does: SQLite still keeps its shared-memory file beside it), or as
  // immutable: read only, without any file beside it and without locks, for
  // a file nothing writes (read-only media).
  enum class Mode { ReadWrite, Create, ReadOnly, Immutable };
  static io::Result<Connection> Open(const std::string& path, Mode mode);

  // Runs statements without results; the failure names what was being done.
  io::Status Execute(std::string_view sql);
  // The first column of the first row of a query returning one integer.
  io::Result<std::int64_t> QueryInteger(std::string_view sql);
  // The same for a query returning one text (NULL reads as "").
  io::Result<std::string> QueryText(std::string_view sql);

  std::string LastError() const;
  int LastErrorCode() const;
  sqlite3* Raw() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// A prepared statement, reset for the next use after each run. A statement
// that could not be prepared (a table missing) is not Prepared(), each Step
// and Run on it fails, and the connection's error says why.
class Statement {
 public:
  Statement(Connection& connection, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Prepared() const { return stmt_ != nullptr; }

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view text);
  Statement& BindBlob(int index, std::span<const std::uint8_t> bytes);
  Statement& BindNull(int index);

  // Steps once: true when a row is there to read. A failure ends the rows
  // and is kept in Failed()/the connection's error.
  bool Step();
  // Runs a statement that returns no rows; false on a failure.
  bool Run();
  void Reset();

  std::int64_t Integer(int column) const;
  std::string_view Text(int column) const;
  std::span<const std::uint8_t> Blob(int column) const;
  bool IsNull(int column) const;
  bool Failed() const { return failed_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

}  // namespace velmarine::catalog
