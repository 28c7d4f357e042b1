#include "catalog/catalog_query.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>

#include "disk/directory_decoder.h"
#include "text/latin1_text.h"
#include "text/name_pattern.h"
#include "text/text_encoding.h"

namespace velmarine::catalog {

namespace {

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
    // The folded names are read from their index, a third of the table's
    // bytes; only the names found are read from the table.
    sql += " WHERE id IN (SELECT id FROM names INDEXED BY names_by_" + shown + " WHERE instr(" + key + ", ?1) > 0)";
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

// The matching entries of a search, ordered by path and slot. A disk's
// path is kept once however many of its entries match.
struct MatchedDisk {
  std::int64_t Id = 0;
  std::string Path;
  std::string Archive;
  FileIdentity Identity;
};
struct MatchedEntry {
  std::uint32_t Disk;  // in Matches::Disks
  std::uint32_t Name;  // in Matches::Names
  std::uint16_t Slot;
  std::uint16_t Blocks;
  std::uint8_t Type;
};
struct Matches {
  std::vector<Name> Names;
  std::vector<MatchedDisk> Disks;
  std::vector<MatchedEntry> Entries;
};

// Whether entries of each type byte pass the query's type filter.
std::array<bool, 256> TypesWanted(const SearchQuery& query) {
  std::array<bool, 256> wanted{};
  for (std::size_t type = 0; type < wanted.size(); ++type) {
    EntryRecord record;
    record.TypeByte = static_cast<std::uint8_t>(type);
    wanted[type] = !query.Type || FileTypeOf(DecodeEntryRecord(record).TypeColumn) == query.Type;
  }
  return wanted;
}

Result<Matches> MatchInSnapshot(Catalog& catalog, const SearchQuery& query) {
  const auto failed = [&] { return Result<Matches>::Failure(DescribeDatabaseError(catalog.Db(), catalog.Path())); };
  Result<std::vector<Name>> names = MatchingNames(catalog, query);
  if (!names) return Result<Matches>::Failure(names.Error);
  Matches matches;
  matches.Names = std::move(*names);
  // The name index holds each entry's type and blocks: the entries' own rows
  // are not read.
  Statement entries(catalog.Db(), "SELECT disk_id, slot, type, blocks FROM entries WHERE name_id = ?1");
  const std::array<bool, 256> wanted = TypesWanted(query);
  std::unordered_map<std::int64_t, std::uint32_t> diskAt;
  for (std::size_t n = 0; n < matches.Names.size(); ++n) {
    entries.Bind(1, matches.Names[n].Id);
    while (entries.Step()) {
      const auto type = static_cast<std::uint8_t>(entries.Integer(2));
      if (!wanted[type]) continue;
      const std::int64_t diskId = entries.Integer(0);
      const auto [at, added] = diskAt.try_emplace(diskId, static_cast<std::uint32_t>(matches.Disks.size()));
      if (added) matches.Disks.push_back({diskId, {}, {}, {}});
      matches.Entries.push_back({at->second, static_cast<std::uint32_t>(n),
                                 static_cast<std::uint16_t>(entries.Integer(1)),
                                 static_cast<std::uint16_t>(entries.Integer(3)), type});
    }
    if (entries.Failed()) return failed();
    entries.Reset();
  }
  // Each disk's row once, in the order of the table.
  std::vector<std::uint32_t> byId(matches.Disks.size());
  for (std::uint32_t i = 0; i < byId.size(); ++i) byId[i] = i;
  std::sort(byId.begin(), byId.end(),
            [&](std::uint32_t a, std::uint32_t b) { return matches.Disks[a].Id < matches.Disks[b].Id; });
  Statement disks(catalog.Db(), "SELECT path, archive, holder_size, mtime_ns, inode FROM disks WHERE id = ?1");
  for (const std::uint32_t i : byId) {
    MatchedDisk& disk = matches.Disks[i];
    disks.Bind(1, disk.Id);
    if (disks.Step()) {
      disk.Path = disks.Text(0);
      disk.Archive = disks.Text(1);
      disk.Identity = {disks.Integer(2), disks.Integer(3), static_cast<std::uint64_t>(disks.Integer(4))};
    }
    if (disks.Failed()) return failed();
    // An entry of a disk the table does not hold: a damaged page lost it.
    if (disk.Path.empty())
      return Result<Matches>::Failure(catalog.Path() + " is damaged (entries of disk " + std::to_string(disk.Id) +
                                      ", which is not there); it is left as it is");
    disks.Reset();
  }
  // Disks by path, then entries by their disk's place and slot.
  std::vector<std::uint32_t> byPath = std::move(byId);
  std::sort(byPath.begin(), byPath.end(),
            [&](std::uint32_t a, std::uint32_t b) { return matches.Disks[a].Path < matches.Disks[b].Path; });
  std::vector<std::uint32_t> place(byPath.size());
  for (std::uint32_t i = 0; i < byPath.size(); ++i) place[byPath[i]] = i;
  std::sort(matches.Entries.begin(), matches.Entries.end(), [&](const MatchedEntry& a, const MatchedEntry& b) {
    return place[a.Disk] != place[b.Disk] ? place[a.Disk] < place[b.Disk] : a.Slot < b.Slot;
  });
  return matches;
}

// The names, entries and disks are read from one snapshot of the
// catalogue, whatever an update commits meanwhile.
Result<Matches> Match(Catalog& catalog, const SearchQuery& query) {
  if (Status s = catalog.Db().Execute("SAVEPOINT search"); !s)
    return Result<Matches>::Failure(DescribeDatabaseError(catalog.Db(), catalog.Path()));
  Result<Matches> matches = MatchInSnapshot(catalog, query);
  (void)catalog.Db().Execute("RELEASE search");
  return matches;
}

// Hands the entries [begin, end) of matches to visit, each disk checked
// against its file when its first entry is visited.
void VisitMatches(const Matches& matches, std::size_t begin, std::size_t end,
                  const std::function<bool(const SearchHit&)>& visit) {
  StateChecker states;
  SearchHit hit;
  std::optional<std::uint32_t> disk;
  for (std::size_t i = begin; i < end; ++i) {
    const MatchedEntry& entry = matches.Entries[i];
    if (disk != entry.Disk) {
      disk = entry.Disk;
      const MatchedDisk& matched = matches.Disks[entry.Disk];
      hit.Path = matched.Path;
      hit.State = states.StateOf(matched.Path, matched.Archive, matched.Identity);
    }
    hit.Slot = entry.Slot;
    hit.Record.TypeByte = entry.Type;
    hit.Record.NameBytes = matches.Names[entry.Name].Raw;
    hit.Record.Blocks = entry.Blocks;
    if (!visit(hit)) return;
  }
}

}  // namespace

Status VisitSearch(Catalog& catalog, const SearchQuery& query, const std::function<bool(const SearchHit&)>& visit,
                   std::size_t* total) {
  const Result<Matches> matches = Match(catalog, query);
  if (!matches) return Status::Failure(matches.Error);
  if (total != nullptr) *total = matches->Entries.size();
  VisitMatches(*matches, 0, matches->Entries.size(), visit);
  return {};
}

Result<std::vector<SearchHit>> Search(Catalog& catalog, const SearchQuery& query, const SearchRange& range) {
  const Result<Matches> matches = Match(catalog, query);
  if (!matches) return Result<std::vector<SearchHit>>::Failure(matches.Error);
  const std::size_t count = matches->Entries.size();
  const std::size_t begin = std::min(range.Offset, count);
  const std::size_t end = range.Limit == 0 ? count : begin + std::min(range.Limit, count - begin);
  std::vector<SearchHit> hits;
  hits.reserve(end - begin);
  VisitMatches(*matches, begin, end, [&](const SearchHit& hit) {
    hits.push_back(hit);
    return true;
  });
  return hits;
}

Result<std::vector<SearchHit>> Search(Catalog& catalog, const SearchQuery& query) {
  return Search(catalog, query, SearchRange{});
}

Result<SearchPage> SearchFirst(Catalog& catalog, const SearchQuery& query, std::size_t limit, std::int64_t countLimit) {
  SearchPage page;
  std::size_t total = 0;
  const Status searched = VisitSearch(
      catalog, query,
      [&](const SearchHit& hit) {
        if (page.Hits.size() >= limit) return false;
        page.Hits.push_back(hit);
        return true;
      },
      &total);
  if (!searched) return Result<SearchPage>::Failure(searched.Error);
  page.Total = static_cast<std::int64_t>(total);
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
  // The first failure, described before another statement clears it.
  std::string failure;
  const auto count = [&](const char* sql, std::int64_t& into) {
    const Result<std::int64_t> n = db.QueryInteger(sql);
    if (n) into = *n;
    if (!n) failure = DescribeDatabaseError(db, catalog.Path());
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
  if (ok && formats.Failed()) failure = DescribeDatabaseError(db, catalog.Path());
  if (!failure.empty()) return Result<CatalogStats>::Failure(failure);
  for (const std::string& file : {catalog.Path(), catalog.Path() + "-wal"}) {
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0) stats.FileBytes += info.st_size;
  }
  return stats;
}

}  // namespace velmarine::catalog
