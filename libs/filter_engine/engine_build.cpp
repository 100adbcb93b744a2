// Building the engine: every list line is parsed, each network filter is
// routed to its lists and filed under one index token, and everything is
// written into one store buffer.

#include <cstdlib>

#include "common/ascii.h"
#include "filter_engine/internal/cosmetic_writer.h"
#include "filter_engine/engine_store_generated.h"
#include "filter_engine/internal/fb_network_builder.h"
#include "filter_engine/filter_engine.h"
#include "filter_engine/filter_line.h"
#include "filter_engine/seahash.h"

namespace tessary::filter_engine {
namespace {

using Mask = NetworkFilterMask;
using Flags = NetworkFilterFlags;

// A token's histogram count is how many filters are filed under it. The lowest count is chosen, so
// these seeds make the seeded tokens lose to almost any real one. Between two seeded tokens, "net"
// (kRarelyChosen) beats "com" (kNeverChosen).
constexpr std::uint64_t kNeverChosen = 0x7FFFFFFFFFFFFFFFULL;
constexpr std::uint64_t kRarelyChosen = 0x3FFFFFFFFFFFFFFFULL;

// The store stops well before the builder's 2 GiB limit; one list line
// adds far less than the margin.
constexpr std::size_t kStoreSizeLimit = (std::size_t{1} << 31) - (std::size_t{64} << 20);

// Seeded so that the most common URL pieces are never chosen while a
// rarer token exists.
TokenHistogram seeded_histogram() {
  TokenHistogram histogram(2048);
  for (std::string_view t : {"https", "http", "www", "com"})
    histogram[token_key(seahash(t))] = kNeverChosen;
  for (std::string_view t :
       {"uk", "net", "org", "io", "de", "fr", "es", "it", "nl", "se", "ru", "pl", "co", "js", "css",
        "img", "jpg", "html", "png", "cdn", "static", "images", "api", "wp", "ad", "ads", "content",
        "doubleclick", "analytics", "assets", "id", "min", "amazon", "google", "googlesyndication",
        "googleapis"})
    histogram[token_key(seahash(t))] = kRarelyChosen;
  return histogram;
}

// The name must be non-empty and hold only ASCII letters, digits, "_" and "-". Only then is a
// removeparam value used as a token.
bool is_plain_param_name(std::string_view value) {
  if (value.empty()) return false;
  for (char c : value) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Holds the state of one build. ctx carries the FlatBuffers builder and the shared domain and host
// tables. cancelled holds the identities of "badfilter" rules and is handed to
// write_network_filter_list in finish. sources gets one entry per list.
struct EngineBuild {
  StoreBuilderContext ctx;
  std::array<NetworkRulesBuilder, kNetworkListCount> builders;
  std::unordered_set<std::uint64_t> cancelled;
  CosmeticCacheBuilder cosmetic;
  std::vector<flatbuffers::Offset<fb::ListSourceInfo>> sources;

  EngineBuild(BuildOptions options, std::size_t text_size) : ctx(initial_store_room(text_size)) {
    for (std::size_t id = 0; id < kNetworkListCount; ++id) {
      const bool remove_param = id == static_cast<std::size_t>(NetworkListId::RemoveParam);
      // The removeparam list never fuses token-less filters, whatever the options say.
      builders[id] = NetworkRulesBuilder::make(options.fuse_tokenless_filters && !remove_param);
    }
  }

  NetworkRulesBuilder& builder(NetworkListId id) { return builders[static_cast<std::size_t>(id)]; }

  // Routes one parsed network filter to its list (and a copy of a redirect
  // filter to the redirect list); a "badfilter" rule only cancels.
  void route(NetworkFilter filter, std::uint32_t list_index, std::uint32_t line_index) {
    if (filter.has_flag(Flags::BadFilter)) {
      cancelled.insert(filter.identity());
      return;
    }
    // The redirect copy is added first. The filter is then still routed below to one more list,
    // unless it is a "redirect-rule".
    if (filter.has_flag(Flags::Redirect))
      builder(NetworkListId::Redirects).add_filter(filter, list_index, line_index, ctx);

    // The first matching test wins. For example, a CSP exception goes to the Csp list, not
    // Exceptions, and an important removeparam rule goes to RemoveParam.
    NetworkListId list;
    if (filter.has_flag(Flags::Csp)) {
      list = NetworkListId::Csp;
    } else if (filter.has_flag(Flags::RemoveParam)) {
      list = NetworkListId::RemoveParam;
    } else if (filter.has_flag(Flags::GenericHide)) {
      list = NetworkListId::GenericHide;
    } else if (filter.has_mask(Mask::IsException)) {
      list = NetworkListId::Exceptions;
    } else if (filter.has_mask(Mask::IsImportant)) {
      list = NetworkListId::Importants;
    } else if (filter.has_flag(Flags::Redirect) || !filter.tag) {
      // A "redirect-rule" filter lives in the redirect list only.
      if (filter.has_flag(Flags::Redirect) && !filter.has_flag(Flags::RedirectAlsoBlocks)) return;
      list = NetworkListId::Filters;
    } else {
      list = NetworkListId::TaggedFilters;
    }
    builder(list).add_filter(std::move(filter), list_index, line_index, ctx);
  }

  void add_list(std::uint32_t ordinal, const FilterSetEntry& entry, bool debug, bool positions) {
    std::uint32_t network_count = 0;
    std::uint32_t cosmetic_count = 0;
    std::uint32_t unused_count = 0;
    std::vector<std::string> unused_lines;
    const std::vector<std::string_view> lines = split_list_lines(entry.text);
    for (std::size_t number = 0; number < lines.size(); ++number) {
      ParsedLine parsed = parse_filter_line(lines[number], debug, entry.options);
      if (auto* network = std::get_if<NetworkFilter>(&parsed)) {
        ++network_count;
        // Positions are recorded only when asked for; otherwise both are kNoIndex.
        route(std::move(*network), positions ? ordinal : kNoIndex,
              positions ? static_cast<std::uint32_t>(number) : kNoIndex);
      } else if (auto* cosmetic_filter = std::get_if<CosmeticFilter>(&parsed)) {
        ++cosmetic_count;
        cosmetic.add(*cosmetic_filter);
      } else {
        ++unused_count;
        if (debug) unused_lines.emplace_back(lines[number]);
      }
      // The size is checked after every line, so the store cannot pass the limit by more than one
      // line's worth.
      if (ctx.fbb.GetSize() >= kStoreSizeLimit) std::abort();
    }
    // Strings and vectors are created before ListSourceInfoBuilder starts, because FlatBuffers
    // cannot create objects while a table is being built.
    flatbuffers::Offset<flatbuffers::String> homepage, title;
    if (entry.metadata.homepage) homepage = ctx.fbb.CreateString(*entry.metadata.homepage);
    if (entry.metadata.title) title = ctx.fbb.CreateString(*entry.metadata.title);
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>> unused;
    if (debug) unused = write_string_vector(ctx, unused_lines);
    fb::ListSourceInfoBuilder info(ctx.fbb);
    if (!title.IsNull()) info.add_title(title);
    if (!homepage.IsNull()) info.add_homepage(homepage);
    info.add_network_filter_count(network_count);
    info.add_cosmetic_filter_count(cosmetic_count);
    info.add_unused_line_count(unused_count);
    if (!unused.IsNull()) info.add_unused_lines(unused);
    sources.push_back(info.Finish());
  }

  // Room for the store of lists of that much text, so that the builder
  // rarely grows (a store takes about one and a half times its rule text;
  // pages reserved and never written cost nothing).
  static std::size_t initial_store_room(std::size_t text_size) { return 64 * 1024 + 2 * text_size; }

  std::pair<PageBuffer, std::size_t> finish(bool debug) {
    // Everything nested is written before EngineRootBuilder starts, for the same reason as in
    // add_list.
    const flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<fb::NetworkFilterList>>>
        network_rules(write_network_filter_list(builders, cancelled, ctx));
    const flatbuffers::Offset<fb::CosmeticFiltersTable> cosmetic_table(
        write_cosmetic_filters(cosmetic, ctx.fbb));
    const auto source_info = ctx.fbb.CreateVector(sources);
    const auto domains = ctx.fbb.CreateVector(ctx.unique_domains);
    flatbuffers::Offset<flatbuffers::Vector<std::uint8_t>> hostnames;
    // Without any host text the vector is left out, and EngineBuffer then keeps hostnames_ empty.
    if (!ctx.hostnames.empty())
      hostnames = ctx.fbb.CreateVector(reinterpret_cast<const std::uint8_t*>(ctx.hostnames.data()),
                                       ctx.hostnames.size());
    fb::EngineRootBuilder root(ctx.fbb);
    root.add_network_rules(network_rules);
    root.add_unique_domains_hashes(domains);
    root.add_cosmetic_filters(cosmetic_table);
    root.add_debug(debug);
    root.add_source_info(source_info);
    if (!hostnames.IsNull()) root.add_hostnames(hostnames);
    ctx.fbb.Finish(root.Finish());
    return ctx.release_store();
  }
};

}  // namespace

NetworkRulesBuilder NetworkRulesBuilder::make(bool optimize_list) {
  NetworkRulesBuilder builder;
  builder.entries.reserve(1024);
  builder.histogram = seeded_histogram();
  builder.optimize = optimize_list;
  return builder;
}

void NetworkRulesBuilder::add_filter(NetworkFilter filter, std::uint32_t list_index,
                                     std::uint32_t line_index, StoreBuilderContext& ctx) {
  // The token buffer is reused from filter to filter and cleared on each call.
  TokenBuffer& tokens = token_buffer;
  tokens.clear();
  const bool has_domains = filter.opt_domains.has_value();
  const bool has_not_domains = filter.opt_not_domains.has_value();

  // A single domain with no negated ones becomes the first candidate token.
  if (has_domains && filter.opt_domains->size() == 1 && !has_not_domains)
    tokens.push(filter.opt_domains->front());
  const std::vector<std::string>& strings = filter.pattern.strings;
  // Only a pattern of one string that is not a complete regex yields tokens.
  if (filter.pattern.kind != FilterPattern::Kind::Empty && strings.size() == 1 &&
      !filter.has_mask(Mask::IsCompleteRegex)) {
    // A right-anchored pattern leaves out its first token; any other its
    // last, which may run on in the address.
    const bool right = filter.has_mask(Mask::IsRightAnchor);
    tokenize(strings.front(), {.skip_first = right, .skip_last = !right}, tokens);
  }
  if (filter.hostname) {
    std::string_view host = *filter.hostname;
    // A hostname regex loses its last dot and everything after it. For example, "ads.example.com"
    // is tokenized as "ads.example", and a host without a dot yields no tokens.
    if (filter.has_mask(Mask::IsHostnameRegex)) {
      const std::size_t dot = host.rfind('.');
      host = dot == std::string_view::npos ? std::string_view() : host.substr(0, dot);
    }
    tokenize(host, {}, tokens);
  }
  if (tokens.empty() && filter.has_flag(NetworkFilterFlags::RemoveParam) && filter.modifier_option &&
      is_plain_param_name(*filter.modifier_option))
    tokenize(ascii_lowered(*filter.modifier_option), {}, tokens);

  // The tokens the filter is filed under.
  std::vector<std::uint64_t> filed;
  // With no tokens and only positive domains, the filter is filed under each domain hash when
  // there are 1 to 256 of them. With an empty list or more than 256, it is filed under token 0.
  if (tokens.empty() && !has_not_domains && has_domains) {
    const std::size_t n = filter.opt_domains->size();
    if (n >= 1 && n <= 256) {
      filed = *filter.opt_domains;
    } else {
      filed.push_back(0);
    }
  } else {
    const bool http = filter.has_mask(Mask::FromHttp);
    const bool https = filter.has_mask(Mask::FromHttps);
    // A scheme token is added only when the filter is limited to one of the two schemes.
    if (http && !https) tokens.push(seahash("http"));
    if (https && !http) tokens.push(seahash("https"));
    std::uint64_t best = 0;
    bool have_best = false;
    std::uint64_t best_count = 0;
    // A token missing from the histogram wins at once. Otherwise the lowest count wins, and the
    // earlier token wins ties. For example, "example" with count 5 beats "com" at its seed, and
    // token 0 is never chosen here.
    for (std::uint64_t token : tokens) {
      if (token == 0) continue;
      const std::uint64_t* count = histogram.find(token_key(token));
      if (count == nullptr) {
        best = token;
        break;
      }
      if (!have_best || *count < best_count) {
        best = token;
        best_count = *count;
        have_best = true;
      }
    }
    filed.push_back(best);
    const bool tokenless = best == 0;
    // A fused token-less filter is held back and not written now, and it is counted under key 0.
    if (tokenless && optimize && !has_domains && !has_not_domains &&
        !filter.has_mask(Mask::IsHostnameAnchor) &&
        !filter.has_flag(NetworkFilterFlags::Redirect | NetworkFilterFlags::Csp)) {
      deferred[0].push_back(std::move(filter));
      ++histogram[0];
      return;
    }
  }

  // The filter is written once. Each filed token gets an entry pointing at the same offset, so a
  // rule filed under three domains is stored once and indexed three times.
  const flatbuffers::uoffset_t offset = write_network_filter(filter, list_index, line_index, ctx);
  const std::uint64_t identity = filter.identity();
  for (std::uint64_t token : filed) {
    // Counts grow as filters are filed, so each choice depends on the filters added before it.
    ++histogram[token_key(token)];
    entries.push_back({token, identity, offset});
  }
}

FilterEngine::FilterEngine(std::shared_ptr<const EngineBuffer> storage)
    : storage_(std::move(storage)), regex_(std::make_unique<GuardedRegexManager>()) {}

FilterEngine FilterEngine::from_filter_set(FilterSet set, BuildOptions options) {
  const bool debug = set.debug;
  std::size_t text_size = 0;
  // The total list text sizes the builder's initial room.
  for (const FilterSetEntry& entry : set.lists) text_size += entry.text.size();
  std::pair<PageBuffer, std::size_t> store;
  {
    EngineBuild build(options, text_size);
    for (std::size_t i = 0; i < set.lists.size(); ++i)
      build.add_list(static_cast<std::uint32_t>(i), set.lists[i], debug, debug && set.keep_positions);
    store = build.finish(debug);
  }
  // store.second is where the finished buffer starts inside the pages.
  return FilterEngine(std::make_shared<const EngineBuffer>(std::move(store.first), store.second));
}

}  // namespace tessary::filter_engine
