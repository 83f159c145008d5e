#!/usr/bin/env bash
# The demo host: --help answers instead of being taken as the data directory,
# and the library's ISO 8859-1 results are converted for a UTF-8 locale only.
#   demo_host.sh RUVO_DEMO DATA_DIR
set -euo pipefail
demo=$1 data=$2
fail() { echo "demo_host: $*" >&2; exit 1; }

for opt in --help -h; do
  out=$("$demo" "$opt") || fail "$opt exits $?"
  [[ $out == usage:* ]] || fail "$opt: no usage text"
done
rc=0; "$demo" --bogus >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 2 ] || fail "unknown option exits $rc"
rc=0; "$demo" >/dev/null 2>&1 || rc=$?
[ "$rc" -eq 2 ] || fail "no data directory exits $rc"

# The accented street name of the demo's first accents check, e with acute.
utf8=$(LC_ALL=C.UTF-8 "$demo" "$data")
grep -q $'Fr\xc3\xa9chette' <<<"$utf8" || fail "UTF-8 locale: accented result not in UTF-8"
LC_ALL=C.UTF-8 iconv -f UTF-8 -t UTF-8 <<<"$utf8" >/dev/null || fail "UTF-8 locale: output is not UTF-8"
latin1=$(LC_ALL=C "$demo" "$data")
LC_ALL=C grep -q $'Fr\xe9chette' <<<"$latin1" || fail "C locale: result not as the library gives it"
