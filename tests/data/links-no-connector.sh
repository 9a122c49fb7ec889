#!/usr/bin/env bash
# Fails when any of the given programs needs MariaDB Connector/C at run time: the unit lane's
# programs see the data module through its port only.
set -euo pipefail
status=0
for program in "$@"; do
  libraries=$(ldd "$program")
  if [[ $libraries == *libmariadb* ]]; then
    echo "links Connector/C: $program" >&2
    status=1
  fi
done
exit "$status"
