/*
 * Writes network filters into the flatbuffer engine store. A StoreBuilderContext shared by every
 * write holds the builder together with three deduplicating stores: the interned domain hashes, a
 * length-prefixed hostname blob and text-deduplicated strings. write_network_filter_list runs each
 * rules builder in turn. It fuses and writes the deferred token-less filters, drops entries whose
 * identity is cancelled, sorts by token key and emits parallel key and table vectors.
 * write_network_filter writes one filter table and stores its rule text only as far as it cannot
 * be rebuilt from the hostname.
 */
#include "filter_engine/internal/fb_network_builder.h"

#include <algorithm>

#include "filter_engine/engine_store_generated.h"

namespace tessary::filter_engine {
namespace {

// Domains become positions in `ctx.unique_domains`, then are sorted and deduplicated. If h1 is
// already at 0 and h2 is new, hashes [h2, h1, h2] give [1, 0, 1], then [0, 1].
flatbuffers::Offset<flatbuffers::Vector<std::uint32_t>> write_domain_indexes(
    const std::vector<std::uint64_t>& hashes, StoreBuilderContext& ctx) {
  std::vector<std::uint32_t> indexes;
  indexes.reserve(hashes.size());
  for (std::uint64_t h : hashes) indexes.push_back(intern_domain_hash(ctx, h));
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  return ctx.fbb.CreateVector(indexes);
}

flatbuffers::Offset<flatbuffers::String> write_optional_string(const std::optional<std::string>& s,
                                                               StoreBuilderContext& ctx) {
  // An absent value gives a null offset, and the table field is then skipped below.
  return s ? ctx.fbb.CreateString(*s) : flatbuffers::Offset<flatbuffers::String>();
}

// Fuses and writes the token-less filters kept back in `builder`. Filters
// that a "badfilter" rule cancels are dropped first: once fused, a filter's
// identity is lost in the group's, and no "badfilter" could reach it.
void write_deferred(NetworkRulesBuilder& builder, const std::unordered_set<std::uint64_t>& cancelled,
                    StoreBuilderContext& ctx) {
  for (auto& [key, filters] : builder.deferred) {
    // Group by mask, keeping the order in which masks first appear.
    std::vector<std::uint32_t> masks;
    std::unordered_map<std::uint32_t, std::vector<NetworkFilter>> groups;
    for (NetworkFilter& f : filters) {
      // Cancelled filters are removed before grouping, while each still has its own identity.
      if (cancelled.contains(f.identity())) continue;
      // `masks` records the order in which masks first appear, since the unordered_map's order is
      // unspecified; this keeps the output the same from run to run.
      auto [it, inserted] = groups.try_emplace(f.mask);
      if (inserted) masks.push_back(f.mask);
      it->second.push_back(std::move(f));
    }
    std::vector<NetworkFilter> fused;
    std::vector<NetworkFilter> single;
    for (std::uint32_t mask : masks) {
      std::vector<NetworkFilter>& group = groups[mask];
      // A group of one is written unchanged; larger groups become one filter from
      // optimize_filter_group.
      if (group.size() == 1) {
        single.push_back(std::move(group.front()));
      } else {
        fused.push_back(optimize_filter_group(group));
      }
    }
    std::vector<NetworkFilter> written = std::move(fused);
    for (NetworkFilter& f : single) written.push_back(std::move(f));
    // Written filters are ordered by id. The stable sort keeps fused filters before single ones
    // when ids are equal.
    std::stable_sort(written.begin(), written.end(),
                     [](const NetworkFilter& a, const NetworkFilter& b) { return a.id < b.id; });
    for (const NetworkFilter& f : written) {
      // Deferred filters carry no list or line position, so both indexes take the table default
      // and are left out.
      const flatbuffers::uoffset_t offset = write_network_filter(f, kNoIndex, kNoIndex, ctx);
      // These entries join the tokened ones, so they are sorted together with them in
      // write_network_filter_list.
      builder.entries.push_back({key, f.identity(), offset});
    }
    filters.clear();
  }
  // Emptying `deferred` means a second call does not write these filters again.
  builder.deferred.clear();
}

}  // namespace

flatbuffers::Offset<flatbuffers::String> StoreBuilderContext::shared_string(std::string_view text) {
  // The offset is inserted as 0 first and filled in only on first sight; any later request for the
  // same text reuses it.
  auto [it, inserted] = shared_strings.try_emplace(std::string(text), 0);
  if (inserted) it->second = fbb.CreateString(text.data(), text.size()).o;
  return flatbuffers::Offset<flatbuffers::String>(it->second);
}

std::uint32_t StoreBuilderContext::add_hostname(std::string_view host) {
  const auto at = static_cast<std::uint32_t>(hostnames.size());
  std::size_t length = host.size();
  // The length is written as base-128 in seven-bit groups, low group first, with the high bit set
  // on every byte but the last. For 300 this gives 0xAC then 0x02. For 0 the do-while still writes
  // one 0x00 byte.
  do {
    const auto low = static_cast<unsigned char>(length & 0x7F);
    length >>= 7;
    hostnames.push_back(static_cast<char>(length != 0 ? (low | 0x80) : low));
  } while (length != 0);
  hostnames.append(host);
  // The returned index points at the first prefix byte, not at the host text.
  return at;
}

std::string_view rule_text_host_prefix(bool exception) { return exception ? "@@||" : "||"; }

// `whole` is true when the text cannot be rebuilt from prefix plus hostname. Given
// "||ads.example^", nothing is stored. Given "||ads.example/path", only "/path" is stored. If the
// text's host differs from the hostname, as for a non-ASCII hosts-file host whose hostname is its
// ASCII form, the text is stored whole.
RuleTextSplit split_rule_text(std::string_view text, const NetworkFilter& filter) {
  if (!filter.hostname) return {true, {}};
  const std::string_view prefix = rule_text_host_prefix(filter.has_mask(NetworkFilterMask::IsException));
  const std::string_view host = *filter.hostname;
  // After the starts_with test, the second substr clamps, so a text shorter than the host simply
  // compares unequal.
  if (!text.starts_with(prefix) || text.substr(prefix.size()).substr(0, host.size()) != host)
    return {true, {}};
  const std::string_view tail = text.substr(prefix.size() + host.size());
  if (tail == "^") return {false, {}};
  // A bare "||host" has no "^", so it cannot be rebuilt from parts and is stored whole.
  if (tail.empty()) return {true, {}};
  return {false, tail};
}

std::uint32_t intern_domain_hash(StoreBuilderContext& ctx, std::uint64_t hash) {
  // The next free position is offered; on a repeated hash, try_emplace keeps the first one.
  auto [it, inserted] =
      ctx.domain_positions.try_emplace(hash, static_cast<std::uint32_t>(ctx.unique_domains.size()));
  if (inserted) ctx.unique_domains.push_back(hash);
  return it->second;
}

flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>>
write_string_vector(StoreBuilderContext& ctx, std::span<const std::string> strings) {
  std::vector<flatbuffers::Offset<flatbuffers::String>> offsets;
  offsets.reserve(strings.size());
  for (const std::string& s : strings) offsets.push_back(ctx.fbb.CreateString(s));
  return ctx.fbb.CreateVector(offsets);
}

flatbuffers::uoffset_t write_network_filter(const NetworkFilter& filter, std::uint32_t list_index,
                                            std::uint32_t line_index, StoreBuilderContext& ctx) {
  flatbuffers::Offset<flatbuffers::Vector<std::uint32_t>> domains, not_domains;
  if (filter.opt_domains) domains = write_domain_indexes(*filter.opt_domains, ctx);
  if (filter.opt_not_domains) not_domains = write_domain_indexes(*filter.opt_not_domains, ctx);

  flatbuffers::Offset<flatbuffers::String> pattern;
  flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>> patterns;
  const std::vector<std::string>& strings = filter.pattern.strings;
  // Only a non-Empty kind writes a pattern. One string goes in `pattern` and several go in
  // `patterns`; a non-Empty kind with no strings writes neither.
  if (filter.pattern.kind != FilterPattern::Kind::Empty) {
    if (strings.size() == 1) {
      pattern = ctx.fbb.CreateString(strings.front());
    } else if (strings.size() > 1) {
      patterns = write_string_vector(ctx, strings);
    }
  }
  const auto modifier_option = write_optional_string(filter.modifier_option, ctx);
  // `host` is a byte index into the hostname blob, or kNoIndex when the filter has none.
  const std::uint32_t host = filter.hostname ? ctx.add_hostname(*filter.hostname) : kNoIndex;
  const auto tag = write_optional_string(filter.tag, ctx);
  flatbuffers::Offset<flatbuffers::String> raw_line, rule_tail;
  if (filter.raw_line) {
    const RuleTextSplit split = split_rule_text(*filter.raw_line, filter);
    if (split.whole) raw_line = ctx.fbb.CreateString(*filter.raw_line);
    // Tails go through shared_string, so identical tails across filters are stored once.
    if (!split.tail.empty()) rule_tail = ctx.shared_string(split.tail);
  }

  // Fields equal to their defaults (the mask 0x20331fff, the indexes
  // 0xFFFFFFFF) are left out by the builder.
  fb::NetworkFilterTableBuilder table(ctx.fbb);
  table.add_mask(filter.mask);
  if (!domains.IsNull()) table.add_opt_domains(domains);
  if (!not_domains.IsNull()) table.add_opt_not_domains(not_domains);
  if (!pattern.IsNull()) table.add_pattern(pattern);
  if (!patterns.IsNull()) table.add_patterns(patterns);
  if (!modifier_option.IsNull()) table.add_modifier_option(modifier_option);
  table.add_host(host);
  if (!tag.IsNull()) table.add_tag(tag);
  if (!raw_line.IsNull()) table.add_raw_line(raw_line);
  if (!rule_tail.IsNull()) table.add_rule_tail(rule_tail);
  table.add_list_index(list_index);
  table.add_line_index(line_index);
  // Finish closes the table and yields its raw offset, which the entries keep until the list
  // vectors are built.
  return table.Finish().o;
}

flatbuffers::uoffset_t write_network_filter_list(
    std::array<NetworkRulesBuilder, kNetworkListCount>& builders,
    const std::unordered_set<std::uint64_t>& cancelled, StoreBuilderContext& ctx) {
  std::vector<flatbuffers::Offset<fb::NetworkFilterList>> lists;
  // One NetworkFilterList is made per builder, in array order.
  lists.reserve(kNetworkListCount);
  for (NetworkRulesBuilder& builder : builders) {
    // This must run first because it appends entries that the erase and sort below have to see.
    write_deferred(builder, cancelled, ctx);
    std::vector<TokenEntry>& entries = builder.entries;
    // Tokened filters matched by a cancelling rule are removed here, by the same identity used for
    // deferred ones.
    std::erase_if(entries, [&](const TokenEntry& e) { return cancelled.contains(e.identity); });
    // The sort is stable, so entries sharing a token key keep their insertion order. Keys may
    // repeat, and `keys[i]` pairs with `values[i]`.
    std::stable_sort(entries.begin(), entries.end(), [](const TokenEntry& a, const TokenEntry& b) {
      return token_key(a.token) < token_key(b.token);
    });
    std::vector<std::uint32_t> keys;
    std::vector<flatbuffers::Offset<fb::NetworkFilterTable>> values;
    keys.reserve(entries.size());
    values.reserve(entries.size());
    for (const TokenEntry& e : entries) {
      keys.push_back(token_key(e.token));
      values.emplace_back(e.offset);
    }
    const auto index = ctx.fbb.CreateVector(keys);
    const auto tables = ctx.fbb.CreateVector(values);
    lists.push_back(fb::CreateNetworkFilterList(ctx.fbb, index, tables));
  }
  return ctx.fbb.CreateVector(lists).o;
}

}  // namespace tessary::filter_engine
