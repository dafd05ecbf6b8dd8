// The 8.3 names given in one host folder, held compactly: each entry's record found by its
// host name and by its 8.3 name. The records lie in one array, the host names end to end in
// one string, and two open-addressed tables of record numbers find them, so that a folder of
// a hundred thousand entries takes a few allocations rather than a few hundred thousand, and
// a look-up reads a slot and a record rather than a chain of nodes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An 8.3 name held in place. Sixteen characters hold any name a folder gives: a generated
// ~N has at most ten digits.
class ShortName {
 public:
  static constexpr size_t Capacity = 16;
  ShortName() = default;
  // The name, cut to Capacity.
  explicit ShortName(std::string_view name);
  std::string_view View() const { return {chars_.data(), size_}; }

 private:
  std::array<char, Capacity> chars_{};
  uint8_t size_ = 0;
};

class NameTable {
 public:
  // No record.
  static constexpr uint32_t None = UINT32_MAX;

  size_t Size() const { return records_.size(); }
  std::string_view HostName(uint32_t record) const;
  std::string_view DosName(uint32_t record) const { return records_[record].dosName.View(); }
  // The listing that last saw the entry.
  void MarkSeen(uint32_t record, uint64_t listing) { records_[record].seenIn = listing; }

  // The record of the entry of that host name, or of that 8.3 name; None when there is none.
  uint32_t FindHost(std::string_view hostName) const;
  uint32_t FindDos(std::string_view dosName) const;

  // Room for more entries, whose host names take hostBytes, so that adding them moves nothing.
  void Reserve(size_t more, size_t hostBytes);
  // An entry whose host name the table does not hold yet, under an 8.3 name when no entry
  // has it: false, and nothing added, when one has.
  bool AddIfFree(std::string_view hostName, std::string_view dosName, uint64_t seenIn);
  // Keeps only the entries that listing saw; the others give their names back. Record
  // numbers change.
  void KeepSeenIn(uint64_t listing);

 private:
  struct Record {
    uint32_t hostAt = 0;  // in hostNames_
    uint32_t hostSize = 0;
    uint64_t seenIn = 0;
    ShortName dosName;
  };
  // A record number with its name's hash, so that most slots are passed over unread, and a
  // table is built anew from its slots alone.
  struct Slot {
    uint32_t record = None;
    uint32_t hash = 0;
  };

  // The slot that holds a record same finds, else the empty slot where the probe ended.
  template <typename Same>
  static size_t Probe(const std::vector<Slot>& slots, uint32_t hash, const Same& same);
  // Slots enough for that many entries, each table built anew when it grows.
  void MakeRoom(size_t entries);

  std::vector<Record> records_;
  std::string hostNames_;
  std::vector<Slot> byHost_;  // a power of two long, at most half full
  std::vector<Slot> byDos_;
};
