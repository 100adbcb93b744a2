// The built-in starter list: a small list of well-known advertising and
// tracking hosts, loaded at every start. Network rules only.

#include "blocking/starter_list.h"

#include "blocking/parse_filter_list.h"

namespace tessary::blocking {

// A raw string literal, so the text starts with the header line right after the opening delimiter
// and ends with the "\n" of the last exception; parse_filter_list sees no trailing piece. There
// the header counts as a comment through its "[Adblock" prefix, and every "!" line, including the
// lone "!" separators, is a comment. "||" and "@@||" lines are accepted without the cosmetic
// check, while the path rules starting with "/" are kept only if has_cosmetic_marker finds nothing
// in them. Editing any line changes both rule_count and sha256_hex.
const std::string_view kStarterListText = R"list([Adblock Plus 2.0]
! Title: Tessary Starter Tracker List
! Version: 2026.08.02
! Last updated: 2026-08-02
! Expires: 7 days
! Homepage: https://tessary.app/filters/starter
!
! Provenance: compiled by the Tessary team from the public documentation
! of tracking and advertising services and from observing the network
! traffic of widely used sites in July 2026. No rule is copied from any
! other filter list. Each rule names a host, or a host and a path, that
! serves tracking or advertising and little else, so that blocking it
! does not take away content the reader asked for. Rules marked
! third-party apply only when another site embeds the tracker.
!
! Licence: this list is dedicated to the public domain under CC0 1.0.
! You may copy, modify and redistribute it, also commercially, without
! asking for permission. It comes without any warranty; use it at your
! own risk.
!
! Scope: this list holds network rules only. It has no cosmetic
! (element hiding) rules, no scriptlets and no HTML filtering rules,
! and it is meant as a small, safe default: the engine loads it at every
! start, and a longer list can be added on top of it.
! Syntax: "||host^" blocks a host and its subdomains, "@@" marks an
! exception, and "$third-party" limits a rule to embedded requests.
!
! Not blocked on purpose, because blocking them breaks sites or because
! they do not follow people across sites:
! - fraud defence and bot detection on payment and sign-up pages
! - customer support and live chat widgets
! - error monitoring and crash reporting
! - web performance measurement (real user monitoring)
! - privacy-respecting analytics that keep no personal data
! - the sign-in endpoints of large platforms (single sign-on)
! - content delivery networks, font services and video players
! - payment providers and their checkout scripts
! - accessibility overlays and translation services
! Report breakage, or a tracker that is missing here, through the
! feedback page of the browser.
!
! ================================================================
! Analytics, tag management and advertising of one large platform
! ================================================================
||google-analytics.com^
||googletagmanager.com^
||googletagservices.com^
||doubleclick.net^
||googlesyndication.com^
||googleadservices.com^
||adservice.google.com^
||imasdk.googleapis.com^
||2mdn.net^
||googleoptimize.com^
||app-measurement.com^
||firebaselogging-pa.googleapis.com^
||google.com/pagead/
||youtube.com/api/stats/ads
||youtube.com/pagead/
!
! ================================================================
! Tracking endpoints of one social network
! ================================================================
||connect.facebook.net^$third-party
||facebook.com/tr^
||pixel.facebook.com^
||an.facebook.com^
||analytics.facebook.com^
!
! ================================================================
! Audience measurement panels
! ================================================================
||scorecardresearch.com^
||imrworldwide.com^
||quantserve.com^
||quantcount.com^
||static.chartbeat.com^
||ping.chartbeat.net^
||voicefive.com^
||alexametrics.com^
||effectivemeasure.net^
||sitestat.com^
||nmrodam.com^
!
! ================================================================
! Ad exchanges, supply- and demand-side platforms, header bidding
! ================================================================
||adnxs.com^$third-party
||rubiconproject.com^$third-party
||pubmatic.com^$third-party
||openx.net^$third-party
||casalemedia.com^$third-party
||indexww.com^$third-party
||criteo.com^$third-party
||criteo.net^$third-party
||adsrvr.org^$third-party
||amazon-adsystem.com^$third-party
||taboola.com^$third-party
||outbrain.com^$third-party
||smartadserver.com^$third-party
||33across.com^$third-party
||sharethrough.com^$third-party
||3lift.com^$third-party
||yieldmo.com^$third-party
||sonobi.com^$third-party
||gumgum.com^$third-party
||teads.tv^$third-party
||spotxchange.com^$third-party
||contextweb.com^$third-party
||advertising.com^$third-party
||ads.yahoo.com^$third-party
||media.net^$third-party
||lijit.com^$third-party
||bidswitch.net^$third-party
||mathtag.com^$third-party
||adform.net^$third-party
||improvedigital.com^$third-party
||360yield.com^$third-party
||rhythmone.com^$third-party
||adroll.com^$third-party
||serving-sys.com^$third-party
||flashtalking.com^$third-party
||zemanta.com^$third-party
||revcontent.com^$third-party
||mgid.com^$third-party
||smaato.net^$third-party
||inmobi.com^$third-party
||applovin.com^$third-party
||undertone.com^$third-party
||kargo.com^$third-party
||emxdgt.com^$third-party
||lkqd.net^$third-party
||springserve.com^$third-party
||adcolony.com^$third-party
||unityads.unity3d.com^$third-party
||btloader.com^$third-party
||aniview.com^$third-party
||primis.tech^$third-party
!
! ================================================================
! Ad verification and viewability
! ================================================================
||moatads.com^
||doubleverify.com^
||adsafeprotected.com^
||iasds01.com^
||peer39.net^
||adrta.com^
!
! ================================================================
! Data-management platforms and identity graphs
! ================================================================
||bluekai.com^
||krxd.net^
||demdex.net^
||exelator.com^
||rlcdn.com^
||pippio.com^
||agkn.com^
||tapad.com^
||crwdcntrl.net^
||adsymptotic.com^
||eyeota.net^
||ml314.com^
||id5-sync.com^
||liadm.com^
||zeotap.com^
||permutive.com^
||sharethis.com^
||addthis.com^
||dotomi.com^
||everesttech.net^
||intentiq.com^
!
! ================================================================
! Product analytics
! ================================================================
||api-js.mixpanel.com^
||cdn.mxpnl.com^
||api.segment.io^
||cdn.segment.com^
||api.amplitude.com^
||cdn.amplitude.com^
||heapanalytics.com^
||kissmetrics.io^
||woopra.com^
||api.keen.io^
||cdn.pendo.io^
||omtrdc.net^
||2o7.net^
||statcounter.com^
||getclicky.com^
||cdn.optimizely.com^
||logx.optimizely.com^
||stats.wp.com^
||pixel.wp.com^
||parsely.com^
||webtrendslive.com^
||visualwebsiteoptimizer.com^
!
! ================================================================
! Session replay and heatmaps
! ================================================================
||hotjar.com^
||hotjar.io^
||mouseflow.com^
||fullstory.com^
||clarity.ms^
||crazyegg.com^
||luckyorange.com^
||luckyorange.net^
||inspectlet.com^
||smartlook.com^
||cdn.logrocket.io^
||r.lr-ingest.io^
||quantummetric.com^
||contentsquare.net^
||clicktale.net^
||decibelinsight.net^
||sessioncam.com^
||glassboxdigital.io^
||uxcam.com^
||ptengine.com^
!
! ================================================================
! Mobile attribution and deep-link tracking
! ================================================================
||app.adjust.com^
||appsflyer.com^$third-party
||onelink.me^$third-party
||api2.branch.io^
||app.link^$third-party
||kochava.com^
||singular.net^$third-party
||flurry.com^
||apsalar.com^
||tlnk.io^
||mobileapptracking.com^
||airbridge.io^
!
! ================================================================
! Marketing automation, CRM beacons and e-mail tracking
! ================================================================
||track.hubspot.com^
||hs-analytics.net^
||hs-scripts.com^
||hsadspixel.net^
||munchkin.marketo.net^
||mktoresp.com^
||pi.pardot.com^
||en25.com^
||list-manage.com/track/
||sendgrid.net/wf/open
||mandrillapp.com/track/
||mailtrack.io^
||getnotify.com^
||t.yesware.com^
||bananatag.com^
||mailfoogae.appspot.com^
||sailthru.com^$third-party
||exacttarget.com^
||tag.getdrip.com^
||trackcmp.net^
||responsys.net^
||scarabresearch.com^
||track.customer.io^
||lfeeder.com^
||company-target.com^
!
! ================================================================
! Social advertising pixels
! ================================================================
||px.ads.linkedin.com^
||dc.ads.linkedin.com^
||linkedin.com/px/
||snap.licdn.com^
||analytics.twitter.com^
||static.ads-twitter.com^
||twitter.com/i/adsct
||t.co/i/adsct
||ct.pinterest.com^
||analytics.tiktok.com^
||analytics-sg.tiktok.com^
||tr.snapchat.com^
||sc-static.net^
||sc-analytics.appspot.com^
||alb.reddit.com^
||events.redditmedia.com^
||pixel.redditmedia.com^
||bat.bing.com^
||q.quora.com^
||vk.com/rtrg
||sp.analytics.yahoo.com^
||ads.nextdoor.com^
!
! ================================================================
! Regional trackers: Russia and neighbouring markets
! ================================================================
||mc.yandex.ru^
||an.yandex.ru^
||yandex.ru/clck/
||top-fwz1.mail.ru^
||ad.mail.ru^
||tns-counter.ru^
||adriver.ru^
||counter.yadro.ru^
||adfox.ru^
||openstat.net^
||counter.rambler.ru^
!
! ================================================================
! Regional trackers: Central and Western Europe
! ================================================================
||ioam.de^
||webtrekk.net^
||wt-safetag.com^
||xiti.com^
||estat.com^
||gemius.pl^
||adition.com^
||yieldlab.net^
||ligatus.com^
||plista.com^
!
! ================================================================
! Push-notification abuse and consent-wall vendors
! ================================================================
||pushcrew.com^
||pushnami.com^
||pushengage.com^
||izooto.com^
||subscribers.com^
||fundingchoicesmessages.google.com^
||cdn.privacy-mgmt.com^
||consensu.org^
!
! ================================================================
! Browser fingerprinting services
! ================================================================
||fpjs.io^
||fpcdn.io^
||openfpcdn.io^
||fingerprintjs.com^$third-party
||augur.io^
||bluecava.com^
||cloud.51degrees.com^$third-party
!
! ================================================================
! Cryptomining
! ================================================================
||coinhive.com^
||coin-hive.com^
||authedmine.com^
||cnhv.co^
||crypto-loot.com^
||cryptoloot.pro^
||jsecoin.com^
||minero.cc^
||webmine.cz^
||webmine.pro^
||coinimp.com^
||ppoi.org^
||projectpoi.com^
||coinerra.com^
||coin-have.com^
||minemytraffic.com^
||monerominer.rocks^
||afminer.com^
||coinlab.biz^
||gridcash.net^
||papoto.com^
||mineralt.io^
||webminepool.com^
||hashforcash.us^
/coinhive.min.js
/cryptonight.wasm
/cryptonight.min.js
/deepminer.min.js
!
! ================================================================
! Exceptions
! Narrow exceptions that keep embedded video and site features working.
! ================================================================
@@||imasdk.googleapis.com/js/sdkloader/ima3.js$script,domain=cbsnews.com
@@||cdn.optimizely.com/js/$domain=bbc.com|bbc.co.uk|nytimes.com
)list";

// Parses the starter text on every call. The parse is used only to count rules and to refuse a
// text that breaks the limits.
std::vector<FilterList> builtin_filter_lists() {
  Result<ParsedFilterList> parsed = parse_filter_list(kStarterListText);
  // A failing text gives an empty vector rather than an error, so callers then build with no
  // bundled list at all.
  if (!parsed.ok()) return {};
  FilterList list;
  list.kind = FilterListKind::Bundled;
  // qualified_id is written out by hand. It matches filter_list_kind_text(Bundled), ":" and the
  // id, as the field's rule requires.
  list.id = "tessary-trackers";
  list.qualified_id = "bundled:tessary-trackers";
  list.title = "Tessary Starter Tracker List";
  // The record owns a copy of the text, so it stays valid apart from the static view.
  list.text = std::string(kStarterListText);
  // The digest is taken over the exact bytes stored in text, including the header and every
  // comment line.
  list.sha256_hex = list_text_sha256_hex(kStarterListText);
  // Only accepted rules are counted; comments, duplicates and unsupported lines are not. For this
  // text the engine test expects 276.
  list.rule_count = parsed->rules.size();
  // origin is left empty: the list comes from no address or file.
  list.enabled = true;
  std::vector<FilterList> lists;
  lists.push_back(std::move(list));
  return lists;
}

}  // namespace tessary::blocking
