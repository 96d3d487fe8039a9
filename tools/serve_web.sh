#!/usr/bin/env bash
# make web-serve: serves the built site on 127.0.0.1 (port 8080, or a free one) and prints where.
# Usage: tools/serve_web.sh SITE_DIR
set -euo pipefail
exec node "$(dirname "$0")/serve_web.mjs" "${1:-build-web/site}" "${PORT:-8080}"
