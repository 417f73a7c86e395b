#!/usr/bin/env bash
# test-waits.sh on its probe: every line the probe marks "named: <rule>" is
# named with that rule, and no other line is.
#
#   check-wait-probe.sh <folder of test-waits.sh and wait-probe>
set -euo pipefail
here=${1:?usage: check-wait-probe.sh <folder>}
probe=$here/wait-probe
if named=$(bash "$here/test-waits.sh" "$probe"); then
  echo "test-waits.sh passed its probe" >&2
  exit 1
fi
said=$(printf '%s\n' "$named" | sed -nE 's/^([^ ]+:[0-9]+: \[[a-z]+\]).*/\1/p' | sort)
wanted=$(cd "$probe" && grep -rnE '// named: [a-z]+' tests |
  sed -E 's/^([^:]+):([0-9]+):.*named: ([a-z]+).*/\1:\2: [\3]/' | sort)
if [ "$said" != "$wanted" ]; then
  echo "test-waits.sh named other lines than its probe marks:" >&2
  diff <(printf '%s\n' "$wanted") <(printf '%s\n' "$said") >&2 || true
  exit 1
fi
echo "test-waits.sh names the $(printf '%s\n' "$wanted" | wc -l) lines its probe marks, and no other"
