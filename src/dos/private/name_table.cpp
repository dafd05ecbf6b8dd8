/*
 * Adding makes room before it probes, since growing rebuilds both tables and would make a slot
 * index found earlier meaningless. Dropping entries packs the records and host names, then
 * rebuilds both tables at their old length. HostName returns a view into the shared string, so it
 * must not be kept across either.
 */
#include "dos/private/name_table.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace {

constexpr size_t FewestSlots = 16;

uint32_t HashOf(std::string_view name) {
  return static_cast<uint32_t>(std::hash<std::string_view>{}(name));
}

}  // namespace

ShortName::ShortName(std::string_view name)
    : size_(static_cast<uint8_t>(std::min(name.size(), Capacity))) {
  name.copy(chars_.data(), size_);
}

std::string_view NameTable::HostName(uint32_t record) const {
  const Record& r = records_[record];
  return std::string_view(hostNames_).substr(r.hostAt, r.hostSize);
}

template <typename Same>
size_t NameTable::Probe(const std::vector<Slot>& slots, uint32_t hash, const Same& same) {
  // The mask serves as a remainder because the length is a power of two: with 16 slots, hash 31
  // starts at 15 and the next step wraps to 0. A failed search ends only at an empty slot, which
  // the half-full limit provides.
  const size_t mask = slots.size() - 1;
  size_t at = hash & mask;
  while (slots[at].record != None && !(slots[at].hash == hash && same(slots[at].record))) {
    at = (at + 1) & mask;
  }
  return at;
}

uint32_t NameTable::FindHost(std::string_view hostName) const {
  // With no slots the mask would wrap to all ones and the probe would read outside the table.
  if (byHost_.empty()) return None;
  return byHost_[Probe(byHost_, HashOf(hostName),
                       [&](uint32_t record) { return HostName(record) == hostName; })]
      .record;
}

uint32_t NameTable::FindDos(std::string_view dosName) const {
  if (byDos_.empty()) return None;
  return byDos_[Probe(byDos_, HashOf(dosName),
                      [&](uint32_t record) { return DosName(record) == dosName; })]
      .record;
}

void NameTable::MakeRoom(size_t entries) {
  // Eight entries fit in 16 slots; a ninth asks for 18, rounded up to 32.
  const size_t wanted = std::bit_ceil(std::max(FewestSlots, 2 * entries));
  if (wanted <= byHost_.size()) return;
  for (std::vector<Slot>* table : {&byHost_, &byDos_}) {
    std::vector<Slot> slots(wanted);
    for (const Slot& slot : *table) {
      // Matching nothing sends the probe on to an empty slot, and no name has to be read.
      if (slot.record != None)
        slots[Probe(slots, slot.hash, [](uint32_t) { return false; })] = slot;
    }
    *table = std::move(slots);
  }
}

void NameTable::Reserve(size_t more, size_t hostBytes) {
  records_.reserve(records_.size() + more);
  hostNames_.reserve(hostNames_.size() + hostBytes);
  MakeRoom(records_.size() + more);
}

bool NameTable::AddIfFree(std::string_view hostName, std::string_view dosName, uint64_t seenIn) {
  MakeRoom(records_.size() + 1);
  const uint32_t dosHash = HashOf(dosName);
  const size_t dosAt =
      Probe(byDos_, dosHash, [&](uint32_t record) { return DosName(record) == dosName; });
  if (byDos_[dosAt].record != None) return false;
  const auto record = static_cast<uint32_t>(records_.size());
  const uint32_t hostHash = HashOf(hostName);
  records_.push_back(Record{static_cast<uint32_t>(hostNames_.size()),
                            static_cast<uint32_t>(hostName.size()), seenIn, ShortName(dosName)});
  hostNames_ += hostName;
  byDos_[dosAt] = Slot{record, dosHash};
  // The host name is not checked for a duplicate, so the caller must have looked it up first.
  byHost_[Probe(byHost_, hostHash, [](uint32_t) { return false; })] = Slot{record, hostHash};
  return true;
}

void NameTable::KeepSeenIn(uint64_t listing) {
  // Each record's new number, or None for one that goes.
  std::vector<uint32_t> renumbered(records_.size(), None);
  std::string kept;
  uint32_t count = 0;
  for (uint32_t record = 0; record < records_.size(); ++record) {
    Record r = records_[record];
    if (r.seenIn != listing) continue;
    kept.append(hostNames_, r.hostAt, r.hostSize);
    r.hostAt = static_cast<uint32_t>(kept.size() - r.hostSize);
    renumbered[record] = count;
    // count never passes record, so this overwrites only records already read.
    records_[count++] = r;
  }
  records_.resize(count);
  hostNames_ = std::move(kept);
  for (std::vector<Slot>* table : {&byHost_, &byDos_}) {
    // Fresh tables, because emptying a slot in place would cut off names stored further along its
    // probe run.
    std::vector<Slot> slots(table->size());
    for (const Slot& slot : *table) {
      if (slot.record == None || renumbered[slot.record] == None) continue;
      slots[Probe(slots, slot.hash, [](uint32_t) { return false; })] =
          Slot{renumbered[slot.record], slot.hash};
    }
    *table = std::move(slots);
  }
}
