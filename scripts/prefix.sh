#!/bin/bash
# Command-line face of wine_env.sh for callers that are not shell scripts (the e2e harness):
#   prefix.sh template DIR          build the cached prefix template DIR unless it is current
#   prefix.sh copy TEMPLATE DEST    make DEST a fresh prefix from the template
set -euo pipefail
source "$(dirname "$0")/wine_env.sh"
case "${1:-}" in
template) noterra_make_template "$2" ;;
copy) noterra_copy_prefix "$2" "$3" ;;
*) echo "usage: prefix.sh template DIR | copy TEMPLATE DEST" >&2; exit 2 ;;
esac
