// Reading proxy settings from a request parameter value. The forms are those
// of every structured record of the core: objects (keys in any order, unknown
// keys ignored, a repeated known key refused) or arrays of the field values
// in declared order.
#pragma once

#include "common/json.h"
#include "common/json_record.h"
#include "proxy/proxy_settings.h"

namespace tessary::proxy {

// {"config": {...}, "bypass": [...], "credentials_ref": "..."} or
// [config, bypass, credentials_ref] with the last two optional.
//   config: {"kind": "none" | "http" | "https" | "socks5", "host": "...",
//            "port": 0..65535, "remote_dns": true | false}, or
//           ["http", host, port] and the like;
//   bypass rule: "local_network", {"local_network": null}, {"host": "..."},
//           {"suffix": "..."}, {"ip": "..."},
//           {"cidr": {"network": "...", "prefix": 0..255}} or
//           {"cidr": [network, prefix]}.
// The values are read, not checked: validate_proxy_settings does that.
json::ReadResult<ProxySettings> parse_proxy_settings(const json::Value& value);

}  // namespace tessary::proxy
