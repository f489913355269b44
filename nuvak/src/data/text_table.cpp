// The tables' in-place form: lookups, and rows made at run time (and by the build's tool).
#include <algorithm>
#include <bit>

#include "nuvak/tables.h"

namespace nuvak {

struct OwnedRows {
  std::string pool;
  std::vector<PooledText> keys, values;
  std::vector<std::uint32_t> list_starts, slots;
  std::vector<std::uint64_t> filter;
  TableRows view;
};

namespace {

const TableRows kNoRows{};

PooledText pooled(std::string &pool, std::string_view s) {
  const PooledText t{static_cast<std::uint32_t>(pool.size()), static_cast<std::uint32_t>(s.size())};
  pool += s;
  return t;
}

// Rows in key order, a repeated key keeping its last value.
template <typename Row> std::vector<const Row *> in_key_order(std::span<const Row> rows) {
  std::vector<const Row *> order;
  order.reserve(rows.size());
  for (const Row &row : rows)
    order.push_back(&row);
  std::ranges::stable_sort(order, {}, [](const Row *r) { return r->key; });
  std::vector<const Row *> kept;
  kept.reserve(order.size());
  for (const Row *row : order) {
    if (!kept.empty() && kept.back()->key == row->key)
      kept.back() = row;
    else
      kept.push_back(row);
  }
  return kept;
}

void index(OwnedRows &owned) {
  const std::size_t n = owned.keys.size();
  owned.slots.assign(n == 0 ? 0 : std::bit_ceil(n * 2), 0);
  owned.filter.assign(n == 0 ? 0 : std::max<std::size_t>(1, owned.slots.size() / 16), 0);
  const std::size_t mask = owned.slots.size() - 1;
  for (std::size_t row = 0; row < n; ++row) {
    const std::uint32_t hash =
        table_hash(std::string_view(owned.pool).substr(owned.keys[row].at, owned.keys[row].size));
    const FilterBits f = table_filter_bits(hash, owned.filter.size());
    owned.filter[f.word] |= f.bits;
    std::size_t at = hash & mask;
    while (owned.slots[at] != 0)
      at = (at + 1) & mask;
    owned.slots[at] = static_cast<std::uint32_t>(row + 1);
  }
  owned.view =
      TableRows{owned.pool, owned.keys, owned.values, owned.list_starts, owned.slots, owned.filter};
}

} // namespace

std::optional<std::size_t> TableRows::find(std::string_view key) const {
  if (slots.empty())
    return std::nullopt;
  const std::uint32_t hash = table_hash(key);
  if (!filter.empty()) {
    const FilterBits f = table_filter_bits(hash, filter.size());
    if ((filter[f.word] & f.bits) != f.bits)
      return std::nullopt;
  }
  const std::size_t mask = slots.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = slots[at];
    if (slot == 0)
      return std::nullopt;
    if (text(keys[slot - 1]) == key)
      return slot - 1;
  }
}

std::shared_ptr<const OwnedRows> make_rows(std::span<const TextPair> pairs) {
  auto owned = std::make_shared<OwnedRows>();
  for (const TextPair *row : in_key_order(pairs)) {
    owned->keys.push_back(pooled(owned->pool, row->key));
    owned->values.push_back(pooled(owned->pool, row->value));
  }
  index(*owned);
  return owned;
}

std::shared_ptr<const OwnedRows> make_rows(std::span<const TextListRow> lists) {
  auto owned = std::make_shared<OwnedRows>();
  owned->list_starts.push_back(0);
  for (const TextListRow *row : in_key_order(lists)) {
    owned->keys.push_back(pooled(owned->pool, row->key));
    for (std::string_view value : row->values)
      owned->values.push_back(pooled(owned->pool, value));
    owned->list_starts.push_back(static_cast<std::uint32_t>(owned->values.size()));
  }
  index(*owned);
  return owned;
}

const TableRows &rows_of(const OwnedRows &owned) {
  return owned.view;
}

TextTableBase::TextTableBase() : rows_(&kNoRows) {}

std::vector<TextPair> TextTable::rows() const {
  std::vector<TextPair> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i)
    out.push_back({rows_->text(rows_->keys[i]), rows_->text(rows_->values[i])});
  return out;
}

std::vector<std::pair<std::string_view, TextList>> TextListTable::rows() const {
  std::vector<std::pair<std::string_view, TextList>> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i)
    out.emplace_back(rows_->text(rows_->keys[i]), list(i));
  return out;
}

} // namespace nuvak
