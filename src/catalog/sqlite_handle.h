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

  // Opens an existing file (create = false) or creates it; never replaces one.
  static Result<Connection> Open(const std::string& path, bool create);

  // Runs statements without results; the failure names what was being done.
  Status Execute(std::string_view sql);
  // The first column of the first row of a query returning one integer.
  Result<std::int64_t> QueryInteger(std::string_view sql);

  std::string LastError() const;
  int LastErrorCode() const;
  sqlite3* Raw() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// A prepared statement, reset for the next use after each run.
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
