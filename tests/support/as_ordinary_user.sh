#!/usr/bin/env bash
# Runs a command as an ordinary user (nobody) when run as root, and as it is otherwise:
# cases that depend on permissions prove nothing for root, who may write read-only files.
# Usage: as_ordinary_user.sh COMMAND...
set -euo pipefail
if [[ $(id -u) -eq 0 ]]; then
  exec setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
fi
exec "$@"
