#!/usr/bin/env bash
# Installs what is missing, builds the core and starts it. Arguments are passed
# to the core (for example --data-dir ~/.local/share/tessary). Type one request
# per line, for instance {"id":"1","method":"core.health"}.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" build -DTESSARY_TESTS=OFF >&2
exec "$root/build/apps/core/tessary-core" "$@"
