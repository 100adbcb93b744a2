// Removal of tracking parameters from web addresses.

#include "url/tracking.h"

#include <algorithm>
#include <array>

#include "url/ascii.h"
#include "url/encoding.h"
#include "url/whatwg.h"

namespace tessary::url {
namespace {

// Parameters that sign-in flows, signed downloads and similar need: never
// removed, whatever the other lists say.
constexpr std::array<std::string_view, 33> kKeepParams = {
    "code", "state", "nonce", "id_token", "access_token", "token", "session_state", "iss",
    "client_id", "redirect_uri", "response_type", "scope", "code_challenge", "code_verifier",
    "saml", "samlrequest", "samlresponse", "relaystate", "csrf", "csrf_token", "xsrf", "_csrf",
    "authenticity_token", "signature", "sig", "x-amz-signature", "x-amz-credential",
    "x-amz-security-token", "x-goog-signature", "se", "sp", "sv", "sr",
};

// Click identifiers and campaign parameters of advertising, analytics and
// mailing services.
constexpr std::array<std::string_view, 86> kTrackingParams = {
    "gclid", "gclsrc", "dclid", "gbraid", "wbraid", "gad_source", "srsltid", "fbclid",
    "fb_action_ids", "fb_action_types", "fb_source", "fb_ref", "msclkid", "twclid", "ttclid",
    "igshid", "igsh", "mc_cid", "mc_eid", "_hsenc", "_hsmi", "hsa_acc", "hsa_cam", "hsa_grp",
    "hsa_ad", "hsa_src", "hsa_tgt", "hsa_kw", "hsa_mt", "hsa_net", "hsa_ver", "mkt_tok",
    "sfmc_id", "sfmc_activityid", "yclid", "ysclid", "s_kwcid", "ef_id", "vero_id", "vero_conv",
    "nr_email_referer", "elqtrackid", "elqtrack", "spm", "scm", "pvid", "algo_pvid",
    "algo_expid", "btsid", "ws_ab_test", "pd_rd_r", "pd_rd_w", "pd_rd_wg", "pf_rd_p", "pf_rd_r",
    "pf_rd_i", "pf_rd_m", "pf_rd_s", "pf_rd_t", "ascsubtag", "mtm_campaign", "mtm_keyword",
    "mtm_kwd", "mtm_source", "mtm_medium", "mtm_content", "mtm_cid", "mtm_group",
    "mtm_placement", "pk_campaign", "pk_kwd", "pk_keyword", "pk_source", "pk_medium",
    "pk_content", "wickedid", "oly_anon_id", "oly_enc_id", "rb_clickid", "irclickid", "cjevent",
    "cjdata", "zanpid", "ranmid", "ranealid", "ransiteid",
};

constexpr std::array<std::string_view, 6> kTrackingPrefixes = {
    "utm_", "itm_", "int_cmp", "ga_", "piwik_", "matomo_",
};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool should_remove(std::string_view name, const TrackingStripSettings& settings) {
  const std::string lower = ascii::lowered(name);
  if (contains(kKeepParams, lower)) return false;
  if (contains(kTrackingParams, lower)) return true;
  if (std::any_of(kTrackingPrefixes.begin(), kTrackingPrefixes.end(),
                  [&](std::string_view prefix) { return lower.starts_with(prefix); }))
    return true;
  return std::any_of(settings.extra_params.begin(), settings.extra_params.end(),
                     [&](const std::string& extra) { return ascii::iequals(extra, name); });
}

}  // namespace

StripResult strip_tracking_query(const TrackingStripSettings& settings,
                                 std::optional<std::string_view> host, std::string_view address) {
  StripResult unchanged{std::string(address), {}};
  if (!settings.enabled) return unchanged;
  if (host && std::any_of(settings.exempt_hosts.begin(), settings.exempt_hosts.end(),
                          [&](const std::string& exempt) { return ascii::iequals(exempt, *host); }))
    return unchanged;

  auto url = Url::parse(address);
  if (!url || (url->scheme() != "http" && url->scheme() != "https") || !url->query())
    return unchanged;

  // Kept pairs keep their bytes: text that is not UTF-8 ("%FF") would come
  // back as U+FFFD and name another resource. The lists are ASCII, so the
  // decision is the same on bytes; removed names are reported as text.
  std::vector<FormPair> kept;
  std::vector<std::string> removed;
  for (FormPair& pair : form_urlencoded_parse(*url->query(), FormDecoding::Bytes)) {
    if (should_remove(pair.name, settings))
      removed.push_back(utf8_decode_lossy(pair.name));
    else
      kept.push_back(std::move(pair));
  }
  if (removed.empty()) return unchanged;

  if (kept.empty())
    url->set_query(std::nullopt);
  else
    url->set_query(form_urlencoded_serialize(kept));
  return {std::string(url->href()), std::move(removed)};
}

}  // namespace tessary::url
