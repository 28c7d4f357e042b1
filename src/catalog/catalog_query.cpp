#include "catalog/catalog_query.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "disk/directory_decoder.h"
#include "text/name_pattern.h"
#include "text/text_encoding.h"

namespace velmarine::catalog {

namespace {

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string latin1;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = text_encoding::DecodeUtf8(utf8, pos);
    latin1 += c <= 0xFF ? static_cast<char>(c) : '\x1A';
  }
  return latin1;
}

// The folded text of a pattern before its first wildcard: every name it
// matches begins with it.
std::string LiteralPrefix(const std::string& pattern) {
  const std::size_t wildcard = pattern.find_first_of("*?");
  return text_encoding::ToUpperAscii(pattern.substr(0, wildcard));
}

Hash128 HashFrom(std::span<const std::uint8_t> bytes) {
  Hash128 hash{};
  std::memcpy(hash.data(), bytes.data(), std::min(bytes.size(), hash.size()));
  return hash;
}

struct Name {
  std::int64_t Id;
  std::array<std::uint8_t, 16> Raw;
};

Result<std::vector<Name>> MatchingNames(Catalog& catalog, const SearchQuery& query) {
  const bool lower = query.Charset == CharacterSet::LowerCase;
  const std::string shown = lower ? "lower" : "upper";
  const std::string key = lower ? "key_lower" : "key_upper";
  std::string sql = "SELECT id, raw, " + shown + " FROM names";
  const std::string prefix = query.Contains ? std::string() : LiteralPrefix(query.Text);
  if (query.Contains) {
    sql += " WHERE instr(" + key + ", ?1) > 0";
  } else if (!prefix.empty()) {
    // Names beginning with the prefix sort from it up to it followed by the
    // byte 0xFF, which UTF-8 never holds.
    sql += " WHERE " + key + " >= ?1 AND " + key + " < ?2";
  }
  Statement names(catalog.Db(), sql);
  if (!names.Prepared()) return Result<std::vector<Name>>::Failure(DescribeDatabaseError(catalog.Db(), catalog.Path()));
  if (query.Contains) names.Bind(1, text_encoding::ToUpperAscii(query.Text));
  if (!query.Contains && !prefix.empty()) names.Bind(1, prefix).Bind(2, prefix + '\xFF');
  const NamePattern pattern(query.Text);
  std::vector<Name> found;
  while (names.Step()) {
    if (!query.Contains && !pattern.Matches(Utf8ToLatin1(names.Text(2)))) continue;
    Name name{names.Integer(0), {}};
    const std::span<const std::uint8_t> raw = names.Blob(1);
    std::copy_n(raw.begin(), std::min(raw.size(), name.Raw.size()), name.Raw.begin());
    found.push_back(name);
  }
  if (names.Failed()) return Result<std::vector<Name>>::Failure(DescribeDatabaseError(catalog.Db(), catalog.Path()));
  return found;
}

// Checks each disk's file against the catalogue, once a file.
class StateChecker {
 public:
  DiskState StateOf(const std::string& path, const std::string& archive, const FileIdentity& catalogued) {
    const std::string& holder = archive.empty() ? path : archive;
    auto known = identities_.find(holder);
    if (known == identities_.end()) known = identities_.emplace(holder, IdentityOf(holder)).first;
    if (!known->second) return DiskState::Gone;
    return *known->second == catalogued ? DiskState::Current : DiskState::Changed;
  }

 private:
  std::unordered_map<std::string, std::optional<FileIdentity>> identities_;
};

}  // namespace

Result<std::vector<SearchHit>> Search(Catalog& catalog, const SearchQuery& query) {
  Result<std::vector<Name>> names = MatchingNames(catalog, query);
  if (!names) return Result<std::vector<SearchHit>>::Failure(names.Error);
  Statement entries(catalog.Db(),
                    "SELECT d.path, e.slot, e.type, e.blocks, d.archive, d.holder_size, d.mtime_ns, d.inode "
                    "FROM entries e JOIN disks d ON d.id = e.disk_id WHERE e.name_id = ?1");
  std::vector<SearchHit> hits;
  std::vector<FileIdentity> identities;
  std::vector<std::string> archives;
  StateChecker states;
  for (const Name& name : *names) {
    entries.Bind(1, name.Id);
    while (entries.Step()) {
      SearchHit hit;
      hit.Record.TypeByte = static_cast<std::uint8_t>(entries.Integer(2));
      hit.Record.NameBytes = name.Raw;
      hit.Record.Blocks = static_cast<std::uint16_t>(entries.Integer(3));
      if (query.Type && FileTypeOf(DecodeEntryRecord(hit.Record).TypeColumn) != query.Type) continue;
      hit.Path = entries.Text(0);
      hit.Slot = static_cast<int>(entries.Integer(1));
      const std::string archive(entries.Text(4));
      hit.State = states.StateOf(
          hit.Path, archive, {entries.Integer(5), entries.Integer(6), static_cast<std::uint64_t>(entries.Integer(7))});
      hits.push_back(std::move(hit));
    }
    if (entries.Failed())
      return Result<std::vector<SearchHit>>::Failure(DescribeDatabaseError(catalog.Db(), catalog.Path()));
    entries.Reset();
  }
  std::sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) {
    return a.Path != b.Path ? a.Path < b.Path : a.Slot < b.Slot;
  });
  return hits;
}

Result<SearchPage> SearchFirst(Catalog& catalog, const SearchQuery& query, std::size_t limit, std::int64_t countLimit) {
  Result<std::vector<Name>> names = MatchingNames(catalog, query);
  if (!names) return Result<SearchPage>::Failure(names.Error);
  std::sort(names->begin(), names->end(), [](const Name& a, const Name& b) { return a.Raw < b.Raw; });
  Statement entries(catalog.Db(),
                    "SELECT d.path, e.slot, e.type, e.blocks, d.archive, d.holder_size, d.mtime_ns, d.inode "
                    "FROM entries e JOIN disks d ON d.id = e.disk_id WHERE e.name_id = ?1");
  // Without a type to check, the rest is counted from the index alone.
  Statement count(catalog.Db(), "SELECT count(*) FROM (SELECT 1 FROM entries WHERE name_id = ?1 LIMIT ?2)");
  if (!entries.Prepared() || !count.Prepared())
    return Result<SearchPage>::Failure(DescribeDatabaseError(catalog.Db(), catalog.Path()));
  SearchPage page;
  StateChecker states;
  for (const Name& name : *names) {
    if (page.Total > countLimit) break;
    const bool fetching = page.Hits.size() < limit || query.Type;
    if (!fetching) {
      count.Bind(1, name.Id).Bind(2, countLimit - page.Total + 1);
      if (count.Step()) page.Total += count.Integer(0);
      if (count.Failed()) return Result<SearchPage>::Failure(DescribeDatabaseError(catalog.Db(), catalog.Path()));
      count.Reset();
      continue;
    }
    entries.Bind(1, name.Id);
    while (entries.Step() && page.Total <= countLimit) {
      SearchHit hit;
      hit.Record.TypeByte = static_cast<std::uint8_t>(entries.Integer(2));
      hit.Record.NameBytes = name.Raw;
      hit.Record.Blocks = static_cast<std::uint16_t>(entries.Integer(3));
      if (query.Type && FileTypeOf(DecodeEntryRecord(hit.Record).TypeColumn) != query.Type) continue;
      ++page.Total;
      if (page.Hits.size() >= limit) continue;
      hit.Path = entries.Text(0);
      hit.Slot = static_cast<int>(entries.Integer(1));
      const std::string archive(entries.Text(4));
      hit.State = states.StateOf(
          hit.Path, archive, {entries.Integer(5), entries.Integer(6), static_cast<std::uint64_t>(entries.Integer(7))});
      page.Hits.push_back(std::move(hit));
    }
    if (entries.Failed()) return Result<SearchPage>::Failure(DescribeDatabaseError(catalog.Db(), catalog.Path()));
    entries.Reset();
  }
  if (page.Total > countLimit) {
    page.Total = countLimit;
    page.TotalIsLowerBound = true;
  }
  return page;
}

Result<std::vector<DuplicateGroup>> FindDuplicates(Catalog& catalog, DuplicateKey key) {
  const std::string sql =
      key == DuplicateKey::Content
          ? "SELECT content_hash, content_hash, path FROM disks WHERE content_hash IN (SELECT content_hash FROM disks "
            "WHERE content_hash IS NOT NULL GROUP BY content_hash HAVING count(*) > 1) ORDER BY content_hash, path"
          : "SELECT directory_hash, content_hash, path FROM disks WHERE directory_hash IN (SELECT directory_hash FROM "
            "disks GROUP BY directory_hash HAVING count(DISTINCT content_hash) > 1) ORDER BY directory_hash, path";
  Statement rows(catalog.Db(), sql);
  std::vector<DuplicateGroup> groups;
  while (rows.Step()) {
    const Hash128 group = HashFrom(rows.Blob(0));
    if (groups.empty() || groups.back().Key != group) groups.push_back({group, {}});
    DuplicateDisk disk{std::string(rows.Text(2)), std::nullopt};
    if (!rows.IsNull(1)) disk.Content = HashFrom(rows.Blob(1));
    groups.back().Disks.push_back(std::move(disk));
  }
  if (!rows.Prepared() || rows.Failed())
    return Result<std::vector<DuplicateGroup>>::Failure(DescribeDatabaseError(catalog.Db(), catalog.Path()));
  std::stable_sort(groups.begin(), groups.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
    if (a.Disks.size() != b.Disks.size()) return a.Disks.size() > b.Disks.size();
    return a.Disks.front().Path < b.Disks.front().Path;
  });
  return groups;
}

Result<CatalogStats> StatsOf(Catalog& catalog) {
  Connection& db = catalog.Db();
  CatalogStats stats;
  const auto count = [&](const char* sql, std::int64_t& into) {
    const Result<std::int64_t> n = db.QueryInteger(sql);
    if (n) into = *n;
    return n.Ok();
  };
  bool ok = count("SELECT count(*) FROM disks", stats.Disks) && count("SELECT count(*) FROM entries", stats.Entries) &&
            count("SELECT count(*) FROM names", stats.Names) &&
            count("SELECT count(*) FROM (SELECT 1 FROM disks WHERE content_hash IS NOT NULL GROUP BY content_hash "
                  "HAVING count(*) > 1)",
                  stats.ContentGroups) &&
            count("SELECT count(*) FROM (SELECT 1 FROM disks GROUP BY directory_hash HAVING count(DISTINCT "
                  "content_hash) > 1)",
                  stats.DirectoryGroups);
  Statement formats(db, "SELECT format, count(*) FROM disks GROUP BY format ORDER BY count(*) DESC, format");
  while (ok && formats.Step()) stats.Formats.emplace_back(std::string(formats.Text(0)), formats.Integer(1));
  if (!ok || formats.Failed()) return Result<CatalogStats>::Failure(DescribeDatabaseError(db, catalog.Path()));
  for (const std::string& file : {catalog.Path(), catalog.Path() + "-wal"}) {
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) stats.FileBytes += info.st_size;
  }
  return stats;
}

}  // namespace velmarine::catalog
